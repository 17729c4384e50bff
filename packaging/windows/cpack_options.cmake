# SPDX-License-Identifier: MIT
# cpack_options.cmake: settings CPack reads per generator. The zip holds one folder named
# after the package; the installer has no such folder (its files go straight into the
# install folder).
if(CPACK_GENERATOR STREQUAL "ZIP")
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
endif()

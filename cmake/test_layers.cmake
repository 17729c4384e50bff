# SPDX-License-Identifier: MIT
# test_layers.cmake: which test layers this configure builds, from SNAKE_BUILD_TESTS and the tools
# found on this machine (included by the top level):
#   AUTO  the layers whose tools are found; one message names the others and what they lack
#   ON    every layer; a missing tool stops the configure step, naming it and its Debian package
#   OFF   none
# The windows layer is never built in the sanitized build (its programs are not sanitized).
# Tools are only looked for here, never installed: `bash tools/deps.sh --test` installs every
# layer's, and tools/test.sh does so before it configures.
# Sets SNAKE_TEST_LAYER_NAMES (every layer, a folder each under tests/), SNAKE_TEST_LAYERS (the
# layers to build) and SNAKE_TEST_SUPPORT (whether one of those needs the display side of the
# test support).

set(SNAKE_TEST_LAYER_NAMES rules shell standin gl e2e install windows)
set(SNAKE_TEST_LAYERS)
set(SNAKE_TEST_SUPPORT OFF)

string(TOUPPER "${SNAKE_BUILD_TESTS}" snake_tests_mode)
if(WIN32 OR (NOT snake_tests_mode STREQUAL "AUTO" AND NOT SNAKE_BUILD_TESTS))
  return()
endif()

# What each layer needs. A need is a name whose variable snake_lacks_<need> says what is missing
# ("program (package)", ...), empty when everything is there.
set(snake_needs_rules gtest)
set(snake_needs_shell gtest)
set(snake_needs_standin gtest support xvfb xorg)
set(snake_needs_gl gtest support xvfb)
set(snake_needs_e2e gtest support xvfb xorg openbox)
set(snake_needs_install support xvfb install)
set(snake_needs_windows gtest support xvfb xorg openbox mingw wine)

# snake_need_programs(NEED PROGRAM PACKAGE [PROGRAM PACKAGE...]): the programs a need runs.
function(snake_need_programs need)
  set(lacks)
  set(pairs ${ARGN})
  while(pairs)
    list(POP_FRONT pairs program package)
    string(MAKE_C_IDENTIFIER "SNAKE_${program}_PROGRAM" variable)
    find_program(${variable} ${program})
    if(NOT ${variable})
      list(APPEND lacks "${program} (${package})")
    endif()
  endwhile()
  set(snake_lacks_${need} "${lacks}" PARENT_SCOPE)
endfunction()

find_package(GTest QUIET)
set(snake_lacks_gtest)
if(NOT GTest_FOUND)
  set(snake_lacks_gtest "GoogleTest (libgtest-dev)")
endif()

# The display side of the test support (tests/support: screen, display, player) needs XTest for
# the keys, XRandR for the display modes and zlib for the pictures' PNGs; the rules harness
# (tests/support/rules) needs nothing beyond the game's own packages.
find_package(X11 QUIET)
find_package(ZLIB QUIET)
set(snake_lacks_support)
if(NOT X11_XTest_FOUND)
  list(APPEND snake_lacks_support "XTest for the test support (libxtst-dev)")
endif()
if(NOT X11_Xrandr_FOUND)
  list(APPEND snake_lacks_support "XRandR for the test support (libxrandr-dev)")
endif()
if(NOT ZLIB_FOUND)
  list(APPEND snake_lacks_support "zlib for the test support (zlib1g-dev)")
endif()

snake_need_programs(xvfb Xvfb xvfb)
snake_need_programs(openbox openbox openbox)
snake_need_programs(xorg Xorg xserver-xorg-core)
find_file(SNAKE_XORG_DUMMY_DRIVER dummy_drv.so PATHS /usr/lib/xorg/modules/drivers NO_DEFAULT_PATH)
if(NOT SNAKE_XORG_DUMMY_DRIVER)
  list(APPEND snake_lacks_xorg "Xorg's dummy video driver (xserver-xorg-video-dummy)")
endif()
snake_need_programs(install convert imagemagick file file desktop-file-validate desktop-file-utils
  appstreamcli appstream groff groff-base dpkg-shlibdeps dpkg-dev lintian lintian)
snake_need_programs(wine wine wine wineserver wine)
# The compilers cmake/mingw-w64-x86_64.cmake takes.
set(snake_lacks_mingw)
foreach(tool gcc g++)
  string(MAKE_C_IDENTIFIER "SNAKE_MINGW_${tool}" variable)
  find_program(${variable} NAMES x86_64-w64-mingw32-${tool}-win32 x86_64-w64-mingw32-${tool})
  if(NOT ${variable})
    list(APPEND snake_lacks_mingw "x86_64-w64-mingw32-${tool}-win32 (g++-mingw-w64-x86-64-win32)")
  endif()
endforeach()
find_program(SNAKE_MINGW_WINDRES x86_64-w64-mingw32-windres)
if(NOT SNAKE_MINGW_WINDRES)
  list(APPEND snake_lacks_mingw "x86_64-w64-mingw32-windres (binutils-mingw-w64-x86-64)")
endif()

set(snake_left_out)
foreach(layer IN LISTS SNAKE_TEST_LAYER_NAMES)
  if(layer STREQUAL "windows" AND SNAKE_SANITIZE)
    continue()
  endif()
  set(lacks)
  foreach(need IN LISTS snake_needs_${layer})
    list(APPEND lacks ${snake_lacks_${need}})
  endforeach()
  if(lacks)
    list(REMOVE_DUPLICATES lacks)
    list(JOIN lacks ", " lacks)
    string(APPEND snake_left_out "\n  ${layer}: needs ${lacks}")
  else()
    list(APPEND SNAKE_TEST_LAYERS ${layer})
    if("support" IN_LIST snake_needs_${layer})
      set(SNAKE_TEST_SUPPORT ON)
    endif()
  endif()
endforeach()

if(snake_left_out AND NOT snake_tests_mode STREQUAL "AUTO")
  message(FATAL_ERROR "SNAKE_BUILD_TESTS=${SNAKE_BUILD_TESTS} builds every test layer, but some "
    "lack their tools:${snake_left_out}\n"
    "`bash tools/deps.sh --test` installs them; -DSNAKE_BUILD_TESTS=AUTO builds only the layers "
    "whose tools are found, -DSNAKE_BUILD_TESTS=OFF the game alone.")
endif()
list(JOIN SNAKE_TEST_LAYERS " " snake_built)
if(NOT snake_built)
  set(snake_built "none")
endif()
if(snake_left_out)
  message(NOTICE "Test layers built: ${snake_built}. Left out, for want of their tools:"
    "${snake_left_out}\n"
    "(`bash tools/deps.sh --test` installs them; -DSNAKE_BUILD_TESTS=ON requires every layer.)")
else()
  message(STATUS "Test layers built: ${snake_built}")
endif()

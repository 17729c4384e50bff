# SPDX-License-Identifier: MIT
# doc_paths.cmake: run with `cmake -DROOT=<repository> -P`, fails when README.md or
# CONVENTIONS.md names a path of the repository that is not there. A path is a name in
# backticks or a link's target whose first part is a top-level entry of the repository
# ("tests/support/player/", "tools/test.sh"); names with a placeholder or a pattern in them
# (<, *, $) and paths under a build folder are not checked.
cmake_minimum_required(VERSION 3.16)
file(GLOB top RELATIVE ${ROOT} ${ROOT}/*)
list(FILTER top EXCLUDE REGEX "^(build|\\.)")
set(missing)
foreach(doc README.md CONVENTIONS.md)
  file(READ ${ROOT}/${doc} text)
  # A list holds no semicolons, and no brackets where they do not pair.
  string(REPLACE ";" "," text "${text}")
  string(REPLACE "](" "@link(" text "${text}")
  string(REGEX REPLACE "[][]" "" text "${text}")
  string(REGEX MATCHALL "`[^`\n]+`|@link\\([^)\n]+\\)" names "${text}")
  foreach(name IN LISTS names)
    string(REGEX REPLACE "^`|`$|^@link\\(|\\)$|\"" "" path "${name}")
    string(REGEX REPLACE "#.*$" "" path "${path}")
    if(path MATCHES "[<*$ ]" OR path STREQUAL "")
      continue()
    endif()
    string(REGEX REPLACE "/.*$" "" first "${path}")
    if(NOT first IN_LIST top)
      continue()
    endif()
    if(NOT EXISTS ${ROOT}/${path})
      list(APPEND missing "${doc}: ${path}")
    endif()
  endforeach()
endforeach()
if(missing)
  list(JOIN missing "\n  " lines)
  message(FATAL_ERROR "paths named in the docs that do not exist:\n  ${lines}")
endif()
message(STATUS "every path named in README.md and CONVENTIONS.md exists")

# SPDX-License-Identifier: MIT
# publisher.cmake: who publishes the packages, set once here for everything that names them:
# the Debian package's Maintainer and Homepage, the copyright file's Upstream-Contact, the
# changelog's signature, the AppStream entry's developer, home page and screenshots, the Windows
# installer's Publisher, Contact and About link among the installed programs, and the version
# information of the Windows programs. Whoever publishes sets these four when configuring:
#
#   -DSNAKE_PUBLISHER_NAME="Jane Doe" -DSNAKE_PUBLISHER_CONTACT=jane@example.net
#   -DSNAKE_PUBLISHER_HOMEPAGE=https://example.net/sphere-snake
#   -DSNAKE_PUBLISHER_SCREENSHOTS=https://example.net/sphere-snake/screenshots
#
# The defaults name nothing that does not exist: the licence's holder, an address at
# example.org (a domain reserved for examples, which takes no mail), no home page and no
# published screenshots, so that a package built without them points nobody anywhere.
# Every value is checked here, since each one lands in several file formats.

file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE SNAKE_COPYRIGHT_NOTICE REGEX "^Copyright " LIMIT_COUNT 1)
# "Copyright (c) 2026 Sphere Snake developers": the years and the holder.
string(REGEX REPLACE "^Copyright (\\([cC]\\) )?" "" SNAKE_COPYRIGHT_HOLDER "${SNAKE_COPYRIGHT_NOTICE}")
string(REGEX REPLACE "^[-0-9, ]+" "" SNAKE_LICENSE_HOLDER "${SNAKE_COPYRIGHT_HOLDER}")
if(NOT SNAKE_COPYRIGHT_NOTICE OR NOT SNAKE_LICENSE_HOLDER)
  message(FATAL_ERROR "LICENSE has no line \"Copyright (c) <years> <holder>\"")
endif()

set(SNAKE_PUBLISHER_NAME "${SNAKE_LICENSE_HOLDER}" CACHE STRING
  "Who publishes the packages (Maintainer, Publisher, CompanyName)")
set(SNAKE_PUBLISHER_CONTACT "sphere-snake@example.org" CACHE STRING
  "The publisher's e-mail address (the default, at example.org, takes no mail)")
set(SNAKE_PUBLISHER_HOMEPAGE "" CACHE STRING "The game's home page, https://...; empty: none")
set(SNAKE_PUBLISHER_SCREENSHOTS "" CACHE STRING
  "The https:// folder that holds docs/screenshots/*.png as published; empty: none")

# No semicolon either: CMake would take it for the end of a list item.
if(NOT SNAKE_PUBLISHER_NAME MATCHES "^[^<>\"\\\\@;\n\r\t]+$" OR SNAKE_PUBLISHER_NAME MATCHES "^ | $")
  message(FATAL_ERROR "SNAKE_PUBLISHER_NAME \"${SNAKE_PUBLISHER_NAME}\": a name without < > \" \\ @ ; "
    "or line breaks, and no blank at either end")
endif()
if(NOT SNAKE_PUBLISHER_CONTACT MATCHES "^[A-Za-z0-9._%+-]+@[A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)*\\.[A-Za-z]+$")
  message(FATAL_ERROR "SNAKE_PUBLISHER_CONTACT \"${SNAKE_PUBLISHER_CONTACT}\": an e-mail address, "
    "such as jane@example.net")
endif()
foreach(setting SNAKE_PUBLISHER_HOMEPAGE SNAKE_PUBLISHER_SCREENSHOTS)
  if(NOT ${setting} STREQUAL "" AND NOT ${setting} MATCHES "^https?://[^] \t\n\r\"'<>\\\\`{}|^;[]+$")
    message(FATAL_ERROR "${setting} \"${${setting}}\": empty, or an http:// or https:// address")
  endif()
endforeach()
# The screenshots' folder without a closing slash: the pictures' names follow it.
string(REGEX REPLACE "/+$" "" SNAKE_SCREENSHOTS_URL "${SNAKE_PUBLISHER_SCREENSHOTS}")

set(SNAKE_PUBLISHER "${SNAKE_PUBLISHER_NAME} <${SNAKE_PUBLISHER_CONTACT}>")
message(STATUS "Publisher: ${SNAKE_PUBLISHER}, home page '${SNAKE_PUBLISHER_HOMEPAGE}', "
  "screenshots '${SNAKE_SCREENSHOTS_URL}'")

# snake_xml_text(VARIABLE TEXT): TEXT with the characters XML gives a meaning to escaped.
function(snake_xml_text variable text)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  string(REPLACE "\"" "&quot;" text "${text}")
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()

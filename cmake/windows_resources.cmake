# SPDX-License-Identifier: MIT
# windows_resources.cmake: snake_windows_resources(TARGET DESCRIPTION) gives a Windows program of
# the game the resources of resources/program.rc.in: the manifest (resources/sphere_snake.manifest)
# and the version information - the product "Sphere Snake", DESCRIPTION, the project's version,
# the licence's copyright notice, the publisher (cmake/publisher.cmake) and the program's file
# name. The program's own resources (the game's icon 101) stay in their own script.

# snake_rc_text(VARIABLE TEXT): TEXT as the inside of a resource script's string.
function(snake_rc_text variable text)
  string(REPLACE "\"" "\"\"" text "${text}")
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()

function(snake_windows_resources target description)
  get_target_property(name ${target} OUTPUT_NAME)
  if(NOT name)
    set(name ${target})
  endif()
  set(SNAKE_MANIFEST ${PROJECT_SOURCE_DIR}/resources/sphere_snake.manifest)
  set(parts ${PROJECT_VERSION_MAJOR} ${PROJECT_VERSION_MINOR} ${PROJECT_VERSION_PATCH}
      ${PROJECT_VERSION_TWEAK} 0 0 0 0)
  list(SUBLIST parts 0 4 parts)
  list(JOIN parts "," SNAKE_VERSION_COMMAS)
  snake_rc_text(SNAKE_RC_PUBLISHER "${SNAKE_PUBLISHER_NAME}")
  snake_rc_text(SNAKE_RC_DESCRIPTION "${description}")
  snake_rc_text(SNAKE_RC_COPYRIGHT "${SNAKE_COPYRIGHT_NOTICE}")
  snake_rc_text(SNAKE_RC_INTERNAL_NAME "${name}")
  snake_rc_text(SNAKE_RC_FILE_NAME "${name}.exe")
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${name}_program.rc)
  configure_file(${PROJECT_SOURCE_DIR}/resources/program.rc.in ${script} @ONLY)
  target_sources(${target} PRIVATE ${script})
  # The script names the manifest by its path: a changed manifest builds the resources again.
  set_property(SOURCE ${script} APPEND PROPERTY OBJECT_DEPENDS ${SNAKE_MANIFEST})
  if(MSVC)
    # Microsoft's linker would make a manifest of its own, also resource 1 of type 24.
    target_link_options(${target} PRIVATE /MANIFEST:NO)
  endif()
endfunction()

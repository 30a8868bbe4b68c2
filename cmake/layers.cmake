# The layer table and the targets made from it.
#
#   vantorel_layer(NAME [USES LAYER...] FILES FILE... [PROGRAM FILE...])
#
# makes the static library vantorel_NAME from the .cpp files among FILES (paths under
# src/), linked to the libraries of the layers it USES, and enters every file of
# FILES and PROGRAM (files of the layer built into an executable instead) in the
# table. vantorel_check_layers() writes the table and checks every file's #include
# lines against it at every build (cmake/check_layers.cmake).

function(vantorel_layer name)
  cmake_parse_arguments(LAYER "" "" "USES;FILES;PROGRAM" ${ARGN})
  set(sources)
  foreach(file IN LISTS LAYER_FILES)
    if(file MATCHES "\\.cpp$")
      list(APPEND sources ${PROJECT_SOURCE_DIR}/src/${file})
    endif()
  endforeach()
  add_library(vantorel_${name} STATIC ${sources})
  target_include_directories(vantorel_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  foreach(used IN LISTS LAYER_USES)
    target_link_libraries(vantorel_${name} PUBLIC vantorel_${used})
  endforeach()
  set_property(GLOBAL APPEND PROPERTY VANTOREL_LIBRARIES vantorel_${name})
  string(REPLACE ";" "," uses "${LAYER_USES}")
  set_property(GLOBAL APPEND PROPERTY VANTOREL_LAYER_TABLE "uses ${name} ${uses}")
  foreach(file IN LISTS LAYER_FILES LAYER_PROGRAM)
    set_property(GLOBAL APPEND PROPERTY VANTOREL_LAYER_TABLE "file ${name} ${file}")
    set_property(GLOBAL APPEND PROPERTY VANTOREL_LAYER_DEPENDS ${PROJECT_SOURCE_DIR}/src/${file})
  endforeach()
endfunction()

function(vantorel_check_layers)
  get_property(lines GLOBAL PROPERTY VANTOREL_LAYER_TABLE)
  get_property(depends GLOBAL PROPERTY VANTOREL_LAYER_DEPENDS)
  # The folders of the window backends not built: their files are in no layer.
  set(skipped)
  foreach(backend IN LISTS VANTOREL_WINDOW_BACKENDS)
    if(NOT backend STREQUAL VANTOREL_WINDOW_BACKEND)
      list(APPEND skipped "skip platform/${backend}/")
    endif()
  endforeach()
  list(APPEND lines ${skipped})
  string(REPLACE ";" "\n" text "${lines}")
  set(table ${CMAKE_BINARY_DIR}/layers.txt)
  file(WRITE ${table} "${text}\n")
  set(command ${CMAKE_COMMAND} -DTABLE=${table} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}/src
      -P ${PROJECT_SOURCE_DIR}/cmake/check_layers.cmake)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/layers.checked
    COMMAND ${command}
    COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/layers.checked
    DEPENDS ${depends} ${table} ${PROJECT_SOURCE_DIR}/cmake/check_layers.cmake
    COMMENT "Checking that no source includes a header of a layer above its own"
    VERBATIM)
  add_custom_target(vantorel_layer_check ALL DEPENDS ${CMAKE_BINARY_DIR}/layers.checked)
  set(VANTOREL_LAYER_CHECK_COMMAND ${command} PARENT_SCOPE)
endfunction()

# The layers and the targets made from them. Each layer is one folder under src/
# (a window backend is one folder under src/backends/), and the folder's
# CMakeLists.txt says what the layer is:
#
#   vantorel_layer(NAME [USES LAYER...] FILES FILE... [WEB FILE...] [NOT_WEB FILE...]
#                  [PROGRAM FILE...])
#
# makes the static library vantorel_NAME from the .cpp files among FILES (paths
# relative to the folder), linked to the libraries of the layers it USES. WEB files
# are built only for the browser, NOT_WEB files everywhere else: a layer's browser
# variants sit in its own folder and its own list. PROGRAM files are built into an
# executable instead (main.cpp). Every .cpp of the folder must be in one of the
# lists, so that a new file cannot be left out of the build unnoticed. A file's layer
# is its folder, so a new file needs no entry anywhere but its folder's list.
# vantorel_check_layers() writes the table of folders and checks every file's
# #include lines against it at every build (cmake/check_layers.cmake).

function(vantorel_layer name)
  cmake_parse_arguments(LAYER "" "" "USES;FILES;WEB;NOT_WEB;PROGRAM" ${ARGN})
  file(GLOB folder_sources RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(file IN LISTS folder_sources)
    if(NOT file IN_LIST LAYER_FILES AND NOT file IN_LIST LAYER_WEB AND NOT file IN_LIST LAYER_NOT_WEB
       AND NOT file IN_LIST LAYER_PROGRAM)
      message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}/${file} is in no list of vantorel_layer(${name}): "
        "add it to FILES (or WEB, NOT_WEB, PROGRAM) in ${CMAKE_CURRENT_LIST_FILE}")
    endif()
  endforeach()
  set(files ${LAYER_FILES})
  if(EMSCRIPTEN)
    list(APPEND files ${LAYER_WEB})
  else()
    list(APPEND files ${LAYER_NOT_WEB})
  endif()
  set(sources)
  foreach(file IN LISTS files)
    if(file MATCHES "\\.cpp$")
      list(APPEND sources ${CMAKE_CURRENT_SOURCE_DIR}/${file})
    endif()
  endforeach()
  add_library(vantorel_${name} STATIC ${sources})
  target_include_directories(vantorel_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  foreach(used IN LISTS LAYER_USES)
    target_link_libraries(vantorel_${name} PUBLIC vantorel_${used})
  endforeach()
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE ";" "," uses "${LAYER_USES}")
  set_property(GLOBAL APPEND PROPERTY VANTOREL_LIBRARIES vantorel_${name})
  set_property(GLOBAL APPEND PROPERTY VANTOREL_LAYER_TABLE "layer ${name} ${folder} ${uses}")
  file(GLOB_RECURSE layer_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set_property(GLOBAL APPEND PROPERTY VANTOREL_LAYER_DEPENDS ${layer_files} ${CMAKE_CURRENT_LIST_FILE})
endfunction()

function(vantorel_check_layers)
  get_property(lines GLOBAL PROPERTY VANTOREL_LAYER_TABLE)
  get_property(depends GLOBAL PROPERTY VANTOREL_LAYER_DEPENDS)
  # The folders of the window backends not built: their files are in no layer.
  foreach(backend IN LISTS VANTOREL_WINDOW_BACKENDS)
    if(NOT backend STREQUAL VANTOREL_WINDOW_BACKEND)
      list(APPEND lines "skip backends/${backend}")
    endif()
  endforeach()
  string(REPLACE ";" "\n" text "${lines}")
  set(table ${CMAKE_BINARY_DIR}/layers.txt)
  file(WRITE ${table} "${text}\n")
  set(command ${CMAKE_COMMAND} -DTABLE=${table} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}/src
      -P ${PROJECT_SOURCE_DIR}/cmake/check_layers.cmake)
  # Every source file, so that a new file (in a layer folder or outside any) is
  # checked at the next build.
  file(GLOB_RECURSE all_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/*.h ${PROJECT_SOURCE_DIR}/src/*.cpp)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/layers.checked
    COMMAND ${command}
    COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/layers.checked
    DEPENDS ${depends} ${all_sources} ${table} ${PROJECT_SOURCE_DIR}/cmake/check_layers.cmake
    COMMENT "Checking that no source includes a header of a layer above its own"
    VERBATIM)
  add_custom_target(vantorel_layer_check ALL DEPENDS ${CMAKE_BINARY_DIR}/layers.checked)
  set(VANTOREL_LAYER_CHECK_COMMAND ${command} PARENT_SCOPE)
endfunction()

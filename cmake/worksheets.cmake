# The printable worksheets: for every preset a student's sheet and a teacher's key as
# HTML, made from presets/NAME.md by tools/make_sheets.py (Debian's python3 with
# python3-markdown) into BUILD/worksheets/student and BUILD/worksheets/key. The package
# installs both; the browser page carries the students' sheets only.
#
# Without python3-markdown the sheets are left out of the build with a note, and the
# tests that read them skip.

set(VANTOREL_SHEETS_DIR ${CMAKE_BINARY_DIR}/worksheets)
set(VANTOREL_SHEETS OFF)
find_program(VANTOREL_DEBIAN_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(VANTOREL_DEBIAN_PYTHON)
  execute_process(COMMAND ${VANTOREL_DEBIAN_PYTHON} -c "import markdown"
    RESULT_VARIABLE markdown_missing OUTPUT_QUIET ERROR_QUIET)
  if(markdown_missing EQUAL 0)
    set(VANTOREL_SHEETS ON)
  endif()
endif()

if(TARGET test_presets)
  # Where the preset test finds the sheets (it skips them when they are not made).
  target_compile_definitions(test_presets PRIVATE VANTOREL_SHEETS="${VANTOREL_SHEETS_DIR}")
endif()

if(NOT VANTOREL_SHEETS)
  message(STATUS "Worksheets: left out (no /usr/bin/python3 with python3-markdown; tools/install-deps.sh installs it)")
  return()
endif()

file(GLOB sheet_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/presets/*.md)
set(sheets_stamp ${VANTOREL_SHEETS_DIR}/.made)
add_custom_command(OUTPUT ${sheets_stamp}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${VANTOREL_SHEETS_DIR}
  COMMAND ${VANTOREL_DEBIAN_PYTHON} ${PROJECT_SOURCE_DIR}/tools/make_sheets.py ${PROJECT_SOURCE_DIR} ${VANTOREL_SHEETS_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${sheets_stamp}
  DEPENDS ${sheet_sources} ${PROJECT_SOURCE_DIR}/presets/index.tsv ${PROJECT_SOURCE_DIR}/tools/make_sheets.py
          ${PROJECT_SOURCE_DIR}/src/controls/controls.cpp
  COMMENT "Making the worksheets")
add_custom_target(vantorel_worksheets ALL DEPENDS ${sheets_stamp})

if(EMSCRIPTEN)
  # The page: the students' sheets only.
  set(page_sheets_stamp ${CMAKE_BINARY_DIR}/page-worksheets.copied)  # kept out of the folder served
  add_custom_command(OUTPUT ${page_sheets_stamp}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/page/worksheets
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${VANTOREL_SHEETS_DIR}/student ${CMAKE_BINARY_DIR}/page/worksheets
    COMMAND ${CMAKE_COMMAND} -E touch ${page_sheets_stamp}
    DEPENDS ${sheets_stamp}
    COMMENT "Putting the students' worksheets into the page")
  add_custom_target(vantorel_page_worksheets ALL DEPENDS ${page_sheets_stamp})
  return()
endif()

install(DIRECTORY ${VANTOREL_SHEETS_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/vantorel/worksheets
  PATTERN .made EXCLUDE)

if(TARGET test_presets)
  add_dependencies(test_presets vantorel_worksheets)  # the preset test reads the sheets
endif()
if(VANTOREL_TESTS)
  # Skips (77) without chromium, unless CI is set.
  add_test(NAME worksheets_print_on_one_page
    COMMAND ${PROJECT_SOURCE_DIR}/tests/presets/print_sheets_test.sh ${VANTOREL_SHEETS_DIR})
  set_tests_properties(worksheets_print_on_one_page PROPERTIES SKIP_RETURN_CODE 77)
endif()

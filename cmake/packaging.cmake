# Installation and the Debian package: `cpack -G DEB` in a build directory, driven by
# tools/package.sh. Everything installed comes from the source tree or is made from it
# in the build directory.

include(GNUInstallDirs)

install(TARGETS vantorel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Debian keeps manual pages and its copyright file in fixed forms: the page gzipped
# without a time stamp, one copyright file holding every licence.
find_program(VANTOREL_GZIP gzip REQUIRED)
set(manpage ${CMAKE_CURRENT_BINARY_DIR}/vantorel.1.gz)
add_custom_command(OUTPUT ${manpage}
  COMMAND ${VANTOREL_GZIP} -9 -n -c ${PROJECT_SOURCE_DIR}/docs/vantorel.1 > ${manpage}
  DEPENDS ${PROJECT_SOURCE_DIR}/docs/vantorel.1
  COMMENT "Compressing the manual page")
add_custom_target(vantorel_manpage ALL DEPENDS ${manpage})

file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
file(READ ${PROJECT_SOURCE_DIR}/third_party/font-vga16-NOTICE.txt font_notice)
set(page_notice "")
if(VANTOREL_WEB_PAGE)
  find_file(VANTOREL_PAKO_COPYRIGHT copyright PATHS /usr/share/doc/node-pako NO_DEFAULT_PATH REQUIRED)
  file(READ ${VANTOREL_PAKO_COPYRIGHT} pako_notice)
  set(page_notice "-------------------------------------------------------------------------------\n\n"
    "The browser page in /usr/share/vantorel/web holds pako_deflate.min.js, from Debian's node-pako:\n\n"
    "${pako_notice}")
endif()
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/copyright
  "Vantorel\n\n${licence}\n"
  "-------------------------------------------------------------------------------\n\n"
  "${font_notice}" ${page_notice})
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/third_party/font-vga16-NOTICE.txt)

install(FILES ${manpage} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES packaging/vantorel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The type of system files, which the desktop entry opens (%f); shared-mime-info's
# trigger takes it into the database when the package is installed.
install(FILES packaging/vantorel-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME vantorel.xml)
install(FILES packaging/vantorel.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(DIRECTORY examples/ DESTINATION ${CMAKE_INSTALL_DATADIR}/vantorel/examples)
install(PROGRAMS tools/plot.py DESTINATION ${CMAKE_INSTALL_DATADIR}/vantorel)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/copyright LICENSE third_party/font-vga16-NOTICE.txt README.md
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES docs/lab.md docs/lab-trace.png docs/lab-energy.png docs/lab-compare.png
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The pages and pictures the README links to, where its links expect them.
install(DIRECTORY docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs FILES_MATCHING PATTERN "*.md" PATTERN "*.png")
# The browser page, for a school's web server to serve as it is (tools/package.sh
# builds it first and names it here); it holds Debian's pako, whose licence joins the
# copyright file.
set(VANTOREL_WEB_PAGE "" CACHE PATH "A built page (BUILD/page of tools/build-web.sh) to install as share/vantorel/web")
if(VANTOREL_WEB_PAGE)
  install(DIRECTORY ${VANTOREL_WEB_PAGE}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/vantorel/web)
endif()
# The teacher's guide the About screen points to, beside the presets.
install(FILES readme.txt DESTINATION ${CMAKE_INSTALL_DATADIR}/vantorel)
# Ready-made systems for the classroom with their worksheets' sources and the presets
# index (the printable sheets: cmake/worksheets.cmake).
install(DIRECTORY presets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/vantorel/presets PATTERN .gitattributes EXCLUDE)

set(CPACK_PACKAGE_NAME vantorel)
set(CPACK_PACKAGE_VENDOR "The Vantorel authors")
set(CPACK_PACKAGE_CONTACT "The Vantorel authors <vantorel@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small, exact two-dimensional gravity simulator for teaching")
set(CPACK_PACKAGE_DESCRIPTION "Vantorel lets students and teachers build a system of bodies, typed in or
generated at random, and watch them attract one another on a 640 x 480,
16-colour screen with trails. It follows a body, zooms, changes motion and
mass while it runs, and keeps systems as small text files. Its simulate and
compare commands write traces, energies and comparisons with a reference
integrator in SI units for lab reports; a plotting script draws them.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # vantorel_VERSION_ARCH.deb
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The shared libraries the binary links (SDL2, libpng, the C++ runtime), as
# dpkg-shlibdeps finds them; matplotlib only for the plotting script.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "python3-matplotlib")
include(CPack)

if(VANTOREL_TESTS)
  add_test(NAME man_page_covers_the_command_line
    COMMAND ${PROJECT_SOURCE_DIR}/tests/package/man_page_test.sh $<TARGET_FILE:vantorel>
            ${PROJECT_SOURCE_DIR}/docs/vantorel.1 ${PROJECT_SOURCE_DIR}/src/backends/headless/script.h)
endif()

if(VANTOREL_TESTS)
  # Skips (77) without matplotlib, unless CI is set.
  add_test(NAME plot_draws_the_lab_files
    COMMAND ${PROJECT_SOURCE_DIR}/tests/tools/plot_test.sh $<TARGET_FILE:vantorel>
            ${PROJECT_SOURCE_DIR}/tests/fixtures/systems/earth-moon.sys)
  set_tests_properties(plot_draws_the_lab_files PROPERTIES SKIP_RETURN_CODE 77)
endif()

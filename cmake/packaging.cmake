# Installing: the manual page and the copyright file, installed beside the
# program, and the test that checks the page. The Debian package is built
# from debian/ by dpkg-buildpackage (mk/packaging.mk), whose dh_auto_install
# installs exactly what these rules install.
#
#   cmake --install BUILD                 bin/kestrane, share/man/man1/kestrane.1.gz,
#                                         share/doc/kestrane/copyright

include(GNUInstallDirs)

set(KESTRANE_MAN_PAGE ${CMAKE_CURRENT_SOURCE_DIR}/doc/kestrane.1)

# The manual page is installed gzipped (gzip -9n: no name, no time stamp, so
# the same page always gives the same bytes), as Debian policy wants it in a
# package; man finds it the same way. Without gzip it is installed plain.
find_program(KESTRANE_GZIP gzip)
mark_as_advanced(KESTRANE_GZIP)
if(KESTRANE_GZIP)
  set(KESTRANE_MAN_INSTALLED ${CMAKE_CURRENT_BINARY_DIR}/man/kestrane.1.gz)
  add_custom_command(
    OUTPUT ${KESTRANE_MAN_INSTALLED}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/man
    COMMAND ${KESTRANE_GZIP} -9n -c ${KESTRANE_MAN_PAGE} > ${KESTRANE_MAN_INSTALLED}
    DEPENDS ${KESTRANE_MAN_PAGE}
    COMMENT "Compressing the manual page kestrane.1"
    VERBATIM)
  add_custom_target(kestrane_man_page ALL DEPENDS ${KESTRANE_MAN_INSTALLED})
else()
  set(KESTRANE_MAN_INSTALLED ${KESTRANE_MAN_PAGE})
endif()

install(FILES ${KESTRANE_MAN_INSTALLED} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The copyright file is the Debian package's (machine-readable), kept once.
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

if(KESTRANE_TESTS)
  # The manual page renders without a single warning.
  add_test(NAME packaging.man_page
           COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/tests/packaging/check_man_page.sh
                   ${KESTRANE_MAN_PAGE} ${PROJECT_VERSION})
  set_tests_properties(packaging.man_page PROPERTIES TIMEOUT 60)
endif()

# Installing: the manual pages, the batch companion, the copyright file and
# the README, installed beside the program and the UTF-8 converter, and the
# tests that check the pages and the script. The Debian package is built from debian/ by
# dpkg-buildpackage (mk/packaging.mk), whose dh_auto_install installs exactly
# what these rules install.
#
#   cmake --install BUILD                 bin/kestrane, bin/kestrane-batch, bin/kestrane-utf8,
#                                         share/man/man1/kestrane.1.gz, kestrane-batch.1.gz
#                                         and kestrane-utf8.1.gz,
#                                         share/doc/kestrane/copyright and README.md

include(GNUInstallDirs)

set(KESTRANE_MAN_PAGE ${CMAKE_CURRENT_SOURCE_DIR}/doc/kestrane.1)
set(KESTRANE_BATCH_MAN_PAGE ${CMAKE_CURRENT_SOURCE_DIR}/doc/kestrane-batch.1)
set(KESTRANE_UTF8_MAN_PAGE ${CMAKE_CURRENT_SOURCE_DIR}/doc/kestrane-utf8.1)

# The manual pages are installed gzipped (gzip -9n: no name, no time stamp, so
# the same page always gives the same bytes), as Debian policy wants them in a
# package; man finds them the same way. Without gzip they are installed plain.
find_program(KESTRANE_GZIP gzip)
mark_as_advanced(KESTRANE_GZIP)
foreach(page IN ITEMS ${KESTRANE_MAN_PAGE} ${KESTRANE_BATCH_MAN_PAGE} ${KESTRANE_UTF8_MAN_PAGE})
  get_filename_component(name ${page} NAME)
  if(KESTRANE_GZIP)
    set(installed ${CMAKE_CURRENT_BINARY_DIR}/man/${name}.gz)
    add_custom_command(
      OUTPUT ${installed}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/man
      COMMAND ${KESTRANE_GZIP} -9n -c ${page} > ${installed}
      DEPENDS ${page}
      COMMENT "Compressing the manual page ${name}"
      VERBATIM)
    list(APPEND KESTRANE_MAN_INSTALLED ${installed})
  else()
    list(APPEND KESTRANE_MAN_INSTALLED ${page})
  endif()
endforeach()
if(KESTRANE_GZIP)
  add_custom_target(kestrane_man_page ALL DEPENDS ${KESTRANE_MAN_INSTALLED})
endif()

install(FILES ${KESTRANE_MAN_INSTALLED} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The batch companion, a shell script, beside the program.
install(PROGRAMS ${CMAKE_CURRENT_SOURCE_DIR}/batch/kestrane-batch DESTINATION ${CMAKE_INSTALL_BINDIR})
# The copyright file is the Debian package's (machine-readable), kept once.
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/debian/copyright ${CMAKE_CURRENT_SOURCE_DIR}/README.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

if(KESTRANE_TESTS AND KESTRANE_HAVE_GROFF)
  # The manual pages render without a single warning.
  add_test(NAME packaging.man_page
           COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/tests/packaging/check_man_page.sh
                   ${KESTRANE_MAN_PAGE} ${PROJECT_VERSION})
  set_tests_properties(packaging.man_page PROPERTIES TIMEOUT 60)
  add_test(NAME packaging.batch_man_page
           COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/tests/packaging/check_man_page.sh
                   ${KESTRANE_BATCH_MAN_PAGE} ${PROJECT_VERSION}
                   NAME SYNOPSIS DESCRIPTION OPTIONS "\"EXIT STATUS\"" FILES EXAMPLES "\"SEE ALSO\"")
  set_tests_properties(packaging.batch_man_page PROPERTIES TIMEOUT 60)
  add_test(NAME packaging.utf8_man_page
           COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/tests/packaging/check_man_page.sh
                   ${KESTRANE_UTF8_MAN_PAGE} ${PROJECT_VERSION}
                   NAME SYNOPSIS DESCRIPTION OPTIONS "\"EXIT STATUS\"" EXAMPLES "\"SEE ALSO\"")
  set_tests_properties(packaging.utf8_man_page PROPERTIES TIMEOUT 60)
endif()

if(KESTRANE_TESTS AND KESTRANE_HAVE_SHELLCHECK)
  # The batch companion is a plain POSIX shell script that shellcheck passes.
  add_test(NAME packaging.batch_script_shellcheck
           COMMAND shellcheck --shell=sh ${CMAKE_CURRENT_SOURCE_DIR}/batch/kestrane-batch)
  set_tests_properties(packaging.batch_script_shellcheck PROPERTIES TIMEOUT 60)
endif()

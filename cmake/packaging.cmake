# Installing and packaging: the manual page, the install rules beside the
# program's own, the Debian package (CPack, DEB generator) and the tests that
# check the page and the package.
#
#   cmake --install BUILD                 bin/kestrane, bin/kestrane-batch,
#                                         share/man/man1/kestrane.1.gz and kestrane-batch.1.gz,
#                                         share/doc/kestrane/copyright and README.md
#   cpack -G DEB --config BUILD/CPackConfig.cmake
#                                         kestrane_<version>_<arch>.deb, under /usr

include(GNUInstallDirs)

set(KESTRANE_MAN_PAGE ${CMAKE_CURRENT_SOURCE_DIR}/doc/kestrane.1)
set(KESTRANE_BATCH_MAN_PAGE ${CMAKE_CURRENT_SOURCE_DIR}/doc/kestrane-batch.1)

# The manual pages are installed gzipped (gzip -9n: no name, no time stamp, so
# the same page always gives the same bytes), as Debian policy wants them in a
# package; man finds them the same way. Without gzip they are installed plain.
find_program(KESTRANE_GZIP gzip)
mark_as_advanced(KESTRANE_GZIP)
foreach(page IN ITEMS ${KESTRANE_MAN_PAGE} ${KESTRANE_BATCH_MAN_PAGE})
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
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/doc/copyright ${CMAKE_CURRENT_SOURCE_DIR}/README.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package.
set(KESTRANE_MAINTAINER "KESTRANE developers <kestrane@example.org>"
    CACHE STRING "Maintainer field of the Debian package")
set(KESTRANE_HOMEPAGE "" CACHE STRING "Homepage field of the Debian package (left out when empty)")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestrane)
set(CPACK_PACKAGE_VENDOR "KESTRANE developers")
set(CPACK_PACKAGE_CONTACT "${KESTRANE_MAINTAINER}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "list a Quorvo 5.x board's user file as record sheets")
set(CPACK_PACKAGE_DESCRIPTION
    "kestrane is a console tool for the operator of a Quorvo 5.x bulletin-board
system. It lists the board's user file USERS.DAT as boxed record sheets, one
per user (name, alias, city, call dates, security level, screen and chat
settings, archiver, transfer counters, messages posted), to the screen with
paging, to the printer through the print spooler, or to the text file
KESTRANE.TXT. The board's files are never changed.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KESTRANE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
if(KESTRANE_HOMEPAGE)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${KESTRANE_HOMEPAGE}")
endif()
# Depends from the libraries the program links (dpkg-shlibdeps, of dpkg-dev).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The printer destination: lp (cups-client) and a scheduler for it to hand
# the jobs to, on this machine (cups) or on a print server.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cups-client, cups")
include(CPack)

if(KESTRANE_TESTS)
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

  # The batch companion is a plain POSIX shell script that shellcheck passes.
  add_test(NAME packaging.batch_script_shellcheck
           COMMAND shellcheck --shell=sh ${CMAKE_CURRENT_SOURCE_DIR}/batch/kestrane-batch)
  set_tests_properties(packaging.batch_script_shellcheck PROPERTIES TIMEOUT 60)

  # The Debian package of this build tree: built with cpack into a directory
  # of its own, then inspected with dpkg-deb.
  add_test(NAME packaging.debian_package
           COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/tests/packaging/check_package.sh
                   ${CMAKE_CPACK_COMMAND} ${CMAKE_CURRENT_BINARY_DIR}/CPackConfig.cmake
                   ${PROJECT_VERSION} ${KESTRANE_MAN_PAGE})
  set_tests_properties(packaging.debian_package PROPERTIES TIMEOUT 120)
endif()

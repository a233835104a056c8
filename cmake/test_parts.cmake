# The parts of the machine that some tests need beside the build packages:
# the tests in a real terminal need tmux, the printer tests against a real
# scheduler CUPS, the tests on a failing file share FUSE, the checks of the
# manual pages groff, the check of kestrane-batch shellcheck, and the
# README's commands less. `make check` (and so `make test` and CI) installs
# them all and configures with KESTRANE_ALL_TESTS, which makes a missing part
# an error; any other build leaves out the tests of a missing part and says
# which.
#
# Sets KESTRANE_HAVE_<PART> for TMUX, CUPS, FUSE3, GROFF, SHELLCHECK and LESS,
# and kestrane_leave_out_tests_of_missing_parts().

option(KESTRANE_ALL_TESTS "Stop the configure when a part some tests need is missing, instead of leaving them out" OFF)

find_program(KESTRANE_TMUX_PROGRAM tmux)
find_program(KESTRANE_CUPSD_PROGRAM cupsd PATHS /usr/sbin /sbin)
find_program(KESTRANE_LPADMIN_PROGRAM lpadmin PATHS /usr/sbin /sbin)
find_program(KESTRANE_FUSERMOUNT3_PROGRAM fusermount3)
find_program(KESTRANE_GROFF_PROGRAM groff)
find_program(KESTRANE_SHELLCHECK_PROGRAM shellcheck)
find_program(KESTRANE_LESS_PROGRAM less)
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(FUSE3 QUIET IMPORTED_TARGET fuse3)
endif()

set(KESTRANE_MISSING_TEST_PARTS "")
set(KESTRANE_LEFT_OUT_TESTS "")

# kestrane_test_part(PART WHAT LEFT_OUT VARIABLE...): the part is there when
# every variable named is true; if it is not, notes what it is and which
# tests are left out ("the checks of the manual pages are").
function(kestrane_test_part part what left_out)
  set(found ON)
  foreach(variable IN LISTS ARGN)
    if(NOT ${variable})
      set(found OFF)
    endif()
  endforeach()
  set(KESTRANE_HAVE_${part} ${found} PARENT_SCOPE)
  if(NOT found)
    set(KESTRANE_MISSING_TEST_PARTS ${KESTRANE_MISSING_TEST_PARTS} "${what}" PARENT_SCOPE)
    set(KESTRANE_LEFT_OUT_TESTS "${KESTRANE_LEFT_OUT_TESTS}\n  ${what} not found: ${left_out} left out" PARENT_SCOPE)
  endif()
endfunction()

kestrane_test_part(TMUX "tmux (package tmux)" "the end-to-end tests in a terminal are" KESTRANE_TMUX_PROGRAM)
kestrane_test_part(CUPS "cupsd and lpadmin (packages cups, cups-client)"
                   "the printer tests against a real CUPS scheduler are" KESTRANE_CUPSD_PROGRAM KESTRANE_LPADMIN_PROGRAM)
kestrane_test_part(FUSE3 "libfuse3 and fusermount3 (packages libfuse3-dev, fuse3, pkgconf)"
                   "the failing file share and its tests are" FUSE3_FOUND KESTRANE_FUSERMOUNT3_PROGRAM)
kestrane_test_part(GROFF "groff (package groff-base)" "the checks of the manual pages are" KESTRANE_GROFF_PROGRAM)
kestrane_test_part(SHELLCHECK "shellcheck (package shellcheck)" "the check of kestrane-batch with shellcheck is"
                   KESTRANE_SHELLCHECK_PROGRAM)
kestrane_test_part(LESS "less (package less)" "the test of the README's commands is" KESTRANE_LESS_PROGRAM)

if(KESTRANE_MISSING_TEST_PARTS)
  if(KESTRANE_ALL_TESTS)
    list(JOIN KESTRANE_MISSING_TEST_PARTS ", " missing)
    message(FATAL_ERROR "KESTRANE_ALL_TESTS is on, and parts some tests need are missing: ${missing}. "
                        "`make packages-test` installs them.")
  endif()
  message(WARNING "Some tests are left out, for parts of the machine they need that are missing:"
                  "${KESTRANE_LEFT_OUT_TESTS}\n`make check` installs every part the tests use and builds them all.")
endif()

# Takes out of the lists of end-to-end test files and their support files
# those that need a missing part: a test that runs the program in a terminal
# (ProgramInTmux), and the files of the CUPS scheduler and of the file share.
function(kestrane_leave_out_tests_of_missing_parts tests_var support_var)
  set(kept_tests "")
  foreach(file IN LISTS ${tests_var})
    file(READ ${file} text)
    if((NOT KESTRANE_HAVE_TMUX AND text MATCHES "ProgramInTmux")
       OR (NOT KESTRANE_HAVE_CUPS AND text MATCHES "#include \"e2e/cups_scheduler.h\"")
       OR (NOT KESTRANE_HAVE_FUSE3 AND text MATCHES "#include \"e2e/fault_share.h\""))
      continue()
    endif()
    list(APPEND kept_tests ${file})
  endforeach()
  set(kept_support "")
  foreach(file IN LISTS ${support_var})
    file(READ ${file} text)
    if((NOT KESTRANE_HAVE_CUPS AND text MATCHES "#include \"e2e/cups_scheduler.h\"")
       OR (NOT KESTRANE_HAVE_FUSE3 AND text MATCHES "#include \"e2e/fault_share.h\""))
      continue()
    endif()
    list(APPEND kept_support ${file})
  endforeach()
  set(${tests_var} ${kept_tests} PARENT_SCOPE)
  set(${support_var} ${kept_support} PARENT_SCOPE)
endfunction()

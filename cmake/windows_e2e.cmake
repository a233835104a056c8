# The end-to-end tests of the Windows program: a Linux program that runs the
# Windows build's kestrane.exe under Wine (in tmux for the console, with
# redirected input for the file), beside this build's Linux program for the
# same boards. Only in a tree configured with KESTRANE_WINDOWS_BUILD, the
# Windows build tree (make windows-test makes both); its tests carry the
# label `windows`.
set(KESTRANE_WINDOWS_BUILD "" CACHE PATH "The Windows build tree whose program the Windows end-to-end tests run")
if(NOT KESTRANE_WINDOWS_BUILD)
  return()
endif()

# The Windows program as a Linux command: wine64 in the Windows build's
# private prefix, or in the one KESTRANE_TEST_WINEPREFIX names. The tests of
# a network drive have one whose drives M: and N: are network drives. The
# printer test has a prefix of its own: Wine keeps the spooler's printers, as it
# finds them in CUPS, in the prefix's registry, and a program started
# without the test's CUPS server would take the test's printer away.
set(KESTRANE_WINDOWS_COMMAND ${CMAKE_CURRENT_BINARY_DIR}/kestrane-wine)
file(WRITE ${KESTRANE_WINDOWS_COMMAND}
     "#!/bin/sh\nexec sh '${CMAKE_CURRENT_SOURCE_DIR}/scripts/wine-run.sh' "
     "\"\${KESTRANE_TEST_WINEPREFIX:-${KESTRANE_WINDOWS_BUILD}/wine}\" "
     "'${KESTRANE_WINDOWS_BUILD}/kestrane.exe' \"$@\"\n")
file(CHMOD ${KESTRANE_WINDOWS_COMMAND} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
     WORLD_READ WORLD_EXECUTE)

file(GLOB windows_e2e_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/e2e_windows/*_test.cpp)
add_executable(windows_e2e_tests ${windows_e2e_tests} ${e2e_support})
target_include_directories(windows_e2e_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
target_link_libraries(windows_e2e_tests PRIVATE kestrane_boardkit GTest::gtest_main)
target_compile_definitions(windows_e2e_tests PRIVATE
  KESTRANE_BINARY="${KESTRANE_WINDOWS_COMMAND}"
  KESTRANE_LINUX_BINARY="$<TARGET_FILE:kestrane>"
  KESTRANE_WINE_RUN="${CMAKE_CURRENT_SOURCE_DIR}/scripts/wine-run.sh"
  KESTRANE_WINE_PREFIX="${KESTRANE_WINDOWS_BUILD}/wine"
  KESTRANE_PRINTER_WINE_PREFIX="${KESTRANE_WINDOWS_BUILD}/wine-printer"
  KESTRANE_SHARE_WINE_PREFIX="${KESTRANE_WINDOWS_BUILD}/wine-share"
  KESTRANE_HOLD_FILE="${KESTRANE_WINDOWS_BUILD}/kestrane-hold-file.exe"
  KESTRANE_TOUCH_CONSOLE="${KESTRANE_WINDOWS_BUILD}/kestrane-touch-console.exe"
  KESTRANE_CONSOLE_WINE_PREFIX="${KESTRANE_WINDOWS_BUILD}/wine-console"
  KESTRANE_WINDOWS_EXE="${KESTRANE_WINDOWS_BUILD}/kestrane.exe"
  KESTRANE_BATCH="${CMAKE_CURRENT_BINARY_DIR}/kestrane-batch"
  KESTRANE_BOARD_WRITER="$<TARGET_FILE:kestrane-board>"
  KESTRANE_FAULT_SHARE="$<TARGET_FILE:kestrane-fault-share>"
  KESTRANE_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
add_dependencies(windows_e2e_tests kestrane kestrane-board kestrane-fault-share)
gtest_discover_tests(windows_e2e_tests DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES NO_PRETTY_TYPES
                     PROPERTIES TIMEOUT ${KESTRANE_E2E_TEST_TIMEOUT} LABELS windows)

# The Windows build's scripts are plain POSIX shell that shellcheck passes.
add_test(NAME windows.scripts_shellcheck
         COMMAND shellcheck --shell=sh ${CMAKE_CURRENT_SOURCE_DIR}/scripts/wine-run.sh
                 ${CMAKE_CURRENT_SOURCE_DIR}/scripts/wine-prefix.sh ${CMAKE_CURRENT_SOURCE_DIR}/scripts/make-windows-zip.sh
                 ${CMAKE_CURRENT_SOURCE_DIR}/scripts/check-windows-zip.sh)
set_tests_properties(windows.scripts_shellcheck PROPERTIES TIMEOUT 60 LABELS windows)

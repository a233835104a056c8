# The Windows program: cross-built with MinGW-w64 (cmake/mingw-w64.cmake),
# its tests run under Wine.
#
# Static: the C and C++ run-time libraries and winpthreads are linked in, so
# the program needs no DLL beyond Windows' own. The same sources give the
# same bytes: no time stamp in the PE header, no build path in the program.
target_link_options(kestrane PRIVATE -static -Wl,--no-insert-timestamp)
target_compile_options(kestrane_base PUBLIC -ffile-prefix-map=${CMAKE_CURRENT_SOURCE_DIR}=.)
target_link_libraries(kestrane_windows PUBLIC winspool)
target_compile_definitions(kestrane_windows PUBLIC WIN32_LEAN_AND_MEAN NOMINMAX UNICODE _UNICODE)

if(NOT KESTRANE_TESTS)
  return()
endif()

enable_testing()
# Every Windows program of the tests runs under wine64, in the private
# prefix of this build tree.
set(KESTRANE_WINE_PREFIX ${CMAKE_CURRENT_BINARY_DIR}/wine)
set(CMAKE_CROSSCOMPILING_EMULATOR sh ${CMAKE_CURRENT_SOURCE_DIR}/scripts/wine-run.sh ${KESTRANE_WINE_PREFIX})

# GoogleTest for Windows, built here from Debian's sources.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_CURRENT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# The unit tests of the layers above the host, on Windows: the same tests
# as on Linux, with the fakes of the testkit, built by MinGW-w64 and run
# under Wine.
kestrane_layer(testkit DIR tests/testkit PREFIX testkit DEPENDS base host)
target_link_libraries(kestrane_testkit PUBLIC gtest PRIVATE kestrane_boarddata kestrane_console kestrane_sheet)
foreach(layer IN ITEMS base host boarddata console sheet flow)
  get_property(tests GLOBAL PROPERTY kestrane_${layer}_tests)
  add_executable(${layer}_tests ${tests})
  target_link_libraries(${layer}_tests PRIVATE kestrane_${layer} kestrane_testkit kestrane_boardkit gtest_main)
  target_link_options(${layer}_tests PRIVATE -static)
  add_test(NAME ${layer}_tests COMMAND ${layer}_tests)
  set_tests_properties(${layer}_tests PROPERTIES TIMEOUT 120 LABELS unit)
endforeach()

# The Windows host layer's unit tests, as one program; a small helper that
# holds a file locked, for the tests of a file another program holds.
get_property(windows_tests GLOBAL PROPERTY kestrane_windows_tests)
if(windows_tests)
  add_executable(windows_tests ${windows_tests})
  target_link_libraries(windows_tests PRIVATE kestrane_windows kestrane_boarddata gtest_main)
  target_link_options(windows_tests PRIVATE -static)
  add_test(NAME windows_tests COMMAND windows_tests)
  set_tests_properties(windows_tests PROPERTIES TIMEOUT 120 LABELS unit)
endif()

add_executable(kestrane-hold-file tests/windows/hold_file.cpp)
target_link_options(kestrane-hold-file PRIVATE -static -municode)
add_executable(kestrane-touch-console tests/windows/touch_console.cpp)
target_link_options(kestrane-touch-console PRIVATE -static -municode)

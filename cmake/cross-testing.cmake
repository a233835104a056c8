# The unit tests of a cross build: GoogleTest compiled for the target from
# the sources Debian's libgtest-dev ships (which name its targets GTest::gtest
# and GTest::gtest_main, as find_package does on the build machine). The tests
# run under the toolchain's emulator.
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

# The program as the end-to-end tests of the build machine run it: a script
# that runs it under the emulator (mk/cross.mk points them to it).
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/kestrane-emulated
     CONTENT "#!/bin/sh\nexec ${CMAKE_CROSSCOMPILING_EMULATOR} ${CMAKE_BINARY_DIR}/kestrane \"$@\"\n")
file(CHMOD ${CMAKE_BINARY_DIR}/kestrane-emulated PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
     GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Cross-building with Debian's cross toolchain for KESTRANE_CROSS_TRIPLET
# (crossbuild-essential-*), the programs run under qemu-user
# (KESTRANE_CROSS_QEMU, from qemu-user-static) for the tests. Included by the
# toolchain file of each architecture.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${KESTRANE_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${KESTRANE_CROSS_TRIPLET}-g++)
# The cross libraries of Debian's -cross packages live under /usr/TRIPLET.
set(CMAKE_FIND_ROOT_PATH /usr/${KESTRANE_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Test programs are linked statically (mk/cross.mk): qemu runs them as they
# are, without -L, so every absolute path they look up is the machine's own.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/${KESTRANE_CROSS_QEMU})

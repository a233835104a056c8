# 64-bit ARM (Raspberry Pi OS and Debian arm64).
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(KESTRANE_CROSS_TRIPLET aarch64-linux-gnu)
set(KESTRANE_CROSS_QEMU qemu-aarch64-static)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)

# 32-bit ARM with hardware floating point (Raspberry Pi OS and Debian armhf).
set(CMAKE_SYSTEM_PROCESSOR arm)
set(KESTRANE_CROSS_TRIPLET arm-linux-gnueabihf)
set(KESTRANE_CROSS_QEMU qemu-arm-static)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)

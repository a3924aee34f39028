# 32-bit ARM Linux with hardware floating point (Debian armhf: the 32-bit Raspberry Pi OS and the
# older boards):
#   cmake -S . -B build-armhf -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-arm-linux-gnueabihf.cmake
set(HEARMAP_LINUX_TRIPLET arm-linux-gnueabihf)
set(HEARMAP_QEMU qemu-arm)
set(CMAKE_SYSTEM_PROCESSOR armv7l)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-common.cmake)

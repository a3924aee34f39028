# 32-bit ARM Linux with hardware floating point (Debian armhf: the 32-bit Raspberry Pi OS and the
# older boards):
#   cmake -S . -B build-armhf -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-arm-linux-gnueabihf.cmake
set(HEARMAP_LINUX_TRIPLET arm-linux-gnueabihf)
set(HEARMAP_QEMU qemu-arm)
set(CMAKE_SYSTEM_PROCESSOR armv7l)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-common.cmake)
# g++ notes on every std::vector of 64-bit items that their passing changed in GCC 7.1: nothing here
# links with code built before that, and the notes would bury the build's real warnings.
set(CMAKE_CXX_FLAGS_INIT "-Wno-psabi")

# 64-bit ARM Linux (Debian arm64: Raspberry Pi 3, 4 and 5 with a 64-bit system):
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-aarch64-linux-gnu.cmake
set(HEARMAP_LINUX_TRIPLET aarch64-linux-gnu)
set(HEARMAP_QEMU qemu-aarch64)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-common.cmake)

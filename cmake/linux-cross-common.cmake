# Shared part of the toolchains that build Hearmap on an amd64 Debian for another Linux
# architecture (the Raspberry Pi's): Debian's cross compiler, and the libraries and headers of
# that architecture that multiarch -dev packages put beside the machine's own
# (scripts/setup-arm.sh installs both).
#   HEARMAP_LINUX_TRIPLET  aarch64-linux-gnu or arm-linux-gnueabihf (set by the toolchain file)
#   HEARMAP_QEMU           the user-mode emulator that runs the programs built (qemu-aarch64 ...)
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${HEARMAP_LINUX_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${HEARMAP_LINUX_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${HEARMAP_LINUX_TRIPLET})

# The root is the machine's own: its /usr/lib/TRIPLET holds the foreign architecture's libraries,
# and only those are taken; the headers of /usr/include serve every architecture. Build tools come
# from the machine.
set(CMAKE_FIND_ROOT_PATH /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
# The machine's pkg-config reads the target architecture's .pc files only (the find modules that
# ask it would otherwise get the machine's own libraries).
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${HEARMAP_LINUX_TRIPLET}/pkgconfig:/usr/share/pkgconfig)
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES HEARMAP_LINUX_TRIPLET HEARMAP_QEMU)

# Programs built here (the unit tests when ctest lists and runs them) run under qemu's user
# emulator with the machine's multiarch C library (libc6:ARCH): its loader /lib/ld-linux-*.so is
# the one that matches its libc.so.6. Not with -L /usr/TRIPLET: the cross compiler's copy of the
# loader is an older build than the multiarch libc.so.6 it then loads, and the first new thread
# of a program hangs in that mix.
set(CMAKE_CROSSCOMPILING_EMULATOR "${HEARMAP_QEMU}")

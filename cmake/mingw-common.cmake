# Shared part of the two MinGW-w64 toolchains: Debian's cross compilers in their posix-threads
# flavour (std::thread), everything linked statically into one self-contained .exe.
#   HEARMAP_MINGW_TRIPLET  i686-w64-mingw32 or x86_64-w64-mingw32 (set by the toolchain file)
#   HEARMAP_WINDOWS_DEPS   prefix of libpng and GoogleTest built with the same toolchain
#                          (scripts/build-windows.sh builds them there)
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_VERSION 6.1)  # Windows 7 and later

set(CMAKE_C_COMPILER ${HEARMAP_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${HEARMAP_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${HEARMAP_MINGW_TRIPLET}-windres)

# Libraries and headers come only from the MinGW tree and the cross-built dependencies, never from
# the Linux system; build tools from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${HEARMAP_MINGW_TRIPLET})
if(HEARMAP_WINDOWS_DEPS)
  list(PREPEND CMAKE_FIND_ROOT_PATH ${HEARMAP_WINDOWS_DEPS})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Try-compiles (and the dependencies' own builds) see the same two variables.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES HEARMAP_MINGW_TRIPLET HEARMAP_WINDOWS_DEPS)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(ZLIB_USE_STATIC_LIBS ON)
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)  # the static libz.a, never the import library of a zlib1.dll

# Programs built here run under wine (tests/windows/wine-run.sh picks wine64 or 32-bit wine).
get_filename_component(_hearmap_top "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
if(HEARMAP_MINGW_TRIPLET MATCHES "^x86_64")
  set(CMAKE_CROSSCOMPILING_EMULATOR "${_hearmap_top}/tests/windows/wine-run.sh;64")
else()
  set(CMAKE_CROSSCOMPILING_EMULATOR "${_hearmap_top}/tests/windows/wine-run.sh;32")
endif()

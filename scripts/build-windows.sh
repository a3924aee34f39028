#!/usr/bin/env bash
# Builds Hearmap for Windows with Debian's MinGW-w64 cross compilers: the 64-bit build into
# build-win64/ and the 32-bit build into build-win32/, each a self-contained hearmap.exe and
# hearmap-render.exe (and the unit tests). Installs what is missing first (with sudo when not root).
#
#   scripts/build-windows.sh [win64|win32 ...]     (default: both)
#
# libpng (Debian's libpng1.6 source) and GoogleTest (Debian's /usr/src/googletest) are built once
# per build with the same toolchain and kept in BUILD/deps/; zlib is Debian's libz-mingw-w64-dev;
# xxHash is one header (Debian's libxxhash-dev), compiled into the program as it is.
# HEARMAP_WINDOWS_TESTS=OFF leaves the unit tests (and GoogleTest) out. HEARMAP_LTO=OFF builds
# without optimization across the libraries at link time (the test suite's builds: every program
# then links in seconds, where LTO compiles the libraries again for each of them).
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
builds=("$@")
[ ${#builds[@]} -gt 0 ] || builds=(win64 win32)
tests=${HEARMAP_WINDOWS_TESTS:-ON}
jobs=${HEARMAP_JOBS:-2}
source "$top/scripts/ensure-packages.sh"

packages=(cmake make ccache dpkg-dev g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix libz-mingw-w64-dev libxxhash-dev
          icoutils nsis)
[ "$tests" = ON ] && packages+=(googletest)
ensure_packages "${packages[@]}"
# Every compile goes through ccache: a tree built again (or anew) compiles only what changed.
ccache=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

# Debian's libpng1.6 source, fetched once through a private sources list (from the machine's own
# Debian mirror) and shared by both builds.
libpng_source() {
  local sources=$top/build-win-sources
  local unpacked
  unpacked=$(find "$sources" -maxdepth 1 -type d -name 'libpng1.6-*' 2>/dev/null | head -n 1)
  if [ -z "$unpacked" ]; then
    mkdir -p "$sources"
    local mirror
    mirror=$("$top/scripts/apt-mirror.sh" bookworm) || exit 1
    (cd "$sources" && "$top/scripts/private-apt.sh" "$sources/apt" \
       "deb-src $mirror bookworm main" source --download-only libpng1.6 >&2 &&
     { dpkg-source -x libpng1.6_*.dsc >dpkg-source.log 2>&1 || { cat dpkg-source.log >&2; exit 1; }; })
    unpacked=$(find "$sources" -maxdepth 1 -type d -name 'libpng1.6-*' | head -n 1)
  fi
  echo "$unpacked"
}

# Configures, builds and installs one dependency into the build's deps prefix, once.
build_dependency() {  # name source_dir toolchain prefix cmake-options...
  local name=$1 source=$2 toolchain=$3 prefix=$4
  shift 4
  [ -f "$prefix/.$name-built" ] && return
  echo "Building $name for $(basename "$toolchain" .cmake)"
  local work=$prefix/../$name
  cmake -S "$source" -B "$work" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release "${ccache[@]}" \
    -DCMAKE_INSTALL_PREFIX="$prefix" "$@" >"$work.log" 2>&1 &&
  cmake --build "$work" -j"$jobs" >>"$work.log" 2>&1 &&
  cmake --install "$work" >>"$work.log" 2>&1 || { cat "$work.log"; exit 1; }
  touch "$prefix/.$name-built"
}

for build_name in "${builds[@]}"; do
  case $build_name in
    win64) triplet=x86_64-w64-mingw32 ;;
    win32) triplet=i686-w64-mingw32 ;;
    *) echo "unknown build: $build_name (win64 or win32)"; exit 2 ;;
  esac
  build=$top/build-$build_name
  toolchain=$top/cmake/toolchain-$triplet.cmake
  prefix=$build/deps/prefix
  mkdir -p "$prefix"
  build_dependency libpng "$(libpng_source)" "$toolchain" "$prefix" \
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF
  [ "$tests" = ON ] && build_dependency googletest /usr/src/googletest "$toolchain" "$prefix" \
    -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON
  cmake -S "$top" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release "${ccache[@]}" \
    -DHEARMAP_WINDOWS_DEPS="$prefix" -DHEARMAP_BUILD_TESTS="$tests" -DHEARMAP_LTO="${HEARMAP_LTO:-ON}" >/dev/null
  cmake --build "$build" -j"$jobs"
done

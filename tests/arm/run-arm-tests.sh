#!/usr/bin/env bash
# Hearmap on the Raspberry Pi's architectures, checked from an amd64 machine: for each of arm64
# and armhf, the unit tests and the programs cross-built (cmake/toolchain-*.cmake) run under qemu's
# user emulator (no binfmt needed); hearmap-render draws the demo chart and a set of hostile logs
# (tests/arm/make-logs.py) to the byte as the machine's own build does, with the same reports and
# status; the arm64 desktop program shows the demo chart in its window on Xvfb
# (tests/arm/desktop_smoke.sh). Then the Debian package of each is cross-built
# (scripts/build-deb.sh --arch) and checked like the amd64 one (tests/package/check_deb.sh, its
# programs under qemu), and the arm64 package is installed into an arm64 Debian 12 root
# (tests/arm/arm64-root.sh), where its programs run. Installs what is missing first (with sudo
# when not root).
#
#   tests/arm/run-arm-tests.sh [arm64] [armhf]       (default: both)
#
# The machine's own hearmap-render is taken from build/ (as ./run-tests.sh makes it) and built
# there when missing. The ARM builds are kept in build-arm64/ and build-armhf/, the rest in
# build-arm/. HEARMAP_ARM_PACKAGES=0 leaves out the packages and the arm64 root.
set -uo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
arches=("$@")
[ ${#arches[@]} -gt 0 ] || arches=(arm64 armhf)
work=$top/build-arm
mkdir -p "$work"
status=0
started=$SECONDS
part() { echo; echo "== ARM: $* (at $((SECONDS - started)) s) =="; }
fail() { echo "FAIL: $*"; status=1; }

"$top/scripts/setup-arm.sh" "${arches[@]}" || exit 1

native=$top/build
if [ ! -x "$native/hearmap-render" ]; then
  part "the machine's own hearmap-render"
  cmake -S "$top" -B "$native" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null &&
    cmake --build "$native" --target hearmap-render -j"$(nproc)" >/dev/null || exit 1
fi

logs=$work/logs
rm -rf "$logs"
python3 "$top/tests/arm/make-logs.py" "$logs" || exit 1
cp -r "$top/demo" "$logs/demo"

# Draws every case of $logs with one hearmap-render into OUT_DIR: NAME.png, NAME.reports (standard
# error) and NAME.status. The logs with changing state get three refreshes.
draw_all() {  # out_dir, command...
  local out=$1 dir name
  shift
  rm -rf "$out"
  mkdir -p "$out"
  for dir in "$logs"/*/; do
    name=$(basename "$dir")
    (cd "$dir" && "$@" --refreshes 3 --max-failures 40 . "$out/$name.png" 2>"$out/$name.reports")
    echo $? >"$out/$name.status"
  done
}
draw_all "$work/pictures-native" "$native/hearmap-render"

for arch in "${arches[@]}"; do
  case $arch in
    arm64) triplet=aarch64-linux-gnu qemu=qemu-aarch64 ;;
    armhf) triplet=arm-linux-gnueabihf qemu=qemu-arm ;;
    *) echo "run-arm-tests.sh: unknown architecture $arch (arm64 or armhf)" >&2; exit 2 ;;
  esac
  emulate=("$qemu")  # the multiarch loader and C library (see cmake/linux-cross-common.cmake)
  build=$top/build-$arch

  part "$arch: cross build"
  # Optimized as the machine's own tree, without its debug information: nothing here is debugged
  # under qemu, and it is a quarter of the compile.
  if ! { cmake -S "$top" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchain-$triplet.cmake" \
           -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG" -DHEARMAP_BUILD_DESKTOP=ON \
           -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >"$work/$arch-build.log" &&
         cmake --build "$build" -j"$(nproc)" >>"$work/$arch-build.log" 2>&1; }; then
    tail -n 30 "$work/$arch-build.log"
    fail "$arch: the cross build failed (whole log: build-arm/$arch-build.log)"
    continue
  fi
  file -L "$build/hearmap-render" | grep -q "ELF.*$( [ "$arch" = arm64 ] && echo aarch64 || echo "ARM,")" ||
    fail "$arch: hearmap-render is not an $arch program: $(file -L "$build/hearmap-render")"

  part "$arch: unit tests under $qemu"
  # One emulator for the whole binary: a process per test would start qemu some 700 times.
  (cd "$build/tests" && HEARMAP_LONG_CASES_ONE_IN=8 "${emulate[@]}" ./hearmap_tests --gtest_brief=1) || fail "$arch: unit tests"

  part "$arch: pictures and reports against the machine's own build"
  draw_all "$work/pictures-$arch" "${emulate[@]}" "$build/hearmap-render"
  for native_file in "$work/pictures-native"/*; do
    name=$(basename "$native_file")
    cmp -s "$native_file" "$work/pictures-$arch/$name" || fail "$arch: $name differs from amd64's (build-arm/pictures-$arch/)"
  done
  cmp -s "$work/pictures-$arch/demo.png" "$top/docs/demo-chart.png" || fail "$arch: the demo chart differs from docs/demo-chart.png"
  echo "$(ls "$logs" | wc -l) charts compared"
  version=$(sed -n 's/^project(hearmap VERSION \([0-9.]*\).*/\1/p' "$top/CMakeLists.txt")
  [ "$("${emulate[@]}" "$build/hearmap-feed" --version)" = "hearmap-feed $version" ] || fail "$arch: hearmap-feed --version"
  "${emulate[@]}" "$build/hearmap-feed" --help >/dev/null || fail "$arch: hearmap-feed --help"

  if [ "$arch" = arm64 ]; then
    part "arm64: the desktop program under $qemu on Xvfb"
    "$top/tests/arm/desktop_smoke.sh" "$build" "$native" "$top" "${emulate[@]}" || status=1
  fi

  [ "${HEARMAP_ARM_PACKAGES:-1}" = 0 ] && continue
  part "$arch: the Debian package, cross-built"
  if DEB_BUILD_OPTIONS=nocheck "$top/scripts/build-deb.sh" --arch "$arch" "$work/deb" >"$work/deb-$arch.log" 2>&1; then
    deb=$(ls "$work"/deb/hearmap_*_"$arch".deb)
    HEARMAP_EMULATOR="${emulate[*]}" "$top/tests/package/check_deb.sh" "$deb" "$top" || status=1
    if [ "$arch" = arm64 ]; then
      part "arm64: the package installed in an arm64 Debian 12 root"
      "$top/tests/arm/arm64-root.sh" "$deb" "$work/root" || status=1
    fi
  else
    tail -n 40 "$work/deb-$arch.log"
    fail "$arch: the package build failed (whole log: build-arm/deb-$arch.log)"
  fi
done

echo
[ $status -eq 0 ] && echo "ARM tests passed in $((SECONDS - started)) s" || echo "ARM TESTS FAILED (after $((SECONDS - started)) s)"
exit $status

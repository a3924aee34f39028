#!/usr/bin/env bash
# Builds Hearmap's Debian package the Debian way, with dpkg-buildpackage -us -uc -b, from a clean
# copy of the source (what git tracks, with your changes, or the whole tree outside git), after
# installing what the build needs from Debian's archive (with sudo when not root).
#
#   scripts/build-deb.sh [--incremental] [--arch arm64|armhf] [OUT_DIR]
#                                                 # default OUT_DIR: build-deb/ in the source tree
#
# The package, its .changes and .buildinfo end up in OUT_DIR. The package build runs the unit
# tests; DEB_BUILD_OPTIONS=nocheck leaves them out (and GoogleTest is then not needed).
#
# --incremental is the test suite's check of the packaging: the compiled tree is kept in OUT_DIR/obj
# between builds (the copied sources keep their times, so only what changed is compiled again),
# compiles go through ccache, and the libraries are not optimized across at link time. Build the
# package you install without it.
#
# --arch cross-builds the package of another architecture (the Raspberry Pi's) with Debian's cross
# compiler and that architecture's -dev packages, installed beside the machine's own; its unit tests
# are left out (tests/arm/run-arm-tests.sh runs them under qemu).
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$top/scripts/ensure-packages.sh"
incremental=no
arch=$(dpkg --print-architecture)
cross=()
while [ $# -gt 0 ]; do
  case $1 in
    --incremental) incremental=yes; shift ;;
    --arch)
      [ $# -ge 2 ] || { echo "build-deb.sh: --arch needs an architecture (arm64, armhf)" >&2; exit 2; }
      [ "$2" = "$arch" ] || cross=(-a"$2")
      arch=$2
      shift 2 ;;
    *) break ;;
  esac
done
out=$(mkdir -p "${1:-$top/build-deb}" && cd "${1:-$top/build-deb}" && pwd)

profiles=()
case " ${DEB_BUILD_OPTIONS:-} " in *" nocheck "*) profiles=(-Pnocheck) ;; esac
packages=(dpkg-dev debhelper)
[ $incremental = yes ] && packages+=(ccache)
if [ ${#cross[@]} -gt 0 ]; then
  profiles=(-Pnocheck,cross)
  export DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:+$DEB_BUILD_OPTIONS }nocheck"
  ensure_architecture "$arch"
  # The architecture's own libstdc++ too: dh_shlibdeps finds the libraries the programs need among
  # that architecture's packages, and the cross compiler's copy belongs to none of them.
  packages+=("crossbuild-essential-$arch" "libstdc++6:$arch")
fi
ensure_packages "${packages[@]}"

# A clean copy of the source, in a directory named as dpkg-source expects.
version=$(dpkg-parsechangelog -l "$top/debian/changelog" -S Version)
work="$out/source"
rm -rf "$work"
mkdir -p "$work/hearmap-$version"
if git -C "$top" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$top" && git ls-files -z --cached --others --exclude-standard |
     tar --null --files-from=- --ignore-failed-read -cf - 2>/dev/null) | tar -xf - -C "$work/hearmap-$version"
else
  (cd "$top" && tar --exclude=./.git --exclude='./build*' -cf - .) | tar -xf - -C "$work/hearmap-$version"
fi
cd "$work/hearmap-$version"

if ! dpkg-checkbuilddeps "${cross[@]}" "${profiles[@]}" 2>/dev/null; then
  apt_get_as_root update -qq
  apt_get_as_root build-dep -y -qq --no-install-recommends "${cross[@]}" "${profiles[@]}" "$work/hearmap-$version"
fi

if [ $incremental = yes ]; then
  kept_tree=$out/obj-$arch
  build_tree=obj-$(dpkg-architecture -a"$arch" -qDEB_HOST_GNU_TYPE 2>/dev/null)
  [ -d "$kept_tree" ] && mv "$kept_tree" "$build_tree"
  # -nc: no clean first, which would remove the compiled tree.
  CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache \
    DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:-} hearmap-nolto" \
    dpkg-buildpackage -us -uc -b -nc -j"$(nproc)" "${cross[@]}" "${profiles[@]}" || { mv "$build_tree" "$kept_tree"; exit 1; }
  mv "$build_tree" "$kept_tree"
else
  dpkg-buildpackage -us -uc -b -j"$(nproc)" "${cross[@]}" "${profiles[@]}"
fi
# Only this architecture's earlier build gives way: the others' packages may share OUT_DIR.
rm -f "$out"/hearmap*_*_"$arch".deb "$out"/hearmap*_*_"$arch".ddeb "$out"/hearmap_*_"$arch".changes "$out"/hearmap_*_"$arch".buildinfo
mv "$work"/hearmap*_"$version"_"$arch".*deb "$work"/hearmap_"$version"_"$arch".changes "$work"/hearmap_"$version"_"$arch".buildinfo "$out/"
rm -rf "$work"
echo "Built: $(ls "$out"/hearmap_"$version"_"$arch".deb)"

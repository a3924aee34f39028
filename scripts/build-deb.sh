#!/usr/bin/env bash
# Builds Hearmap's Debian package the Debian way, with dpkg-buildpackage -us -uc -b, from a clean
# copy of the source (what git tracks, with your changes, or the whole tree outside git), after
# installing what the build needs from Debian's archive (with sudo when not root).
#
#   scripts/build-deb.sh [--incremental] [OUT_DIR]     # default: build-deb/ in the source tree
#
# The package, its .changes and .buildinfo end up in OUT_DIR. The package build runs the unit
# tests; DEB_BUILD_OPTIONS=nocheck leaves them out (and GoogleTest is then not needed).
#
# --incremental is the test suite's check of the packaging: the compiled tree is kept in OUT_DIR/obj
# between builds (the copied sources keep their times, so only what changed is compiled again),
# compiles go through ccache, and the libraries are not optimized across at link time. Build the
# package you install without it.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
incremental=no
[ "${1:-}" = --incremental ] && { incremental=yes; shift; }
out=$(mkdir -p "${1:-$top/build-deb}" && cd "${1:-$top/build-deb}" && pwd)
source "$top/scripts/ensure-packages.sh"

profiles=()
case " ${DEB_BUILD_OPTIONS:-} " in *" nocheck "*) profiles=(-Pnocheck) ;; esac

packages=(dpkg-dev debhelper)
[ $incremental = yes ] && packages+=(ccache)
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

if ! dpkg-checkbuilddeps "${profiles[@]}" 2>/dev/null; then
  apt_get_as_root update -qq
  apt_get_as_root build-dep -y -qq --no-install-recommends "${profiles[@]}" "$work/hearmap-$version"
fi

if [ $incremental = yes ]; then
  kept_tree=$out/obj
  build_tree=obj-$(dpkg-architecture -qDEB_HOST_GNU_TYPE)
  [ -d "$kept_tree" ] && mv "$kept_tree" "$build_tree"
  # -nc: no clean first, which would remove the compiled tree.
  CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache \
    DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:-} hearmap-nolto" \
    dpkg-buildpackage -us -uc -b -nc -j"$(nproc)" "${profiles[@]}" || { mv "$build_tree" "$kept_tree"; exit 1; }
  mv "$build_tree" "$kept_tree"
else
  dpkg-buildpackage -us -uc -b -j"$(nproc)" "${profiles[@]}"
fi
rm -f "$out"/hearmap*_*.deb "$out"/hearmap*_*.ddeb "$out"/hearmap_*.changes "$out"/hearmap_*.buildinfo
mv "$work"/hearmap*_"$version"_*.*deb "$work"/hearmap_"$version"_*.changes "$work"/hearmap_"$version"_*.buildinfo "$out/"
rm -rf "$work"
echo "Built: $(ls "$out"/hearmap_"$version"_*.deb)"

#!/usr/bin/env bash
# Hearmap's Debian package as built, without installing it: lintian finds no error or warning, it
# holds what a user needs where Debian puts it, its dependencies came from the libraries, its
# desktop entry, metadata and systemd units validate, and its hearmap-render draws the demo chart
# of the README. (scripts/check-package.sh installs and removes it on a fresh Debian 12.)
#
#   tests/package/check_deb.sh DEB SOURCE_DIR
#
# HEARMAP_EMULATOR runs the package's programs for another architecture (e.g. qemu-aarch64), as
# tests/arm/run-arm-tests.sh does.
set -u
deb=$1 source=$2
read -r -a emulator <<<"${HEARMAP_EMULATOR:-}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

echo "lintian $(lintian --version | sed 's/^Lintian v//'):"
lintian --fail-on error,warning --display-info "$deb" 2>&1 | grep -v "^running with root privileges" | tee "$work/lintian"
[ "${PIPESTATUS[0]}" -eq 0 ] || fail "lintian finds errors or warnings (above)"

version=$(dpkg-deb -f "$deb" Version)
depends=$(dpkg-deb -f "$deb" Depends)
for library in libpng16-16 libx11-6 libxext6 libx11-xcb1 libxcb-shm0 libstdc++6 libsystemd0 libpulse0 libasound2; do
  [[ $depends == *"$library"* ]] || fail "Depends lacks $library: $depends"
done
for library in libglut libglew libgl1 libglx libopengl; do
  [[ $depends != *"$library"* ]] || fail "Depends names $library: $depends"
done
[ "$(dpkg-deb -f "$deb" Recommends)" = xdg-utils ] || fail "Recommends is '$(dpkg-deb -f "$deb" Recommends)'"

dpkg-deb -x "$deb" "$work/root" || fail "cannot unpack $deb"
root=$work/root
while read -r path; do
  [ -e "$root$path" ] || fail "the package lacks $path"
done <<'PATHS'
/usr/bin/hearmap
/usr/bin/hearmap-render
/usr/bin/hearmap-feed
/usr/bin/hearmap-desktop
/usr/share/man/man1/hearmap.1.gz
/usr/share/man/man1/hearmap-render.1.gz
/usr/share/man/man1/hearmap-desktop.1.gz
/usr/share/man/man1/hearmap-feed.1.gz
/usr/share/hearmap/Hearmap Help.txt
/usr/share/hearmap/Hearmap.SET
/usr/share/hearmap/feed.conf
/usr/share/applications/hearmap.desktop
/usr/share/metainfo/io.github.hearmap.hearmap.metainfo.xml
/usr/share/icons/hicolor/scalable/apps/hearmap.svg
/usr/share/icons/hicolor/16x16/apps/hearmap.png
/usr/share/icons/hicolor/22x22/apps/hearmap.png
/usr/share/icons/hicolor/24x24/apps/hearmap.png
/usr/share/icons/hicolor/32x32/apps/hearmap.png
/usr/share/icons/hicolor/48x48/apps/hearmap.png
/usr/share/icons/hicolor/64x64/apps/hearmap.png
/usr/share/icons/hicolor/128x128/apps/hearmap.png
/usr/share/icons/hicolor/256x256/apps/hearmap.png
/usr/share/doc/hearmap/copyright
/usr/share/doc/hearmap/examples/hearmap-render.service
/usr/share/doc/hearmap/examples/hearmap-render@.service
/usr/share/doc/hearmap/examples/hearmap-feed.service
PATHS

desktop-file-validate "$root/usr/share/applications/hearmap.desktop" | grep -v ": hint: " | grep . &&
  fail "desktop-file-validate finds fault with the packaged desktop entry"
appstreamcli validate --no-net --strict "$root/usr/share/metainfo/io.github.hearmap.hearmap.metainfo.xml" >"$work/appstream" 2>&1 ||
  fail "appstreamcli: $(cat "$work/appstream")"

# The example units as systemd reads them, pointed at the unpacked programs and man pages; the
# template as one of its instances.
if command -v systemd-analyze >/dev/null; then
  for unit in hearmap-render.service hearmap-feed.service hearmap-render@1.25m.service; do
    sed "s|/usr/bin/hearmap-|$root/usr/bin/hearmap-|" "$root/usr/share/doc/hearmap/examples/${unit/@*./@.}" >"$work/$unit"
    (cd "$work" && MANPATH=$root/usr/share/man systemd-analyze verify "./$unit") ||
      fail "systemd-analyze verify finds fault with the example unit $unit"
  done
else
  echo "systemd-analyze is missing: the example units were not checked"
fi

[ "$("${emulator[@]}" "$root/usr/bin/hearmap-render" --version)" = "hearmap-render $version" ] ||
  fail "hearmap-render --version says '$("${emulator[@]}" "$root/usr/bin/hearmap-render" --version)', the package is $version"
[ "$("${emulator[@]}" "$root/usr/bin/hearmap-feed" --version)" = "hearmap-feed $version" ] ||
  fail "hearmap-feed --version says '$("${emulator[@]}" "$root/usr/bin/hearmap-feed" --version)', the package is $version"
"${emulator[@]}" "$root/usr/bin/hearmap-render" "$source/demo" "$work/demo.png" || fail "the packaged hearmap-render cannot draw the demo"
cmp -s "$work/demo.png" "$source/docs/demo-chart.png" || fail "the packaged hearmap-render draws the demo unlike docs/demo-chart.png"

[ $failures -eq 0 ] && echo "all package checks passed"
exit $((failures > 0))

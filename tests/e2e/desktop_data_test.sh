#!/usr/bin/env bash
# What a desktop and a software centre read of Hearmap: the desktop entry and the AppStream
# metadata pass their validators without a remark, name each other and the icon, and the icon's
# PNGs are the ones scripts/make-icons.sh draws from the SVGs, each of its size.
set -u
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
data=$source/data
metainfo=$data/io.github.hearmap.hearmap.metainfo.xml

# desktop-file-validate passes with at most its hints (the one hint: HamRadio could be joined by
# Network or Audio, and Hearmap is neither).
desktop-file-validate "$data/hearmap.desktop" >"$work/desktop" 2>&1 || fail "desktop-file-validate: $(cat "$work/desktop")"
grep -v ": hint: " "$work/desktop" | grep . && fail "desktop-file-validate remarks: $(cat "$work/desktop")"
grep -qx "Icon=hearmap" "$data/hearmap.desktop" || fail "the desktop entry does not name the icon hearmap"
grep -qx "Categories=.*HamRadio;.*" "$data/hearmap.desktop" || fail "the desktop entry is not in HamRadio"

# appstreamcli validates the metadata offline without any remark, pedantic ones included.
appstreamcli validate --no-net --strict --pedantic "$metainfo" >"$work/appstream" 2>&1 ||
  fail "appstreamcli validate: $(cat "$work/appstream")"
grep -E "^[EWIP]: " "$work/appstream" && fail "appstreamcli remarks: $(cat "$work/appstream")"
grep -q "<launchable type=\"desktop-id\">hearmap.desktop</launchable>" "$metainfo" ||
  fail "the metadata does not launch hearmap.desktop"
grep -q "<icon type=\"stock\">hearmap</icon>" "$metainfo" || fail "the metadata does not name the icon hearmap"
grep -q "<category>HamRadio</category>" "$metainfo" || fail "the metadata is not in HamRadio"
grep -q "<project_license>GPL-2.0-or-later</project_license>" "$metainfo" || fail "the metadata's licence"
grep -q "<content_rating type=\"oars-1.1\"" "$metainfo" || fail "the metadata has no content rating"
# The project has no web address yet: the metadata names none (no home page, no screenshot URL).
grep -q "://" "$metainfo" && fail "the metadata names a web address: $(grep "://" "$metainfo")"

# The committed PNGs are what the drawing script makes of the SVGs, and each has its size.
"$source/scripts/make-icons.sh" "$work/icons" || fail "make-icons.sh failed"
for size in 16 22 24 32 48 64 128 256; do
  png=$data/icons/hicolor/${size}x$size/apps/hearmap.png
  file "$png" | grep -q "PNG image data, $size x $size," || fail "$png is $(file -b "$png")"
  cmp -s "$png" "$work/icons/${size}x$size/apps/hearmap.png" ||
    fail "the $size px icon is not what scripts/make-icons.sh draws: run it and look at the result"
done
[ "$(find "$data/icons/hicolor" -name '*.png' | wc -l)" -eq 8 ] || fail "icon PNGs of other sizes: $(find "$data/icons/hicolor" -name '*.png')"
grep -q "<svg " "$data/icons/hicolor/scalable/apps/hearmap.svg" || fail "the scalable icon is no SVG"

[ $failures -eq 0 ] && echo "all desktop data checks passed"
exit $((failures > 0))

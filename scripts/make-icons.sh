#!/usr/bin/env bash
# Draws the PNG sizes of Hearmap's icon from their SVG drawings with rsvg-convert (Debian's
# librsvg2-bin): 16 to 48 pixels from the drawings made for each size in data/icons/src/, the
# larger sizes from the scalable icon.
#
#   scripts/make-icons.sh [OUT_DIR]     # default: data/icons/hicolor, where the PNGs are committed
#
# Run it after changing a drawing, and look at every size.
set -euo pipefail
icons=$(cd "$(dirname "${BASH_SOURCE[0]}")/../data/icons" && pwd)
out=${1:-$icons/hicolor}
command -v rsvg-convert >/dev/null || { echo "rsvg-convert is missing: apt-get install librsvg2-bin" >&2; exit 1; }
for size in 16 22 24 32 48 64 128 256; do
  drawing=$icons/src/hearmap-$size.svg
  [ -f "$drawing" ] || drawing=$icons/hicolor/scalable/apps/hearmap.svg
  mkdir -p "$out/${size}x$size/apps"
  rsvg-convert --width "$size" --height "$size" "$drawing" --output "$out/${size}x$size/apps/hearmap.png"
done

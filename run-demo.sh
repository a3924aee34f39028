#!/usr/bin/env bash
# Builds Hearmap and runs it on the bundled demo heard log. Installs what is missing first.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
"$top/scripts/setup.sh" run "$top/build"

# The demo runs in a copy, so the settings file can be edited from the menu without touching the
# checkout.
demo="$top/build/demo"
mkdir -p "$demo"
cp "$top/demo/"* "$top/data/Hearmap Help.txt" "$demo/"
cd "$demo"
if [ -n "${DISPLAY:-}" ] && [ -x "$top/build/hearmap" ]; then
  exec "$top/build/hearmap"
fi
[ -n "${DISPLAY:-}" ] || echo "No X display here (DISPLAY is not set): drawing the demo chart into a PNG instead."
"$top/build/hearmap-render" "$demo" "$demo/hearmap-demo.png" || true
echo "The demo chart is in $demo/hearmap-demo.png"

#!/usr/bin/env bash
# The desktop program of an ARM build, run under qemu's user emulator on a private Xvfb: its window
# comes up with the caption and shows the demo chart equal to hearmap-render's picture of it, and
# Esc then "Press any key to continue" and a key end it with status 0. (A smoke test: under the
# emulator the program is slow, so the waits are long.)
#
#   tests/arm/desktop_smoke.sh ARM_BUILD_DIR NATIVE_BUILD_DIR SOURCE_DIR EMULATOR...
#
# The picture is compared with the native hearmap-render's, which draws the same bytes as the ARM
# one (tests/arm/run-arm-tests.sh checks that first).
set -u
arm_build=$(cd "$1" && pwd)
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib.sh" "$2" "$3"
shift 3
emulator=("$@")

start_x
rm -rf "$work/run"
cp -r "$source_dir/demo" "$work/run"
(cd "$work/run" && exec "${emulator[@]}" "$arm_build/hearmap" >"$work/program.out" 2>"$work/program.err") &
program_pid=$!

window=$(find_window "$caption_pattern" 120)
if [ -z "$window" ]; then
  fail "no window with the caption within 120 s: $(head -c 400 "$work/program.err")"
  finish
fi
if wait_for_picture "$window" 120; then
  echo "the window shows the demo chart as hearmap-render draws it"
else
  keep_shot "$shot" arm-window.png
  fail "the window's picture differs from hearmap-render's"
fi

# Esc, then any key once the prompt shows (the picture changes): the program ends by itself.
xdotool key --window "$window" Escape
prompt=no
for _ in $(seq 1200); do
  if screenshot "$window" "$shot" && ! cmp -s <(picture_rgb "$shot") <(convert "$work/render.png" -depth 8 rgb:-); then
    prompt=yes
    break
  fi
  sleep 0.1
done
[ $prompt = yes ] || fail "no prompt after Esc"
xdotool key --window "$window" space
wait_exit 60
[ "$exit_status" = 0 ] || fail "after Esc and a key: status $exit_status"
finish

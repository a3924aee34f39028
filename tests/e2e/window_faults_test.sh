#!/usr/bin/env bash
# The desktop program where its window meets the unexpected, under its own Xvfb: started with
# -display and without DISPLAY set, every connection goes to the display named.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" "$1" "$2"
start_x

client_height() { xwininfo -id "$1" | awk '/^ *Height:/ { print $2 }'; }
wait_for_height() {  # window id, height, seconds
  local deadline=$(($(date +%s) + $3))
  while [ "$(date +%s)" -le $deadline ]; do
    [ "$(client_height "$1")" = "$2" ] && return 0
    sleep 0.1
  done
  return 1
}

# -display NAME without DISPLAY: the window opens there and the caption lookup finds it there, so
# the bar is attached.
rm -rf "$work/run"
cp -r "$source_dir/demo" "$work/run"
(cd "$work/run" && exec env -u DISPLAY "$build/hearmap" -display "$DISPLAY" >"$work/program.out" 2>"$work/program.err") &
program_pid=$!
id=$(find_window "$caption_pattern" 5)
[ -n "$id" ] || fail "-display: no window"
wait_for_height "$id" 500 5 || fail "-display without DISPLAY: no menu bar (client area $(client_height "$id") rows high)"
xdotool key --window "$id" ctrl+Break
wait_exit 3
[ "$exit_status" = 0 ] || fail "-display run: status $exit_status"

finish

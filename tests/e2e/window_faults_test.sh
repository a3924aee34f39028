#!/usr/bin/env bash
# The desktop program where its windows meet the unexpected, under its own Xvfb: a failure dialog
# destroyed by another program is shown again; the main window destroyed by another program ends
# the program as the close box does (status 0), also while a dialog waits for its answer; started
# with -display and without DISPLAY set, every connection goes to the display named (the
# caption lookup's, and the editor's it starts).
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" "$1" "$2"
start_x

# xdotool windowclose destroys a window, as a misbehaving program or window manager might.
destroy_window() { xdotool windowclose "$1" 2>/dev/null; }

# A dialog destroyed from outside comes back with the same question; then No ends the program.
mkdir -p "$work/nosettings"
start_program "$work/nosettings"
dialog=$(find_window '^Unhandled Error #53$' 20)
[ -n "$dialog" ] || fail "no dialog 'Unhandled Error #53'"
if [ -n "$dialog" ]; then
  destroy_window "$dialog"
  again=$(find_other_window '^Unhandled Error #53$' "$dialog" 5)
  [ -n "$again" ] || fail "a destroyed dialog was not shown again"
  [ -n "$again" ] && xdotool key --window "$again" n
fi
wait_exit 15
[ "$exit_status" = 0 ] || fail "No in the dialog shown again: status $exit_status"

# The main window destroyed from outside ends the program with status 0: while it waits in its
# cycle, and while a dialog waits for its answer (then at the answer Yes, as the close box).
start_program "$source_dir/demo"
id=$(find_window "$caption_pattern" 20)
sleep 1.5
destroy_window "$id"
wait_exit 15
[ "$exit_status" = 0 ] || fail "main window destroyed: status $exit_status"
start_program "$work/nosettings"
id=$(find_window "$caption_pattern" 20)
dialog=$(find_window '^Unhandled Error #53$' 20)
destroy_window "$id"
sleep 0.5
kill -0 "$program_pid" 2>/dev/null || fail "main window destroyed under a dialog: the program ended before the answer"
[ -n "$dialog" ] && xdotool key --window "$dialog" Return
wait_exit 15
[ "$exit_status" = 0 ] || fail "main window destroyed under a dialog, then Yes: status $exit_status"

# -display NAME without DISPLAY: the window opens there and the caption lookup finds it there, so
# the bar is attached; the editor is started on that display too.
mkdir -p "$work/bin"
printf '#!/bin/sh\nprintf "%%s\\n" "$DISPLAY" >>"%s"\n' "$work/editor-display" >"$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"
rm -rf "$work/run"
cp -r "$source_dir/demo" "$work/run"
(cd "$work/run" && exec env -u DISPLAY PATH="$work/bin:$PATH" "$build/hearmap" -display "$DISPLAY" >"$work/program.out" 2>"$work/program.err") &
program_pid=$!
id=$(find_window "$caption_pattern" 20)
[ -n "$id" ] || fail "-display: no window"
wait_for_height "$id" 500 5 || fail "-display without DISPLAY: no menu bar (client area $(client_height "$id") rows high)"
xdotool mousemove --window "$id" 160 10 sleep 0.1 mousedown 1 sleep 0.5 mouseup 1
sleep 0.5
[ "$(cat "$work/editor-display" 2>/dev/null)" = "$DISPLAY" ] ||
  fail "-display without DISPLAY: the editor was started with DISPLAY '$(cat "$work/editor-display" 2>/dev/null)'"
xdotool key --window "$id" ctrl+Break
wait_exit 15
[ "$exit_status" = 0 ] || fail "-display run: status $exit_status"

finish

#!/usr/bin/env bash
# The desktop program under a real window manager (openbox), driven as a user would with the
# mouse and the keyboard: the window found by its caption through the manager's frame, with its
# bar and its picture; it keeps its fixed size when the manager is asked to maximise or resize it;
# the frame's close button and Alt+F4 end it with status 0; a failure dialog stands above the
# window, takes the focus and the keys, has the fixed size of a message box (no maximising, no
# resize grip), and gives the focus back to the window when it is answered; so does a message box
# that tells the user something, whose close button answers it.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" "$1" "$2"
start_x
start_window_manager

opened="$work/opened"
mkdir -p "$work/bin"
cat >"$work/bin/xdg-open" <<EOF2
#!/bin/sh
printf '%s\n' "\$1" >>"$opened"
EOF2
chmod +x "$work/bin/xdg-open"
export PATH="$work/bin:$PATH"

client_size() { xwininfo -id "$1" | awk '/^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 } END { print w "x" h }'; }
client_origin() { xwininfo -id "$1" | awk '/Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 } END { print x, y }'; }
# The frame's border widths as the manager states them: left, right, top (title bar), bottom.
frame_extents() { xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g'; }
allowed_actions() { xprop -id "$1" _NET_WM_ALLOWED_ACTIONS; }
stacking() { xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g'; }
hex() { printf '0x%x' "$1"; }
wait_for_focus() {  # window id, seconds
  local deadline=$(($(date +%s) + $2))
  while [ "$(date +%s)" -le $deadline ]; do
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ] && return 0
    sleep 0.1
  done
  return 1
}
root_shot() { import -window root "$work/root.png" 2>/dev/null && keep_shot "$work/root.png" "$1"; }

# The fixed size holds against every way of asking for another: the manager offers neither
# maximising nor resizing, draws no resize grip, and a request to maximise, a resize from another
# program and Alt with the right button dragged (openbox's resize) leave the size as it was.
expect_fixed_size() {  # window id, what
  local size before
  size=$(client_size "$1")
  allowed_actions "$1" | grep -qE "_NET_WM_ACTION_(RESIZE|MAXIMIZE)" && fail "$2: the manager offers $(allowed_actions "$1")"
  read -r left right top bottom <<<"$(frame_extents "$1")"
  [ "$bottom" = "$left" ] || fail "$2: the frame has a resize grip (frame extents $left $right $top $bottom)"
  /usr/bin/python3 "$source_dir/tests/e2e/wm_ask.py" maximize "$1"
  sleep 0.5
  [ "$(client_size "$1")" = "$size" ] || fail "$2: maximised to $(client_size "$1")"
  xprop -id "$1" _NET_WM_STATE | grep -q MAXIMIZED && fail "$2: the manager calls it maximised"
  xdotool windowsize "$1" 900 700
  sleep 0.5
  [ "$(client_size "$1")" = "$size" ] || fail "$2: resized to $(client_size "$1") by another program"
  read -r x y <<<"$(client_origin "$1")"
  xdotool mousemove $((x + 100)) $((y + 60)) keydown alt mousedown 3 mousemove $((x + 300)) $((y + 260)) mouseup 3 keyup alt
  sleep 0.5
  [ "$(client_size "$1")" = "$size" ] || fail "$2: resized to $(client_size "$1") with Alt and the right button"
}

# The window: found by its caption inside the manager's frame, focused, with its bar (the bar is
# attached to the window the lookup finds) and its picture.
start_program "$source_dir/demo"
id=$(find_window "$caption_pattern" 20)
[ -n "$id" ] || { fail "no window captioned 'Hearmap V0.09 28/06/16' under openbox"; finish; }
wait_for_focus "$id" 20 || fail "the new window has not the focus"
for _ in $(seq 200); do [ "$(client_size "$id")" = 640x500 ] && break; sleep 0.1; done
[ "$(client_size "$id")" = 640x500 ] || fail "no menu bar under openbox: client area $(client_size "$id")"
wait_for_picture "$id" 30 || fail "the picture under openbox differs from hearmap-render's"
root_shot wm-window.png
expect_fixed_size "$id" "the window"
root_shot wm-after-resize-tries.png
wait_for_picture "$id" 5 || fail "the picture after the resize tries differs from hearmap-render's"

# The menu bar works under the manager: a press held on "Help" opens the help text.
: >"$opened"
xdotool mousemove --window "$id" 160 10 sleep 0.1 mousedown 1
sleep 0.5
xdotool mouseup 1
sleep 0.5
[ "$(wc -l <"$opened")" = 1 ] && grep -q "Hearmap Help.txt$" "$opened" || fail "Help under openbox opened '$(cat "$opened")'"

# Alt+F4, which the manager turns into a close request, ends the program with status 0.
wait_for_focus "$id" 3 || fail "the window lost the focus to the bar"
xdotool key alt+F4
wait_exit 15
[ "$exit_status" = 0 ] || fail "Alt+F4: status $exit_status"

# The frame's close button, the last one at the right end of the title bar, ends it with 0.
start_program "$source_dir/demo"
id=$(find_window "$caption_pattern" 20)
sleep 1.5
read -r x y <<<"$(client_origin "$id")"
read -r left right top bottom <<<"$(frame_extents "$id")"
xdotool mousemove $((x + 640 + right - 10)) $((y - top / 2)) click 1
wait_exit 15
[ "$exit_status" = 0 ] || fail "the frame's close button: status $exit_status"

# A message box that tells the user something (here: no launcher to open the help text with) is
# an OK box: fixed in size too, and its close button answers it.
rm -rf "$work/run"
cp -r "$source_dir/demo" "$work/run"
(cd "$work/run" && exec env PATH=/nonexistent "$build/hearmap" >"$work/program.out" 2>"$work/program.err") &
program_pid=$!
id=$(find_window "$caption_pattern" 20)
for _ in $(seq 200); do [ "$(client_size "$id")" = 640x500 ] && break; sleep 0.1; done
xdotool mousemove --window "$id" 160 10 sleep 0.1 mousedown 1
sleep 0.5
xdotool mouseup 1
notice=$(find_window '^Hearmap$' 20)
[ -n "$notice" ] || fail "no message box for the missing launcher under openbox"
if [ -n "$notice" ]; then
  wait_for_focus "$notice" 3 || fail "the message box has not the focus"
  root_shot wm-notice.png
  expect_fixed_size "$notice" "the message box"
  /usr/bin/python3 "$source_dir/tests/e2e/wm_ask.py" close "$notice"
  sleep 0.5
  xwininfo -id "$notice" >/dev/null 2>&1 && fail "the message box's close button did not answer it"
fi
wait_for_focus "$id" 3 || fail "the answered message box did not give the focus back"
xdotool key alt+F4
wait_exit 15
[ "$exit_status" = 0 ] || fail "Alt+F4 after the message box: status $exit_status"

# A failure dialog: above the window, focused, fixed in size, modal; the keys typed go to it; its
# close button does not answer a question; answered, it gives the focus back to the window.
mkdir -p "$work/seven"
cp "$source_dir/demo/heard.log" "$work/seven/"
printf 'heard.log\nY\nG4OWN\nK1ABC\nDL2XYZ\nJA1QRP\nVK3AB\n' >"$work/seven/Hearmap.SET"  # items 8 and 9 missing
start_program "$work/seven"
id=$(find_window "$caption_pattern" 20)
dialog=$(find_window '^Unhandled Error #62$' 30)
[ -n "$dialog" ] || { fail "no dialog 'Unhandled Error #62' under openbox"; finish; }
wait_for_focus "$dialog" 3 || fail "the dialog has not the focus"
sleep 0.5
root_shot wm-dialog.png
[ "$(stacking | awk '{ print $NF }')" = "$(hex "$dialog")" ] || fail "the dialog is not on top: $(stacking)"
xprop -id "$dialog" _NET_WM_STATE | grep -q _NET_WM_STATE_MODAL || fail "the dialog is not modal: $(xprop -id "$dialog" _NET_WM_STATE)"
expect_fixed_size "$dialog" "the dialog"
# A click on the window below does not bring it above the dialog.
read -r x y <<<"$(client_origin "$id")"
xdotool mousemove $((x + 600)) $((y + 400)) click 1
sleep 0.5
[ "$(stacking | awk '{ print $NF }')" = "$(hex "$dialog")" ] || fail "a click on the window put it above the dialog"
/usr/bin/python3 "$source_dir/tests/e2e/wm_ask.py" close "$dialog"
sleep 0.5
xwininfo -id "$dialog" >/dev/null 2>&1 || fail "the dialog's close button answered it"
root_shot wm-dialog-after-tries.png
# Typed keys, not sent to a window: Enter answers Yes, the next dialog takes the focus and Y.
wait_for_focus "$dialog" 3 || fail "the dialog lost the focus"
xdotool key Return
second=$(find_other_window '^Unhandled Error #62$' "$dialog" 5)
[ -n "$second" ] || fail "Enter typed did not answer the dialog"
[ -n "$second" ] && { wait_for_focus "$second" 3 || fail "the second dialog has not the focus"; }
xdotool key y
wait_for_focus "$id" 3 || fail "the answered dialog did not give the focus back to the window ($(xdotool getwindowfocus))"
xdotool key Escape
sleep 0.5
xdotool key b
wait_exit 15
[ "$exit_status" = 0 ] || fail "keys typed after the dialogs: status $exit_status"

finish

#!/usr/bin/env bash
# End-to-end tests of a Windows build under wine and a private Xvfb: hearmap.exe's window found by
# its caption and showing what hearmap-render.exe draws, hearmap-render.exe drawing what the Linux
# renderer draws, the menu bar opening notepad, a failure dialog answered with the keyboard, a
# heard log that is not there, the close box while a launched interpreter never ends, and every
# ending with exit code 0.
#
#   tests/windows/e2e_test.sh 64|32 full|smoke WIN_BUILD_DIR LINUX_BUILD_DIR SOURCE_DIR
#
# "smoke" checks the window and its picture, one dialog and the exit code. The wine prefix must
# exist (run-wine-tests.sh sees to it). Screenshots worth a look are kept where HEARMAP_E2E_SHOTS
# points.
set -uo pipefail
bits=$1 mode=$2
win_build=$(cd "$3" && pwd)
source "$5/tests/e2e/lib.sh" "$4" "$5"
source "$source_dir/tests/windows/wine-env.sh"
wine_env "$bits"
label="win$bits"

source "$source_dir/tests/windows/wine-lib.sh"
trap 'end_wine_session; cleanup' EXIT

# The release zip, unpacked as a user would: the program runs in a folder holding what the zip
# holds, with the directory's files put beside hearmap.exe (it works in the folder of its .exe).
cmake --build "$win_build" --target release-zip >/dev/null || fail "$label: the release zip cannot be made"
mkdir -p "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "$(ls "$win_build"/hearmap-*-win*.zip)")
release=$(ls -d "$work"/unpacked/hearmap-*)
for file in hearmap.exe hearmap-render.exe "Hearmap Help.txt" Hearmap.SET COPYING.txt; do
  [ -f "$release/$file" ] || fail "$label: the release zip has no $file"
done

start_windows_program() {  # directory
  rm -rf "$work/run"
  cp -r "$release" "$work/run"
  rm "$work/run/Hearmap.SET"  # the sample gives way to the directory's settings (or to none)
  cp -r "$1"/. "$work/run/"
  (cd "$work" && exec "$wine_loader" "$work/run/hearmap.exe" >"$work/program.out" 2>"$work/program.err") &
  program_pid=$!
}

# The fixtures: the demo, and small directories of the cases the pictures are checked on.
make_fixtures() {
  mkdir -p "$work/fixtures"
  cp -r "$source_dir/demo" "$work/fixtures/demo"
  mkdir -p "$work/fixtures/echoes" "$work/fixtures/no-log" "$work/fixtures/odd-bytes"
  printf 'LOG.TXT\r\nY\r\nG4HMP\r\nK1JT\r\n\r\nDL1ABC\r\n\r\n\r\nW1AW\r\n' >"$work/fixtures/echoes/hearmap.set"
  printf '01/01/2026\r\nK1JT,AB12,00:00:10,14.074,-3,FT8\r\nK1JT,AB12,00:00:20,14.074,5,FT8\r\nG4HMP,IO91,06:30:00,14.074,12,FT8\r\nZZ9ZZ,XX00,12:00:00,14.074,-9,FT8\r\nZZ9ZZ,XX00,12:00:15,14.074,-8,FT8\r\nW1AW,FN31,23:59:59,14.074,25,FT8\r\n' \
    >"$work/fixtures/echoes/log.txt"
  printf 'missing\\log.txt\nN\nME\n' >"$work/fixtures/no-log/Hearmap.SET"
  printf 'heard.log\nY\n\xff\x01CALL\nK1JT\n' >"$work/fixtures/odd-bytes/Hearmap.SET"
  printf 'x\n\x00\xfe\x07,IO91,10:10:10,1,3,x\n"Q,Q",AB,11:11:11,1,-40000,x\nK1JT,AB,00:00:01,1,+7\n' \
    >"$work/fixtures/odd-bytes/heard.log"
}

wine_session
make_fixtures

# --- hearmap-render.exe against the Linux renderer -------------------------------------------
for fixture in "$work"/fixtures/*; do
  name=$(basename "$fixture")
  [ "$mode" = smoke ] && [ "$name" != demo ] && continue
  "$build/hearmap-render" "$fixture" "$work/render-linux.png" 2>"$work/render-linux.err"
  linux_status=$?
  render_windows "$fixture"
  if [ ! -s "$work/render-win.png" ]; then
    fail "$label: hearmap-render.exe wrote no picture of $name: $(head -c 300 "$work/render-win.err")"
  elif ! same_pixels "$work/render-win.png" "$work/render-linux.png"; then
    fail "$label: hearmap-render.exe's picture of $name differs from the Linux renderer's"
  fi
  [ "$render_status" = "$linux_status" ] ||
    fail "$label: hearmap-render.exe ended with $render_status on $name, the Linux renderer with $linux_status"
  cmp -s <(tr -d '\r' <"$work/render-win.err") "$work/render-linux.err" ||
    fail "$label: hearmap-render.exe reported other failures than the Linux renderer on $name"
  # The picture is replaced whole when it exists already.
  if [ "$name" = demo ] && [ "$mode" = full ]; then
    render_windows "$fixture"
    same_pixels "$work/render-win.png" "$work/render-linux.png" ||
      fail "$label: hearmap-render.exe could not replace its own picture"
  fi
done

# --- the window: found by its caption, its picture, Esc and a key ------------------------------
start_windows_program "$work/fixtures/demo"
window=$(find_window "$caption_pattern" 60)
if [ -z "$window" ]; then
  fail "$label: no window captioned 'Hearmap V0.09 28/06/16' appeared: $(head -c 300 "$work/program.err")"
  finish
fi
if wait_for_windows_picture "$window" 20; then
  keep_shot "$shot" "$label-window.png"
else
  fail "$label: the window's picture differs from hearmap-render.exe's"
  keep_shot "$shot" "$label-window-differs.png"
fi
height=$(identify -format '%h' "$shot")
[ "$(identify -format '%w' "$shot")" = 640 ] && [ "$height" -ge 490 ] && [ "$height" -le 520 ] ||
  fail "$label: the window is $(identify -format '%wx%h' "$shot"), not 640 x 480 below a menu bar"

press "$window" 320 300 Escape
sleep 1
screenshot "$window" "$work/prompt.png" && keep_shot "$work/prompt.png" "$label-prompt.png"
press "$window" 320 300 a
expect_exit "Esc and a key"

if [ "$mode" = full ]; then
  # A held press on an item opens its file in notepad once, while the button is still down; the
  # program goes on and ends on Esc and a key. One run per item: notepad opens where the program's
  # window stands.
  for item in "Hearmap.set:40" "Hearmap Help.txt:110"; do
    file=${item%:*} x=${item##*:}
    start_windows_program "$work/fixtures/demo"
    window=$(find_window "$caption_pattern" 60)
    [ -n "$window" ] && wait_for_windows_picture "$window" 20 || { fail "$label: no picture before the menu"; continue; }
    menu_y=$((($(identify -format '%h' "$shot") - 480) / 2))
    xdotool mousemove --window "$window" "$x" "$menu_y" mousedown 1
    sleep 0.25
    [ "$file" = "Hearmap.set" ] && screenshot "$window" "$work/menu.png" && keep_shot "$work/menu.png" "$label-menu-held.png"
    sleep 0.6
    xdotool mouseup 1
    notepad=$(find_window "^$file - Notepad\$" 60)
    if [ -z "$notepad" ]; then
      fail "$label: holding the menu item did not open '$file' in notepad (wine's programs then: $(ps -eo args | grep -io '[a-z0-9_]*\.exe' | sort | uniq -c | tr '\n' ' '))"
    else
      sleep 1
      count=$(windows_named "^$file - Notepad\$" | wc -l)
      [ "$count" = 1 ] || fail "$label: one held press opened '$file' $count times"
      screenshot "$notepad" "$work/notepad.png" && keep_shot "$work/notepad.png" "$label-notepad-${file%%.*}.png"
      notepad_pid=$(xdotool getwindowpid "$notepad" 2>/dev/null)
      [ -n "$notepad_pid" ] && kill "$notepad_pid"
    fi
    sleep 0.5
    press "$window" 320 300 Escape
    sleep 0.5
    press "$window" 320 300 a
    expect_exit "Esc and a key after the menu"
  done
fi

# --- a failure dialog answered with the keyboard -----------------------------------------------
mkdir -p "$work/fixtures/empty"
start_windows_program "$work/fixtures/empty"
dialog=$(find_window '^Unhandled Error #53$' 60)
if [ -z "$dialog" ]; then
  fail "$label: no 'Unhandled Error #53' dialog for a missing settings file"
else
  screenshot "$dialog" "$work/dialog.png" && keep_shot "$work/dialog.png" "$label-dialog.png"
  if [ "$mode" = full ]; then
    answer_dialog "$dialog" Return  # Yes, the default button: the next report comes
    next=$(find_window '^Unhandled Error #52$' 60)
    [ -n "$next" ] || fail "$label: Yes did not bring the next report (52)"
    dialog=$next
  fi
  [ -n "$dialog" ] && answer_dialog "$dialog" n
fi
expect_exit "No in a failure dialog"

if [ "$mode" = full ]; then
  # --- a heard log that is not there: four reports answered Yes, then Esc and a key end it --------
  mkdir -p "$work/fixtures/missing-log"
  printf 'nowhere.log\r\nY\r\nG4HMP\r\nK1JT\r\n\r\nDL1ABC\r\n\r\n\r\nW1AW\r\n' >"$work/fixtures/missing-log/Hearmap.SET"
  start_windows_program "$work/fixtures/missing-log"
  window=$(find_window "$caption_pattern" 60)
  last=none answered=0
  for code in 53 52 52 52; do
    dialog=$(find_other_window "^Unhandled Error #$code\$" "$last" 20)
    [ -n "$dialog" ] || { fail "$label: missing log: no dialog #$code after $answered answers"; break; }
    answer_dialog "$dialog" Return
    last=$dialog answered=$((answered + 1))
  done
  if [ -n "$window" ] && [ $answered = 4 ]; then
    sleep 1
    more=$(windows_named '^Unhandled Error' | grep -vx "$last")
    [ -z "$more" ] || fail "$label: missing log: a fifth dialog after four answers Yes"
    press "$window" 320 300 Escape
    sleep 1
    screenshot "$window" "$work/prompt.png" && keep_shot "$work/prompt.png" "$label-missing-log-prompt.png"
    press "$window" 320 300 a
  fi
  expect_exit "a missing log, four answers Yes, Esc and a key"

  # --- the close box, and Ctrl+Break --------------------------------------------------------------
  start_windows_program "$work/fixtures/echoes"
  window=$(find_window "$caption_pattern" 60)
  if [ -n "$window" ]; then
    wait_for_windows_picture "$window" 20 || fail "$label: the echoes fixture's picture differs"
    /usr/bin/python3 "$source_dir/tests/e2e/wm_ask.py" close "$window"
    expect_exit "the close box"
  else
    fail "$label: no window for the close box"
  fi

  start_windows_program "$work/fixtures/demo"
  window=$(find_window "$caption_pattern" 60)
  if [ -n "$window" ]; then
    sleep 1.5
    press "$window" 320 300 ctrl+Break
    expect_exit "Ctrl+Break"
  else
    fail "$label: no window for Ctrl+Break"
  fi

  # --- a launched interpreter that never ends -----------------------------------------------------
  # A program named CMD.exe in the program's folder is found before the system's: here a copy of
  # hearmap.exe, which runs until it is ended. While the launch waits on it, the close box still
  # ends the program.
  mkdir -p "$work/fixtures/hanging-interpreter"
  cp -r "$work/fixtures/demo"/. "$work/fixtures/hanging-interpreter/"
  cp "$release/hearmap.exe" "$work/fixtures/hanging-interpreter/CMD.exe"
  start_windows_program "$work/fixtures/hanging-interpreter"
  window=$(find_window "$caption_pattern" 60)
  if [ -n "$window" ] && wait_for_windows_picture "$window" 20; then
    menu_y=$((($(identify -format '%h' "$shot") - 480) / 2))
    xdotool mousemove --window "$window" 40 "$menu_y" mousedown 1
    sleep 0.85
    xdotool mouseup 1
    deadline=$(($(date +%s) + 20))  # the stand-in interpreter's window shows that it runs
    until [ "$(windows_named "$caption_pattern" | wc -l)" -ge 2 ] || [ "$(date +%s)" -gt $deadline ]; do
      sleep 0.2
    done
    [ "$(windows_named "$caption_pattern" | wc -l)" -ge 2 ] ||
      fail "$label: the held menu item did not start the stand-in interpreter"
    /usr/bin/python3 "$source_dir/tests/e2e/wm_ask.py" close "$window"
    expect_exit "the close box while a launched interpreter runs on"
    for stand_in in $(windows_named "$caption_pattern"); do
      kill -9 "$(xdotool getwindowpid "$stand_in" 2>/dev/null)" 2>/dev/null
    done
  else
    fail "$label: no window for the launched interpreter that never ends"
  fi
fi

finish

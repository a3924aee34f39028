#!/usr/bin/env bash
# The menu bar in a real window under its own Xvfb, worked with the mouse as a user would, with a
# stand-in for xdg-open first on PATH that records what it is asked to open: the bar appears once
# the program attaches it and the picture stays whole below it; a press held on an item opens its
# file once, a press dragged from one item to the other opens each once; the settings file is
# found whatever the case of its name, the help text with the blank in its name arrives as one
# argument; a click of 10 ms opens its file all the same; Alt, F10 and presses beside the items open nothing. No dead ends: a missing settings
# file is made from the sample and opened; with two settings files whose names differ only in
# case the editor gets the one the chart is drawn from; a missing launcher, one that fails, and a
# help text found nowhere are told in a message box.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" "$1" "$2"
start_x

opened="$work/opened"
mkdir -p "$work/bin"
# It is started in the file's folder: what it records is that folder and the name it was given.
cat >"$work/bin/xdg-open" <<EOF
#!/bin/sh
for argument in "\$@"; do printf '%s/%s\n' "\$(pwd)" "\$argument" >>"$opened"; done
EOF
chmod +x "$work/bin/xdg-open"
export PATH="$work/bin:$PATH"
: >"$opened"

# Where the bar's items are: "Edit setup file" covers columns 0-135, "Help" 136-183, rows 0-19.
edit_x=60
help_x=160
bar_y=10
bar_height=20

# (Not mousemove --sync: it waits for a motion, and none comes when the pointer is already there.)
press() { xdotool mousemove --window "$1" "$2" "$3" sleep 0.1 mousedown 1; }
release() { xdotool mouseup 1; }
# The colour of one pixel of a screenshot, as rrggbb.
pixel() {  # png, x, y
  convert "$1" -crop "1x1+$2+$3" +repage -depth 8 rgb:- | od -An -tx1 | tr -d ' \n'
}
expect_opened() {  # what, expected lines...
  local what=$1
  shift
  sleep 0.5
  if [ $# -eq 0 ]; then
    [ -s "$opened" ] && fail "$what opened: $(tr '\n' '|' <"$opened")"
  else
    cmp -s "$opened" <(printf '%s\n' "$@") || fail "$what opened '$(tr '\n' '|' <"$opened")', not '$(printf '%s|' "$@")'"
  fi
  : >"$opened"
}
end_program() {
  xdotool key --window "$1" Escape 2>/dev/null
  sleep 0.5
  xdotool key --window "$1" b 2>/dev/null
  wait_exit 15
  [ "$exit_status" = 0 ] || fail "$2: status $exit_status"
  # One that did not end is stopped, so that the next run's window is the only one of its caption.
  [ "$exit_status" = running ] && kill -9 "$program_pid" && wait_exit 3
}

# The demo directory holds no help text, so "Help" opens the installed copy or, without one, the
# copy the build tree keeps beside the program.
installed_help="$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")/share/hearmap/Hearmap Help.txt"
help_file="$build/Hearmap Help.txt"
[ -f "$installed_help" ] && help_file=$installed_help

start_program "$source_dir/demo"
id=$(find_window "$caption_pattern" 20)
[ -n "$id" ] || { fail "no window captioned 'Hearmap V0.09 28/06/16'"; finish; }
# No bar before the program attaches it, a little over a second after start.
height=$(client_height "$id")
[ "$height" = 400 ] || fail "client area $height rows high before the bar is attached, not 400"
wait_for_height "$id" $((bar_height + 480)) 5 || fail "client area never $((bar_height + 480)) rows high"
wait_for_picture "$id" 10 || fail "the picture below the bar never equalled hearmap-render's"
[ "$(identify -format '%wx%h' "$shot")" = 640x500 ] || fail "screenshot is $(identify -format '%wx%h' "$shot")"
keep_shot "$shot" menu-bar.png
[ "$(pixel "$shot" 1 1)" = f0f0f0 ] || fail "bar face is $(pixel "$shot" 1 1)"
[ "$(pixel "$shot" 137 1)" = f0f0f0 ] || fail "Help is highlighted before any press"

# A press held on "Help" across several polls highlights it and opens the help text once.
press "$id" $help_x $bar_y
sleep 0.5
screenshot "$id" "$shot"
release
keep_shot "$shot" menu-help-held.png
[ "$(pixel "$shot" 137 1)" = 0a246a ] || fail "Help not highlighted while held: $(pixel "$shot" 137 1)"
[ "$(pixel "$shot" 1 1)" = f0f0f0 ] || fail "Edit setup file highlighted while Help is held"
same_as_render "$shot" "$work/run" || fail "the picture under the held bar differs from hearmap-render's"
expect_opened "a press held on Help" "$help_file"
sleep 0.3
screenshot "$id" "$shot"
[ "$(pixel "$shot" 137 1)" = f0f0f0 ] || fail "Help still highlighted after the release"

# Quick clicks, pressed and let go within 10 ms as a touchpad tap can be, between two of the
# program's polls: each is kept until a poll reads it and opens the help text once, and the
# highlight goes with that poll.
for _ in 1 2 3 4 5; do
  xdotool mousemove --window "$id" $help_x $bar_y sleep 0.05 mousedown 1 sleep 0.01 mouseup 1
  sleep 0.3
done
expect_opened "five clicks of 10 ms on Help" "$help_file" "$help_file" "$help_file" "$help_file" "$help_file"
screenshot "$id" "$shot"
[ "$(pixel "$shot" 137 1)" = f0f0f0 ] || fail "Help still highlighted after the quick clicks were read"

# The keyboard never reaches the bar; presses beside the items and in the picture open nothing.
xdotool key --window "$id" alt F10 Alt_L+F10 2>/dev/null
expect_opened "Alt and F10"
press "$id" 400 $bar_y
sleep 0.4
release
press "$id" 300 200
sleep 0.2
xdotool mousemove --window "$id" $edit_x $bar_y sleep 0.1
sleep 0.4
release
expect_opened "presses beside the items"
end_program "$id" "demo run"

# A run directory whose settings file is stored as HEARMAP.SET and which holds its own help text
# under a name of another case.
mkdir -p "$work/cased"
cp "$source_dir/demo/"* "$work/cased/"
mv "$work/cased/Hearmap.SET" "$work/cased/HEARMAP.SET"
cp "$source_dir/data/Hearmap Help.txt" "$work/cased/HEARMAP HELP.TXT"
start_program "$work/cased"
id=$(find_window "$caption_pattern" 20)
[ -n "$id" ] || { fail "cased run: no window"; finish; }
wait_for_height "$id" $((bar_height + 480)) 5 || fail "cased run: no bar"

press "$id" $edit_x $bar_y
sleep 0.6
screenshot "$id" "$shot"
release
keep_shot "$shot" menu-edit-held.png
[ "$(pixel "$shot" 1 1)" = 0a246a ] || fail "Edit setup file not highlighted while held"
expect_opened "a press held on Edit setup file" "$work/run/HEARMAP.SET"

# Dragged from "Edit setup file" to "Help": each opens once, in that order.
press "$id" $edit_x $bar_y
sleep 0.5
xdotool mousemove --window "$id" $help_x $bar_y sleep 0.1
sleep 0.5
screenshot "$id" "$shot"
release
keep_shot "$shot" menu-dragged.png
[ "$(pixel "$shot" 137 1)" = 0a246a ] && [ "$(pixel "$shot" 1 1)" = f0f0f0 ] ||
  fail "the highlight did not move to Help with the drag"
expect_opened "a press dragged from Edit setup file to Help" "$work/run/HEARMAP.SET" "$work/run/HEARMAP HELP.TXT"

# Every press opens one more editor: the same item again opens it again.
press "$id" $help_x $bar_y
sleep 0.4
release
expect_opened "Help pressed again" "$work/run/HEARMAP HELP.TXT"
end_program "$id" "cased run"

# The message box that tells the user something: found by its title "Hearmap", looked at, answered
# with Enter; the program goes on.
expect_notice() {  # what, name of the kept screenshot
  local notice
  notice=$(find_window '^Hearmap$' 20)
  [ -n "$notice" ] || { fail "$1: no message box"; return; }
  screenshot "$notice" "$work/notice.png" && keep_shot "$work/notice.png" "notice-$2.png"
  xdotool key --window "$notice" Return
  sleep 0.5
  [ -n "$(windows_named '^Hearmap$')" ] && fail "$1: the message box stayed after Enter"
  kill -0 "$program_pid" 2>/dev/null || fail "$1: the program ended"
}
start_in() {  # directory, PATH
  rm -rf "$work/run"
  cp -r "$1" "$work/run"
  (cd "$work/run" && exec env PATH="$2" "$build/hearmap" >"$work/program.out" 2>"$work/program.err") &
  program_pid=$!
  # Generous times: on a loaded machine the first refresh may take a while.
  id=$(find_window "$caption_pattern" 20)
  wait_for_height "$id" $((bar_height + 480)) 20 || fail "run in $1: no bar"
}

# Without a launcher on its PATH the program says so in a message box (and on standard error) and
# goes on.
start_in "$work/cased" /nonexistent
press "$id" $help_x $bar_y
sleep 0.4
release
expect_notice "no launcher" no-launcher
grep -qx "hearmap: Hearmap could not open $work/run/HEARMAP HELP.TXT xdg-open, which opens files in the desktop's text editor, is not installed. Install it (Debian's package xdg-utils), or open the file in a text editor yourself." "$work/program.err" ||
  fail "no line about the missing launcher: '$(cat "$work/program.err")'"
end_program "$id" "no-launcher run"

# A launcher that cannot open the file (xdg-open's status 3: no tool for it) is told too.
mkdir -p "$work/failing"
printf '#!/bin/sh\nexit 3\n' >"$work/failing/xdg-open"
chmod +x "$work/failing/xdg-open"
start_in "$work/cased" "$work/failing:$PATH"
press "$id" $edit_x $bar_y
sleep 0.4
release
expect_notice "a launcher that fails" launcher-failed
grep -q "(status 3: a tool it needs is missing)" "$work/program.err" || fail "no line about the failed launcher"
end_program "$id" "failing-launcher run"

# "Edit setup file" without a settings file (deleted while the program runs, between two
# refreshes) makes it from the sample and opens it.
start_in "$source_dir/demo" "$PATH"
sleep 1  # the first refresh has read the settings; the next one comes ten seconds later
rm "$work/run/Hearmap.SET"
press "$id" $edit_x $bar_y
sleep 0.6
release
expect_opened "Edit setup file without a settings file" "$work/run/Hearmap.SET"
installed_sample="${installed_help%/*}/Hearmap.SET"
sample="$source_dir/data/Hearmap.SET"
[ -f "$installed_sample" ] && sample=$installed_sample
cmp -s "$work/run/Hearmap.SET" "$sample" || fail "the settings file made is not the sample: $(cat "$work/run/Hearmap.SET")"
end_program "$id" "no-settings run"

# Two settings files whose names differ only in case: the chart is drawn from one of them, and
# "Edit setup file" opens that one.
mkdir -p "$work/twice"
cp "$source_dir/demo/"* "$work/twice/"
printf 'heard.log\nY\nOTHER\nA1\nA2\nA3\nA4\nA5\nA6\n' >"$work/twice/Hearmap.set"
start_in "$work/twice" "$PATH"
cp -r "$source_dir/demo" "$work/demo-only"
for _ in $(seq 30); do
  screenshot "$id" "$shot" && same_as_render "$shot" "$work/demo-only" && break
  sleep 0.3
done
same_as_render "$shot" "$work/demo-only" || fail "with Hearmap.SET and Hearmap.set the chart is not drawn from Hearmap.SET"
press "$id" $edit_x $bar_y
sleep 0.6
release
expect_opened "Edit setup file with Hearmap.SET and Hearmap.set" "$work/run/Hearmap.SET"
end_program "$id" "two-settings run"

# In a folder whose path holds a backslash sequence ("\c" ends the text of the shell's echo that
# Debian's xdg-open passes a path through), Debian's own xdg-open opens the settings file, in the
# application the desktop's settings give for text files (here one that records what it opens).
evil="$work/evil\\cdir"
mkdir -p "$evil" "$work/xdg/applications" "$work/xdg-config"
cp "$source_dir/demo/"* "$evil/"
printf '#!/bin/sh\nprintf "%%s|%%s\\n" "$(pwd)" "$1" >>"%s"\n' "$opened" >"$work/xdg/record-text"
chmod +x "$work/xdg/record-text"
printf '[Desktop Entry]\nType=Application\nName=Recorder\nExec=%s %%f\nMimeType=text/plain;\n' "$work/xdg/record-text" \
  >"$work/xdg/applications/recorder.desktop"
printf '[Default Applications]\ntext/plain=recorder.desktop\n' >"$work/xdg-config/mimeapps.list"
(cd "$evil" && exec env PATH="${PATH#"$work/bin:"}" XDG_DATA_HOME="$work/xdg" XDG_CONFIG_HOME="$work/xdg-config" \
  XDG_CURRENT_DESKTOP= DESKTOP_SESSION= "$build/hearmap" >"$work/program.out" 2>"$work/program.err") &
program_pid=$!
id=$(find_window "$caption_pattern" 20)
wait_for_height "$id" $((bar_height + 480)) 20 || fail "run in $evil: no bar"
press "$id" $edit_x $bar_y
sleep 0.6
release
wait_for 10 test -s "$opened"
expect_opened "Edit setup file in $evil, by Debian's xdg-open" "$evil|Hearmap.SET"
grep -q "could not open" "$work/program.err" && fail "in $evil: $(cat "$work/program.err")"
end_program "$id" "run in $evil"

# A help text found nowhere (the program copied away from the build tree, no installed copy) is
# told, with the places looked in.
if [ ! -f "$installed_help" ]; then
  mkdir -p "$work/alone"
  cp "$build/hearmap" "$work/alone/"
  rm -rf "$work/run"
  cp -r "$source_dir/demo" "$work/run"
  (cd "$work/run" && exec "$work/alone/hearmap" >"$work/program.out" 2>"$work/program.err") &
  program_pid=$!
  id=$(find_window "$caption_pattern" 20)
  wait_for_height "$id" $((bar_height + 480)) 5 || fail "help-less run: no bar"
  press "$id" $help_x $bar_y
  sleep 0.4
  release
  expect_notice "no help text" no-help
  grep -q "hearmap: Hearmap could not find its help text \"Hearmap Help.txt\". It looked in $work/run " "$work/program.err" ||
    fail "no line about the missing help text: '$(cat "$work/program.err")'"
  expect_opened "Help without a help text"
  end_program "$id" "help-less run"
fi

finish

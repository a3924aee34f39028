#!/usr/bin/env bash
# "Hearmap with WSJT-X feed" under wine and a private Xvfb with openbox, from a silent install:
#   - the installer's Start-menu entries "Hearmap with WSJT-X feed" (hearmap-with-feed.exe) and
#     "Edit feed options" (feed-options.txt, the commented sample);
#   - the entry opened as the Start menu opens it (the shell starts the link) starts the feed hidden
#     with the options of feed-options.txt (a log path with blanks among them, --alert) and
#     Hearmap, whose chart shows a decode sent as a WSJT-X datagram; no console window shows;
#   - that decode is of a watched call: the feed's icon comes into the notification area (wine's
#     "Wine System Tray") with its balloon (the screenshot is kept to be looked at), the tone is
#     recorded from a private PulseAudio's null sink through wine's driver, and the icon goes when
#     the launcher ends the feed (it asks the feed to stop before it closes the job);
#   - feed-messages.txt appended to, a line marking each start, the log named by its full path;
#   - a second start while one runs: a message box says so, and the first Hearmap, its feed and its
#     messages stay as they are;
#   - the feed killed while Hearmap runs: a message box tells, and Hearmap runs on;
#   - Hearmap ended with its close box, and once killed (taskkill /f on hearmap.exe): the launcher
#     ends and its feed with it, while a feed started by hand on another port runs on; the launcher
#     itself killed: its feed ends too (the job), Hearmap runs on;
#   - the port taken by that other feed: a message box gives the feed's own reason, and after OK
#     Hearmap starts without a feed; feed-messages.txt grown past its bound is moved aside first.
#
#   tests/windows/launcher_test.sh 64|32 WIN_BUILD_DIR LINUX_BUILD_DIR SOURCE_DIR
#
# It uses the build's wine prefix, with its 32-bit half for the installer (run-wine-tests.sh sees
# to both), and leaves it as it found it: whatever the test installs goes again.
set -uo pipefail
bits=$1
win_build=$(cd "$2" && pwd)
source "$4/tests/e2e/lib.sh" "$3" "$4"
source "$source_dir/tests/windows/wine-env.sh"
wine_env "$bits"
source "$source_dir/tests/windows/wine-lib.sh"
source "$source_dir/tests/e2e/alert-servers.sh"
label="win$bits launcher"
version=$(sed -n 's/^project(hearmap VERSION \([0-9.]*\) .*/\1/p' "$source_dir/CMakeLists.txt")
setup=$win_build/hearmap-$version-win$bits-setup.exe
release=$win_build/release/hearmap-$version-win$bits
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Hearmap'
hand_feed_pid=""

trap 'end_wine_session; cleanup' EXIT

cmake --build "$win_build" --target installer >"$work/installer.log" 2>&1 ||
  { fail "$label: the installer cannot be made: $(tail -n 20 "$work/installer.log")"; finish; }

udp_closed() { ! udp_listening "$1"; }
# Wine's own notification area (there is no other on this display) shows: it shows while an icon is in it.
tray_shown() {
  local tray
  for tray in $(windows_named '^Wine System Tray$'); do
    xwininfo -id "$tray" 2>/dev/null | grep -q "Map State: IsViewable" && return 0
  done
  return 1
}
send_decode() { python3 "$source_dir/tools/feed_load.py" udp "$1" 1000 0.001 >/dev/null; }  # one: CQ W0Z FN42

wine_session 1280x1024
start_window_manager

find_install_folders
remove_installation() {
  rm -rf "$target" "$menu"
  "$wine_loader" reg delete "$uninstall_key" /f >/dev/null 2>&1
}
remove_installation
stop_hand_feed() { [ -n "$hand_feed_pid" ] && kill -INT "$hand_feed_pid" 2>/dev/null; hand_feed_pid=""; }
trap 'stop_hand_feed; remove_installation; end_wine_session; stop_alert_servers; cleanup' EXIT

# The alerts' tone goes to the null sink of a PulseAudio of the test's own (PULSE_SERVER, which
# wine's programs started from here inherit), recorded from the start.
start_pulse
start_recording

# --- the install and its Start-menu entries --------------------------------------------------------
"$wine_loader" "$setup" /S >"$work/setup.out" 2>&1 || fail "$label: the silent install failed"
for file in hearmap-with-feed.exe hearmap-feed.exe hearmap.exe feed-options.txt; do
  [ -f "$target/$file" ] || fail "$label: no $file in LOCALAPPDATA\\Programs\\Hearmap"
done
cmp -s "$release/feed-options.txt" "$target/feed-options.txt" || fail "$label: the installed feed-options.txt is not the sample"
windows_target=$("$wine_loader" winepath -w "$target" 2>/dev/null | tr -d '\r')
launcher_link="$menu/Hearmap with WSJT-X feed.lnk"
while IFS='|' read -r link file; do
  got=$(link_target "$menu/$link")
  [ "${got,,}" = "${windows_target,,}\\${file,,}" ] || fail "$label: the Start-menu entry $link points at '$got'"
done <<ENTRIES
Hearmap with WSJT-X feed.lnk|hearmap-with-feed.exe
Edit feed options.lnk|feed-options.txt
ENTRIES
# The sample's options are those the feed takes by default.
(cd "$target" && "$wine_loader" hearmap-feed.exe --help >/dev/null 2>&1) || fail "$label: the installed feed does not start"

# --- a feed started by hand, on a port of its own: it must outlive every launcher ------------------
mkdir -p "$work/hand"
hand_port=$(free_udp_port)
(cd "$target" && exec "$wine_loader" "$target/hearmap-feed.exe" --udp "127.0.0.1:$hand_port" --no-rotate \
   --log "$(win_path "$work/hand/heard.log")" >"$work/hand.out" 2>"$work/hand.err") &
hand_feed_pid=$!
wait_for 60 udp_listening "$hand_port" || fail "$label: the feed started by hand does not listen: $(head -c 300 "$work/hand.err")"

# --- the user's settings and options: the log's name has a blank -----------------------------------
printf 'heard log.txt\r\nY\r\nG4HMP\r\nW0Z\r\n\r\n\r\n\r\n\r\n\r\n' >"$target/Hearmap.SET"
port=$(free_udp_port)
write_options() {  # port
  printf '# the test'"'"'s options\r\n--udp 127.0.0.1:%s   # the decoder\r\n--log %s\\heard log.txt\r\n--no-rotate\r\n--alert\r\n' \
    "$1" "$windows_target" >"$target/feed-options.txt"
}
write_options "$port"
printf 'what an earlier start said\r\n' >"$target/feed-messages.txt"

# The Start menu opens the link through the shell, which starts its target in the link's folder;
# "start /wait" returns when that program (the launcher) ends.
launcher_pid=""
open_entry() {
  (cd "$work" && exec "$wine_loader" start /wait /unix "$launcher_link" >"$work/launcher.out" 2>&1) &
  launcher_pid=$!
  program_pid=$launcher_pid
}
# The launcher's own process (wine names it by its Windows path), apart from "start /wait".
launcher_running() { pgrep -f 'Programs.Hearmap.hearmap-with-feed\.exe' >/dev/null; }
expect_launcher_ends() {  # what
  wait_exit 20
  [ "$exit_status" != running ] || { fail "$label: $1: the launcher runs on"; kill -9 "$launcher_pid" 2>/dev/null; }
  wait_for 10 eval '! launcher_running' ||
    fail "$label: $1: hearmap-with-feed.exe runs on (windows: $(window_names))"
  program_pid=""
}
expect_feed_ends() {  # what
  wait_for 15 udp_closed "$port" || fail "$label: $1: the launcher's feed runs on"
  kill -0 "$hand_feed_pid" 2>/dev/null && udp_listening "$hand_port" ||
    fail "$label: $1: the feed started by hand has ended"
}

# --- a decode charted; the close box ends Hearmap, the launcher and its feed ------------------------
open_entry
window=$(find_window "$caption_pattern" 60)
[ -n "$window" ] || fail "$label: the entry started no Hearmap window: $(head -c 300 "$work/launcher.out")"
wait_for 30 udp_listening "$port" || fail "$label: the entry started no feed on $port: $(cat "$target/feed-messages.txt" 2>/dev/null)"
[ -n "$(windows_named 'hearmap-feed|wineconsole|cmd\.exe')" ] && fail "$label: a console window shows"
mark=$(recorded)
send_decode "$port"
wait_for 20 eval '[ "$(records "$target/heard log.txt")" -ge 1 ]' || fail "$label: the feed wrote no record into 'heard log.txt'"
# W0Z is a watched call of the Hearmap.SET above: the alert's balloon and its tone.
wait_for 20 audible_since "$mark" || fail "$label: no alert tone on the null sink (max amplitude $(loudness_since "$mark"))"
if wait_for 20 tray_shown; then
  # Out of the way of Hearmap's window, whose picture is compared below; the balloon follows it.
  for tray in $(windows_named '^Wine System Tray$'); do xdotool windowmove "$tray" 700 600 2>/dev/null; done
  sleep 3  # wine shows the balloon a moment after the icon
  timeout 10 import -window root "$work/balloon.png" 2>/dev/null && keep_shot "$work/balloon.png" "$label-alert-balloon.png"
else
  fail "$label: the feed's icon is not in the notification area (windows: $(window_names))"
fi
grep -q "not shown\|not played" "$target/feed-messages.txt" && fail "$label: the feed says: $(cat "$target/feed-messages.txt")"
head -n 1 "$target/feed-messages.txt" | grep -q "^what an earlier start said" &&
  sed -n 2p "$target/feed-messages.txt" | grep -q "^---- .* UTC: Hearmap with the feed starts hearmap-feed.exe --udp 127.0.0.1:$port --log " &&
  grep -qF "hearmap-feed: appending to $windows_target\\heard log.txt the decodes of UDP" "$target/feed-messages.txt" ||
  fail "$label: feed-messages.txt holds '$(head -c 600 "$target/feed-messages.txt")'"
if [ -n "$window" ]; then
  if wait_for_windows_picture "$window" 30 "$target"; then
    keep_shot "$shot" "$label-decode-charted.png"
  else
    fail "$label: Hearmap's chart is not hearmap-render.exe's picture of the log with the decode"
    keep_shot "$shot" "$label-decode-differs.png"
  fi
fi

# --- started again while it runs: a box says so; the first one and its messages stay ---------------
first_launcher=$launcher_pid
cp "$target/feed-messages.txt" "$work/messages-before"
open_entry
box=$(find_window '^Hearmap$' 60)
if [ -z "$box" ]; then
  fail "$label: no message box when started twice"
else
  sleep 0.5
  screenshot "$box" "$work/box.png" && keep_shot "$work/box.png" "$label-already-running.png"
  answer_dialog "$box" Return
fi
program_pid=$launcher_pid  # the second launcher ("start /wait" of it)
wait_exit 20
[ "$exit_status" != running ] || { fail "$label: the second start runs on"; kill -9 "$launcher_pid" 2>/dev/null; }
[ "$(windows_named "$caption_pattern" | wc -l)" = 1 ] || fail "$label: the second start opened another Hearmap"
udp_listening "$port" || fail "$label: the second start ended the first one's feed"
cmp -s "$target/feed-messages.txt" "$work/messages-before" ||
  fail "$label: the second start changed feed-messages.txt: $(tail -c 300 "$target/feed-messages.txt")"
launcher_pid=$first_launcher
program_pid=$launcher_pid

[ -n "$window" ] && /usr/bin/python3 "$source_dir/tests/e2e/wm_ask.py" close "$window"
expect_launcher_ends "the close box"
expect_feed_ends "the close box"
[ "$(grep -c "^---- .* UTC: Hearmap with the feed starts " "$target/feed-messages.txt")" = 1 ] ||
  fail "$label: feed-messages.txt marks other than one start: $(head -c 600 "$target/feed-messages.txt")"
# The launcher asks its feed to stop before it closes the job, so the icon leaves with the feed.
wait_for 15 eval '! tray_shown' || fail "$label: the feed's icon stays in the notification area"

# --- the feed killed while Hearmap runs: a box tells, Hearmap runs on --------------------------------
open_entry
window=$(find_window "$caption_pattern" 60)
[ -n "$window" ] || fail "$label: the entry started no Hearmap window for the feed to be killed under"
wait_for 30 udp_listening "$port" || fail "$label: the entry started no feed on $port to be killed"
feed_process=$(pgrep -f "hearmap-feed\.exe --udp 127\.0\.0\.1:$port ")
if [ -z "$feed_process" ]; then
  fail "$label: the launcher's feed is not found among the processes"
else
  kill -KILL $feed_process
  box=$(find_window '^Hearmap$' 30)
  if [ -z "$box" ]; then
    fail "$label: no message box when the feed was killed"
  else
    sleep 0.5
    screenshot "$box" "$work/box.png" && keep_shot "$work/box.png" "$label-feed-ended.png"
    [ -n "$window" ] && ! xdotool getwindowname "$window" >/dev/null 2>&1 && fail "$label: Hearmap ended with its feed"
    answer_dialog "$box" Return
  fi
  sleep 0.5
  launcher_running || fail "$label: the launcher ended with its feed"
fi
[ -n "$window" ] && /usr/bin/python3 "$source_dir/tests/e2e/wm_ask.py" close "$window"
expect_launcher_ends "the close box after the feed was killed"

# --- Hearmap killed from the outside -----------------------------------------------------------------
open_entry
window=$(find_window "$caption_pattern" 60)
[ -n "$window" ] || fail "$label: the entry started no Hearmap window the second time"
wait_for 30 udp_listening "$port" || fail "$label: the entry started no feed on $port the second time"
"$wine_loader" taskkill /f /im hearmap.exe >"$work/taskkill.out" 2>&1 || fail "$label: taskkill: $(cat "$work/taskkill.out")"
expect_launcher_ends "hearmap.exe killed"
expect_feed_ends "hearmap.exe killed"

# --- the launcher itself ended: the system ends its feed with its job; Hearmap runs on ---------------
open_entry
window=$(find_window "$caption_pattern" 60)
[ -n "$window" ] || fail "$label: the entry started no Hearmap window the third time"
wait_for 30 udp_listening "$port" || fail "$label: the entry started no feed on $port the third time"
"$wine_loader" taskkill /f /im hearmap-with-feed.exe >"$work/taskkill.out" 2>&1 || fail "$label: taskkill: $(cat "$work/taskkill.out")"
expect_launcher_ends "the launcher killed"
expect_feed_ends "the launcher killed"
if [ -n "$window" ]; then
  xdotool getwindowname "$window" >/dev/null 2>&1 || fail "$label: Hearmap ended with the launcher"
  /usr/bin/python3 "$source_dir/tests/e2e/wm_ask.py" close "$window"
  wait_for 20 eval '! xdotool getwindowname "$window" >/dev/null 2>&1' || fail "$label: Hearmap does not close"
fi

# --- the port taken: the feed's reason in a message box, then Hearmap alone --------------------------
write_options "$hand_port"
head -c 1100000 /dev/zero | tr '\0' 'x' >"$target/feed-messages.txt"
open_entry
box=$(find_window '^Hearmap$' 60)
if [ -z "$box" ]; then
  fail "$label: no message box when the port is taken"
else
  # The box's words are drawn by wine alone (its message box offers no copy of them): the
  # screenshot is kept to be looked at; the feed's own line, which the box shows, is checked here.
  sleep 0.5  # the box drawn in full for the screenshot
  screenshot "$box" "$work/box.png" && keep_shot "$work/box.png" "$label-port-taken.png"
  grep -q "^hearmap-feed: UDP port $hand_port .* is in use by another program" "$target/feed-messages.txt" ||
    fail "$label: the feed's messages do not say the port is taken: $(head -c 300 "$target/feed-messages.txt")"
  [ "$(wc -c <"$target/feed-messages-old.txt")" = 1100000 ] && head -n 1 "$target/feed-messages.txt" | grep -q "^---- " ||
    fail "$label: feed-messages.txt past its bound was not moved aside"
  [ -z "$(windows_named "$caption_pattern")" ] || fail "$label: Hearmap started before the box was answered"
  answer_dialog "$box" Return
fi
window=$(find_window "$caption_pattern" 60)
if [ -z "$window" ]; then
  fail "$label: Hearmap did not start after the box (windows: $(window_names))"
else
  wait_for_windows_picture "$window" 30 "$target" || fail "$label: Hearmap without a feed does not chart its log"
  /usr/bin/python3 "$source_dir/tests/e2e/wm_ask.py" close "$window"
fi
expect_launcher_ends "the port taken"
kill -0 "$hand_feed_pid" 2>/dev/null && udp_listening "$hand_port" || fail "$label: the feed started by hand has ended"
[ "$(records "$work/hand/heard.log")" = 0 ] || fail "$label: the hand feed's log got records"
stop_hand_feed

# --- the uninstall keeps the options, removes the entries ------------------------------------------
"$wine_loader" "$target/Uninstall.exe" /S >"$work/uninstall.out" 2>&1 || fail "$label: the silent uninstall failed to start"
wait_for 60 eval '[ ! -e "$target/Uninstall.exe" ] && [ ! -e "$launcher_link" ]' ||
  fail "$label: the uninstall left Uninstall.exe or the entry"
[ -f "$target/feed-options.txt" ] || fail "$label: the uninstall removed the user's feed-options.txt"
[ ! -e "$target/hearmap-with-feed.exe" ] && [ ! -e "$target/feed-messages.txt" ] && [ ! -e "$target/feed-messages-old.txt" ] ||
  fail "$label: the uninstall left hearmap-with-feed.exe or the feed's messages"

finish

#!/usr/bin/env bash
# The desktop entry's launcher, data/hearmap-desktop, in an installation of its own under a private
# Xvfb of 1024 x 768, with stand-ins for hearmap and xdg-open that record what they are asked:
#   - the first start makes the settings file from the sample, its first line naming the heard
#     log in the XDG data folder, and feed.conf from its commented sample; opens the settings and
#     the help text; says in a box what to fill in (the first line left as it is) and does not
#     start Hearmap; without xdg-open, or with one that opens nothing, the box says so;
#   - a later start runs Hearmap in the settings directory, after a box that says the log is not
#     there yet while it is not; `--help` prints the usage and does nothing else;
#   - with --with-feed the real hearmap-feed runs beside Hearmap with the options of feed.conf,
#     takes a decode (a datagram; a line of JTDX's month file, named with --follow jtdx), names
#     its log by its full path in feed.log, and ends when Hearmap ends, also when Hearmap is killed;
#     a second start while one runs says so and leaves the first (and feed.log) alone; the feed
#     killed under a running Hearmap is told with its last message, and Hearmap runs on;
#   - a feed that cannot start (a wrong option; its port taken, under zenity) is explained in a
#     box and Hearmap starts alone; feed.log grows by a start a time and is moved aside past its
#     bound;
#   - every box's lines are at most 70 columns, and each box shown fits the screen whole.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" "$1" "$2"
start_x

prefix="$work/prefix"
mkdir -p "$prefix/bin" "$prefix/share/hearmap" "$work/tools" "$work/boxes"
cp "$source_dir/data/hearmap-desktop" "$build/hearmap-feed" "$prefix/bin/"
cp "$source_dir/data/Hearmap.SET" "$source_dir/data/Hearmap Help.txt" "$source_dir/data/feed.conf" "$prefix/share/hearmap/"
started="$work/started"
opened="$work/opened"
# Hearmap's stand-in records where and how it was started; while $work/hold exists it runs on
# until $work/end appears, and then ends with status 3.
cat >"$prefix/bin/hearmap" <<STUB
#!/bin/sh
printf '%s %s\n' "\$PWD" "\$*" >>"$started"
[ -f "$work/hold" ] || exit 0
while [ ! -f "$work/end" ]; do sleep 0.05; done
exit 3
STUB
cat >"$work/tools/xdg-open" <<STUB
#!/bin/sh
printf '%s\n' "\$1" >>"$opened"
STUB
# An xdg-open that finds no application for text files, as on a system without a text editor.
mkdir -p "$work/no-editor"
printf '#!/bin/sh\nexit 4\n' >"$work/no-editor/xdg-open"
chmod +x "$prefix/bin/hearmap" "$work/tools/xdg-open" "$work/no-editor/xdg-open"
# A PATH of just the tools the launcher uses. The message box is xmessage's (Debian's x11-utils,
# as on most desktops; zenity is kept out of reach but for one case); each box's text is kept.
mkdir -p "$work/xbin" "$work/zbin"
for tool in dirname mkdir ls sort grep cp cat sed head tail wc date sleep mv flock; do
  ln -s "$(command -v "$tool")" "$work/xbin/$tool"
done
for box in xmessage zenity; do
  cat >"$work/$([ $box = xmessage ] && echo xbin || echo zbin)/$box" <<STUB
#!/bin/sh
for text; do :; done
case \$text in --text=*) text=\${text#--text=} ;; esac
printf '%s\n' "\$text" >"$work/boxes/\$(ls "$work/boxes" | wc -l).txt"
exec $(command -v $box) "\$@"
STUB
  chmod +x "$work/"*"/$box"
done
base_path="$work/xbin"
config="$work/config"
export XDG_CONFIG_HOME="$config" HOME="$work/home"
unset XDG_DATA_HOME XDG_STATE_HOME
mkdir -p "$HOME"
data_folder="$HOME/.local/share/hearmap"
feed_log="$HOME/.local/state/hearmap/feed.log"

launch() {  # PATH [ARGUMENT...]: starts the launcher as the desktop does, by default with -x
  local path=$1; shift
  [ $# -gt 0 ] || set -- -x
  (exec env PATH="$path" "$prefix/bin/hearmap-desktop" "$@" >"$work/launcher.out" 2>"$work/launcher.err") &
  launcher_pid=$!
}
last_box() { cat "$work/boxes/$(($(ls "$work/boxes" | wc -l) - 1)).txt"; }
# Whether the last box says this, its lines joined and its blanks squeezed.
box_says() { last_box | tr -s ' \n' ' ' | grep -qF -- "$1"; }
# The box on the screen: it fits the 1024 x 768 screen whole (its button with it); its screenshot
# is kept to be looked at.
look_at_box() {  # window id, what, name of the kept screenshot
  local info x y w h
  info=$(xwininfo -id "$1")
  x=$(awk '/Absolute upper-left X/ { print $4 }' <<<"$info")
  y=$(awk '/Absolute upper-left Y/ { print $4 }' <<<"$info")
  w=$(awk '/^ *Width:/ { print $2 }' <<<"$info")
  h=$(awk '/^ *Height:/ { print $2 }' <<<"$info")
  [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le 1024 ] && [ $((y + h)) -le 768 ] ||
    fail "$2: the box (${w}x$h at $x,$y) does not fit the 1024 x 768 screen"
  sleep 0.3  # drawn in full for the screenshot
  screenshot "$1" "$work/box.png" && keep_shot "$work/box.png" "launcher-$3.png"
  cp "$work/box.png" "$work/box-$3.png"
}
# The message box: found by its title, looked at, answered with its button (Enter).
answer_box() {  # what, name of the kept screenshot
  local box
  box=$(find_window '^Hearmap$' 20)
  [ -n "$box" ] || { fail "$1: no message box"; return 1; }
  look_at_box "$box" "$1" "$2"
  timeout 5 xdotool windowfocus --sync "$box" key Return 2>/dev/null  # the box may go before the release
  wait_for 10 eval '[ -z "$(windows_named "^Hearmap\$")" ]' || fail "$1: the box stays after Enter"
}
# A start that shows a box and then ends: with this status, after the box is answered.
answer_box_and_end() {  # what, name of the kept screenshot, status
  answer_box "$1" "$2"
  program_pid=$launcher_pid
  wait_exit 15
  [ "$exit_status" = "$3" ] || fail "$1: the launcher's status after OK: $exit_status, not $3"
}
wait_until() {  # seconds, command...
  local deadline=$(($(date +%s%N) + $1 * 1000000000)); shift
  until "$@"; do [ "$(date +%s%N)" -gt $deadline ] && return 1; sleep 0.05; done
}
child_named() { ps -o pid=,comm= --ppid "$launcher_pid" | awk -v name="$1" '$2 == name { print $1 }'; }

# --help prints the usage and makes nothing.
env PATH="$base_path" "$prefix/bin/hearmap-desktop" --help >"$work/help.out" 2>&1
help_status=$?
[ $help_status = 0 ] || fail "--help: status $help_status"
head -n 1 "$work/help.out" | grep -q "^Usage: hearmap-desktop \[--with-feed\]" || fail "--help prints '$(head -c 300 "$work/help.out")'"
[ -e "$config" ] && fail "--help made $config"
[ -s "$started" ] 2>/dev/null && fail "--help started Hearmap"

# A settings folder that cannot be made (a file stands where a folder of its path would be): a box
# says so; its path, longer than a line of the box, is cut into lines.
touch "$work/a-file"
long_config="$work/a-file/$(printf 'a-folder-name-longer-than-a-line-of-the-box-%.0s' 1 2)"
(exec env PATH="$base_path" XDG_CONFIG_HOME="$long_config" "$prefix/bin/hearmap-desktop" >"$work/launcher.out" 2>"$work/launcher.err") &
launcher_pid=$!
answer_box_and_end "a settings folder that cannot be made" no-folder 1
box_says "Hearmap could not make its folder" || fail "the box of the folder that cannot be made says: $(last_box)"
[ "$(last_box | tr -d '\n ')" = "$(printf 'Hearmap could not make its folder\n%s/hearmap\nCheck that you may write in %s.' "$long_config" "$long_config" | tr -d '\n ')" ] ||
  fail "the box's long path is not whole: $(last_box)"

# The first start: the settings name the log in the data folder, the rest is the sample's.
: >"$started"
: >"$opened"
launch "$work/tools:$base_path"
answer_box_and_end "first start" first-start 0
cmp -s "$config/hearmap/Hearmap.SET" <(printf '%s\n' "$data_folder/heard.log"; sed 1d "$source_dir/data/Hearmap.SET") ||
  fail "the settings file made is '$(tr '\n' '|' <"$config/hearmap/Hearmap.SET")'"
[ -d "$data_folder" ] || fail "the first start made no $data_folder"
cmp -s "$config/hearmap/feed.conf" "$source_dir/data/feed.conf" || fail "the first start made no feed.conf from the sample"
sort "$opened" >"$work/opened.sorted"
cmp -s "$work/opened.sorted" <(printf '%s\n' "$config/hearmap/Hearmap.SET" "$prefix/share/hearmap/Hearmap Help.txt" | sort) ||
  fail "the first start opened '$(tr '\n' '|' <"$opened")'"
[ -s "$started" ] && fail "the first start started Hearmap: $(cat "$started")"
last_box >"$work/first-start.txt"
grep -q "^and opened it in your text editor, with the help beside it.$" "$work/first-start.txt" &&
  grep -q "^Leave its first line as it is" "$work/first-start.txt" && grep -qx "  $data_folder/heard.log" "$work/first-start.txt" &&
  grep -qx "  $config/hearmap/feed.conf" "$work/first-start.txt" || fail "the first start's box says: $(cat "$work/first-start.txt")"

# A later start, the settings file named in another case, the log not there yet: a box says so
# and how to get it, then Hearmap runs there with the arguments.
mv "$config/hearmap/Hearmap.SET" "$config/hearmap/hearmap.set"
: >"$opened"
launch "$work/tools:$base_path"
answer_box "a later start without a log" no-log-yet
program_pid=$launcher_pid
wait_exit 15
[ "$exit_status" = 0 ] || fail "a later start: status $exit_status"
[ "$(cat "$started")" = "$config/hearmap -x" ] || fail "a later start started '$(cat "$started")'"
last_box | grep -qx "  $data_folder/heard.log" && box_says 'start "Hearmap with WSJT-X feed" instead' ||
  fail "the box of the missing log says: $(last_box)"
[ -s "$opened" ] && fail "a later start opened '$(cat "$opened")'"
# With the log there, Hearmap starts at once.
touch "$data_folder/heard.log"
boxes=$(ls "$work/boxes" | wc -l)
: >"$started"
launch "$work/tools:$base_path"
program_pid=$launcher_pid
wait_exit 15
[ "$exit_status" = 0 ] && [ "$(cat "$started")" = "$config/hearmap -x" ] || fail "a start with its log: status $exit_status, '$(cat "$started")'"
[ "$(ls "$work/boxes" | wc -l)" = "$boxes" ] || fail "a start with its log showed a box: $(last_box)"

# The first start without xdg-open: the box says where the files are.
rm -rf "$config"
: >"$started"
launch "$base_path"
answer_box_and_end "first start without xdg-open" no-xdg-open 0
[ -f "$config/hearmap/Hearmap.SET" ] || fail "without xdg-open no settings file was made"
[ -s "$started" ] && fail "the first start without xdg-open started Hearmap"
box_says "xdg-open, which would have opened it, is not installed" || fail "the box without xdg-open says: $(last_box)"
# The first start where nothing opens the file (no text editor): the box says what xdg-open said.
rm -rf "$config"
launch "$work/no-editor:$base_path"
answer_box_and_end "first start without an editor" no-editor 0
box_says "but xdg-open could not open it (status 4: no application opened it)" ||
  fail "the box without an editor says: $(last_box)"
box_says "opened it in your text editor" && fail "the box without an editor says it opened the file"

# With the feed. The settings name heard.log; feed.conf gives a port of the test's own and, with
# a comment and a value with a blank in it, a log of its own in the home folder.
mkdir -p "$HOME/my logs"
printf 'heard.log\r\nY\r\nG4HMP\r\nK1ABC\r\n\r\n\r\n\r\n\r\n\r\n' >"$config/hearmap/Hearmap.SET"
port=$(free_udp_port)
printf '# the port WSJT-X sends to\n--udp 127.0.0.1:%s\n  --log ~/my logs/heard.log   # beside the others\n' "$port" >"$config/hearmap/feed.conf"
mkdir -p "${feed_log%/*}"
printf 'what an earlier start said\n' >"$feed_log"
: >"$started"
touch "$work/hold"
rm -f "$work/end"
launch "$work/tools:$base_path" --with-feed -x
wait_until 15 test -s "$started" || fail "with the feed: Hearmap was not started"
[ "$(cat "$started")" = "$config/hearmap -x" ] || fail "with the feed: Hearmap was started as '$(cat "$started")'"
first_launcher=$launcher_pid
feed_pid=$(child_named hearmap-feed)
if [ -z "$feed_pid" ]; then
  fail "with the feed: no hearmap-feed runs beside Hearmap: $(cat "$feed_log" "$work/launcher.err" 2>/dev/null)"
else
  [ "$(readlink "/proc/$feed_pid/cwd")" = "$config/hearmap" ] || fail "the feed runs in $(readlink "/proc/$feed_pid/cwd")"
  # feed.log: what was there, a line for this start, the feed's words naming the log's full path.
  head -n 1 "$feed_log" | grep -qx "what an earlier start said" &&
    sed -n 2p "$feed_log" | grep -q "^---- .*: Hearmap with the feed starts hearmap-feed --udp 127.0.0.1:$port --log " &&
    grep -q "^hearmap-feed: appending to $HOME/my logs/heard.log the decodes of UDP 127.0.0.1:$port" "$feed_log" ||
    fail "the feed's messages: $(cat "$feed_log")"
  python3 "$source_dir/tools/feed_load.py" udp "$port" 1000 0.001 >/dev/null
  wait_until 10 grep -q "^W0Z,CQ W0Z FN42,00:00:00," "$HOME/my logs/heard.log" ||
    fail "the feed wrote no record of the decode: $(cat "$HOME/my logs/heard.log" 2>/dev/null)"

  # Started again while it runs (an impatient double click): a box says so, and the first Hearmap,
  # its feed and feed.log stay as they are.
  cp "$feed_log" "$work/feed-log-before"
  launch "$work/tools:$base_path" --with-feed -x
  answer_box_and_end "a second start with the feed" already-running 1
  last_box | head -n 1 | grep -qx "Hearmap with the feed is already running." || fail "the second start says: $(last_box)"
  [ "$(cat "$started")" = "$config/hearmap -x" ] || fail "the second start started Hearmap: $(cat "$started")"
  kill -0 "$feed_pid" 2>/dev/null && udp_listening "$port" || fail "the second start ended the first one's feed"
  cmp -s "$feed_log" "$work/feed-log-before" || fail "the second start changed feed.log: $(cat "$feed_log")"

  # The feed killed while Hearmap runs: a box tells, with its last message; Hearmap runs on.
  launcher_pid=$first_launcher
  kill -KILL "$feed_pid"
  box=$(find_window '^Hearmap$' 20)
  if [ -z "$box" ]; then
    fail "the feed killed: no message box"
  else
    look_at_box "$box" "the feed killed" feed-ended
    box_says "Hearmap's feed of the decodes has ended (signal KILL). Its last message was hearmap-feed: appending to $HOME/my logs/heard.log" &&
      box_says "Hearmap runs on" || fail "the box of the killed feed says: $(last_box)"
    kill -0 "$first_launcher" 2>/dev/null && [ ! -f "$work/end" ] || fail "Hearmap did not run on after the feed was killed"
    timeout 5 xdotool windowfocus --sync "$box" key Return 2>/dev/null
  fi
  sleep 0.5
  kill -0 "$first_launcher" 2>/dev/null || fail "the launcher ended with the feed"
fi
touch "$work/end"
program_pid=$first_launcher
wait_exit 10
[ "$exit_status" = 3 ] || fail "with the feed: the launcher's status is $exit_status, Hearmap's was 3"
[ -n "$feed_pid" ] && kill -0 "$feed_pid" 2>/dev/null && fail "the feed runs on after Hearmap ended"

# JTDX's month files by the decoder's name in feed.conf, and Hearmap killed (SIGKILL, as by a
# crash or the out-of-memory killer): the feed ends with it all the same. The month file is named
# for this month as the feed's clock reads it; at the turn of a month during the test the feed
# starts with the month before's, which is there.
jtdx_folder="$HOME/.local/share/JTDX"
mkdir -p "$jtdx_folder"
month_file="$jtdx_folder/$(date -u +%Y%m)_ALL.TXT"
printf '%s  14.074 MHz  FT8 JTDX v2.2.159000000\n' "$(date -u +%Y%m%d_%H%M%S)" >"$month_file"
printf -- '--follow jtdx   # JTDX in its usual folder\n--log ~/my logs/jtdx.log\n' >"$config/hearmap/feed.conf"
: >"$started"
rm -f "$work/end"
launch "$work/tools:$base_path" --with-feed -x
wait_until 15 test -s "$started" || fail "with JTDX's feed: Hearmap was not started"
feed_pid=$(child_named hearmap-feed)
hearmap_pid=$(child_named hearmap)
if [ -z "$feed_pid" ] || [ -z "$hearmap_pid" ]; then
  fail "with JTDX's feed: the feed ($feed_pid) and Hearmap ($hearmap_pid) do not both run: $(cat "$feed_log" "$work/launcher.err" 2>/dev/null)"
else
  grep -q "^hearmap-feed: appending to .* the decodes of the month files of $jtdx_folder" "$feed_log" ||
    fail "the feed of JTDX's files says: $(cat "$feed_log")"
  printf '%s  -9  0.0 1500 ~ CQ K1ABC FN42\n' "$(date -u +%Y%m%d_%H%M%S)" >>"$month_file"
  wait_until 10 grep -q "^K1ABC,CQ K1ABC FN42,[0-9:]*,1500,-9,FT8" "$HOME/my logs/jtdx.log" ||
    fail "the feed wrote no record of JTDX's decode: $(cat "$HOME/my logs/jtdx.log" 2>/dev/null)"
  kill -KILL "$hearmap_pid"
  program_pid=$launcher_pid
  wait_exit 10
  [ "$exit_status" = 137 ] || fail "Hearmap killed: the launcher's status is $exit_status, not 128 + 9"
  wait_until 10 sh -c "! kill -0 $feed_pid 2>/dev/null" || fail "the feed runs on after Hearmap was killed"
fi
[ "$(grep -c '^---- .*: Hearmap with the feed starts ' "$feed_log")" = 2 ] ||
  fail "feed.log does not mark the two starts with the feed: $(cat "$feed_log")"

# A feed that cannot start (an option it does not know): a box gives its reason, without the
# usage that follows it, then Hearmap starts. feed.log, grown past its bound, is moved aside first.
printf -- '--udp 127.0.0.1:%s\n--frobnicate\n' "$port" >"$config/hearmap/feed.conf"
head -c 1100000 /dev/zero | tr '\0' 'x' >"$feed_log"
: >"$started"
rm -f "$work/end"
launch "$work/tools:$base_path" --with-feed -x
if answer_box "a feed that cannot start" feed-failed; then
  last_box >"$work/feed-failed.txt"
  grep -qx "hearmap-feed: unknown option '--frobnicate'" "$work/feed-failed.txt" || fail "the box of the failed feed says: $(cat "$work/feed-failed.txt")"
  grep -q "Usage" "$work/feed-failed.txt" && fail "the box of the failed feed shows the usage"
fi
wait_until 10 test -s "$started" || fail "a feed that cannot start: Hearmap was not started after the box"
touch "$work/end"
program_pid=$launcher_pid
wait_exit 10
[ "$exit_status" = 3 ] || fail "a feed that cannot start: the launcher's status is $exit_status"
[ "$(wc -c <"$feed_log.1")" = 1100000 ] && [ "$(wc -c <"$feed_log")" -lt 2000 ] && head -n 1 "$feed_log" | grep -q "^---- " ||
  fail "feed.log past its bound: $(wc -c <"$feed_log") bytes, feed.log.1 $(wc -c <"$feed_log.1" 2>/dev/null)"

# The port taken (by a feed started by hand), under zenity: the box gives the feed's reason with
# the multicast remedy, whole and on the screen, and Hearmap starts after it.
printf -- '--udp 127.0.0.1:%s\n' "$port" >"$config/hearmap/feed.conf"
"$build/hearmap-feed" --udp "127.0.0.1:$port" --log "$work/hand.log" 2>"$work/hand.err" &
hand_feed=$!
wait_for 10 udp_listening "$port" || fail "the feed started by hand does not listen"
: >"$started"
rm -f "$work/end"
launch "$work/zbin:$work/tools:$base_path" --with-feed -x
if answer_box "the port taken, under zenity" port-taken-zenity; then
  box_says "is in use by another program; " && box_says "239.255.0.1" || fail "the box of the port taken says: $(last_box)"
fi
wait_until 10 test -s "$started" || fail "the port taken: Hearmap was not started after the box"
touch "$work/end"
program_pid=$launcher_pid
wait_exit 10
kill "$hand_feed" 2>/dev/null
wait "$hand_feed" 2>/dev/null
rm -f "$work/hold"

# Every box's text: lines of at most 70 columns, few enough to fit the screen.
for text in "$work/boxes/"*.txt; do
  long=$(awk 'length($0) > 70' "$text")
  [ -z "$long" ] || fail "a box has lines over 70 columns: $long"
  [ "$(wc -l <"$text")" -le 30 ] || fail "a box has $(wc -l <"$text") lines: $(cat "$text")"
done
[ "$(ls "$work/boxes" | wc -l)" -ge 9 ] || fail "only $(ls "$work/boxes" | wc -l) boxes were shown"

finish

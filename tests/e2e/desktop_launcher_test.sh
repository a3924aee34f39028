#!/usr/bin/env bash
# The desktop entry's launcher, data/hearmap-desktop, in an installation of its own under a private
# Xvfb, with stand-ins for hearmap and xdg-open that record what they are asked: the first start
# makes the settings file from the sample, opens it and the help text, says what to do in a
# message box and does not start Hearmap (which would report "File not found" at every refresh); a
# later start runs Hearmap in the settings directory; without xdg-open the box says where the
# files are. With --with-feed the real hearmap-feed runs beside Hearmap with the options of
# feed.conf, takes a decode (a datagram; a line of JTDX's month file, named with --follow jtdx),
# and ends when Hearmap ends, also when Hearmap is killed; a feed that cannot start is explained
# in a box and Hearmap starts alone.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" "$1" "$2"
start_x

prefix="$work/prefix"
mkdir -p "$prefix/bin" "$prefix/share/hearmap" "$work/tools"
cp "$source_dir/data/hearmap-desktop" "$build/hearmap-feed" "$prefix/bin/"
cp "$source_dir/data/Hearmap.SET" "$source_dir/data/Hearmap Help.txt" "$prefix/share/hearmap/"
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
chmod +x "$prefix/bin/hearmap" "$work/tools/xdg-open"
# A PATH of just the tools the launcher uses; the message box is xmessage's (Debian's x11-utils,
# as on most desktops; zenity is kept out of reach).
mkdir -p "$work/xbin"
for tool in sh dirname mkdir ls grep cp cat xmessage sed head sleep; do ln -s "$(command -v "$tool")" "$work/xbin/$tool"; done
base_path="$work/xbin"
config="$work/config"
export XDG_CONFIG_HOME="$config"

launch() {  # PATH [ARGUMENT...]: starts the launcher as the desktop does, by default with -x
  local path=$1; shift
  [ $# -gt 0 ] || set -- -x
  (exec env PATH="$path" "$prefix/bin/hearmap-desktop" "$@" >"$work/launcher.out" 2>"$work/launcher.err") &
  launcher_pid=$!
}
# The message box: found by its title, looked at, answered with its OK button; the launcher ends 0.
answer_box() {  # what, name of the kept screenshot
  local box
  box=$(find_window '^Hearmap$' 20)
  [ -n "$box" ] || { fail "$1: no message box"; return; }
  screenshot "$box" "$work/box.png" && keep_shot "$work/box.png" "launcher-$2.png"
  cp "$work/box.png" "$work/box-$2.png"
  xdotool key --window "$box" Return 2>/dev/null  # the box may be gone before the key's release
  program_pid=$launcher_pid
  wait_exit 15
  [ "$exit_status" = 0 ] || fail "$1: the launcher's status after OK: $exit_status"
}

# The first start.
: >"$started"
: >"$opened"
launch "$work/tools:$base_path"
answer_box "first start" first-start
cmp -s "$config/hearmap/Hearmap.SET" "$source_dir/data/Hearmap.SET" || fail "the settings file made is not the sample"
sort "$opened" >"$work/opened.sorted"
cmp -s "$work/opened.sorted" <(printf '%s\n' "$config/hearmap/Hearmap.SET" "$prefix/share/hearmap/Hearmap Help.txt" | sort) ||
  fail "the first start opened '$(tr '\n' '|' <"$opened")'"
[ -s "$started" ] && fail "the first start started Hearmap: $(cat "$started")"

# A later start, the settings file named in another case: Hearmap runs there with the arguments,
# nothing else happens.
mv "$config/hearmap/Hearmap.SET" "$config/hearmap/hearmap.set"
: >"$opened"
launch "$work/tools:$base_path"
program_pid=$launcher_pid
wait_exit 15
[ "$exit_status" = 0 ] || fail "a later start: status $exit_status"
[ "$(cat "$started")" = "$config/hearmap -x" ] || fail "a later start started '$(cat "$started")'"
[ -s "$opened" ] && fail "a later start opened '$(cat "$opened")'"

# The first start without xdg-open: the box says where the files are.
rm -rf "$config"
: >"$started"
launch "$base_path"
answer_box "first start without xdg-open" no-xdg-open
[ -f "$config/hearmap/Hearmap.SET" ] || fail "without xdg-open no settings file was made"
[ -s "$started" ] && fail "the first start without xdg-open started Hearmap"
# The two boxes differ: the second is taller by the lines about xdg-open.
[ "$(identify -format '%h' "$work/box-no-xdg-open.png")" -gt "$(identify -format '%h' "$work/box-first-start.png")" ] ||
  fail "the box without xdg-open does not say more"

# With the feed. The settings name heard.log; feed.conf gives a port of the test's own and, with
# a comment and a value with a blank in it, a log of its own in the home folder.
export HOME="$work/home"
mkdir -p "$HOME/my logs"
printf 'heard.log\r\nY\r\nG4HMP\r\nK1ABC\r\n\r\n\r\n\r\n\r\n\r\n' >"$config/hearmap/Hearmap.SET"
port=$(free_udp_port)
printf '# the port WSJT-X sends to\n--udp 127.0.0.1:%s\n  --log ~/my logs/heard.log   # beside the others\n' "$port" >"$config/hearmap/feed.conf"
: >"$started"
touch "$work/hold"
rm -f "$work/end"
launch "$work/tools:$base_path" --with-feed -x
wait_until() {  # seconds, command...
  local deadline=$(($(date +%s%N) + $1 * 1000000000)); shift
  until "$@"; do [ "$(date +%s%N)" -gt $deadline ] && return 1; sleep 0.05; done
}
wait_until 15 test -s "$started" || fail "with the feed: Hearmap was not started"
[ "$(cat "$started")" = "$config/hearmap -x" ] || fail "with the feed: Hearmap was started as '$(cat "$started")'"
feed_pid=$(ps -o pid=,comm= --ppid "$launcher_pid" | awk '$2 == "hearmap-feed" { print $1 }')
if [ -z "$feed_pid" ]; then
  fail "with the feed: no hearmap-feed runs beside Hearmap: $(cat "$HOME/.local/state/hearmap/feed.log" "$work/launcher.err" 2>/dev/null)"
else
  [ "$(readlink "/proc/$feed_pid/cwd")" = "$config/hearmap" ] || fail "the feed runs in $(readlink "/proc/$feed_pid/cwd")"
  grep -q "^hearmap-feed: appending to " "$HOME/.local/state/hearmap/feed.log" || fail "the feed's messages: $(cat "$HOME/.local/state/hearmap/feed.log")"
  python3 "$source_dir/tools/feed_load.py" udp "$port" 1000 0.001 >/dev/null
  wait_until 10 grep -q "^W0Z,CQ W0Z FN42,00:00:00," "$HOME/my logs/heard.log" ||
    fail "the feed wrote no record of the decode: $(cat "$HOME/my logs/heard.log" 2>/dev/null)"
fi
touch "$work/end"
program_pid=$launcher_pid
wait_exit 10
[ "$exit_status" = 3 ] || fail "with the feed: the launcher's status is $exit_status, Hearmap's was 3"
[ -n "$feed_pid" ] && kill -0 "$feed_pid" 2>/dev/null && fail "the feed runs on after Hearmap ended"

# JTDX's month files by the decoder's name in feed.conf, and Hearmap killed (SIGKILL, as by a
# crash or the out-of-memory killer): the feed ends with it all the same. The month file is named
# for this month as the feed's clock reads it; at the turn of a month during the test the feed
# starts with the month before's, which is there.
unset XDG_DATA_HOME
jtdx_folder="$HOME/.local/share/JTDX"
mkdir -p "$jtdx_folder"
month_file="$jtdx_folder/$(date -u +%Y%m)_ALL.TXT"
printf '%s  14.074 MHz  FT8 JTDX v2.2.159000000\n' "$(date -u +%Y%m%d_%H%M%S)" >"$month_file"
printf -- '--follow jtdx   # JTDX in its usual folder\n--log ~/my logs/jtdx.log\n' >"$config/hearmap/feed.conf"
: >"$started"
rm -f "$work/end"
launch "$work/tools:$base_path" --with-feed -x
wait_until 15 test -s "$started" || fail "with JTDX's feed: Hearmap was not started"
feed_pid=$(ps -o pid=,comm= --ppid "$launcher_pid" | awk '$2 == "hearmap-feed" { print $1 }')
hearmap_pid=$(ps -o pid=,comm= --ppid "$launcher_pid" | awk '$2 == "hearmap" { print $1 }')
if [ -z "$feed_pid" ] || [ -z "$hearmap_pid" ]; then
  fail "with JTDX's feed: the feed ($feed_pid) and Hearmap ($hearmap_pid) do not both run: $(cat "$HOME/.local/state/hearmap/feed.log" "$work/launcher.err" 2>/dev/null)"
else
  grep -q "^hearmap-feed: appending to .* the decodes of the month files of $jtdx_folder" "$HOME/.local/state/hearmap/feed.log" ||
    fail "the feed of JTDX's files says: $(cat "$HOME/.local/state/hearmap/feed.log")"
  printf '%s  -9  0.0 1500 ~ CQ K1ABC FN42\n' "$(date -u +%Y%m%d_%H%M%S)" >>"$month_file"
  wait_until 10 grep -q "^K1ABC,CQ K1ABC FN42,[0-9:]*,1500,-9,FT8" "$HOME/my logs/jtdx.log" ||
    fail "the feed wrote no record of JTDX's decode: $(cat "$HOME/my logs/jtdx.log" 2>/dev/null)"
  kill -KILL "$hearmap_pid"
  program_pid=$launcher_pid
  wait_exit 10
  [ "$exit_status" = 137 ] || fail "Hearmap killed: the launcher's status is $exit_status, not 128 + 9"
  wait_until 10 sh -c "! kill -0 $feed_pid 2>/dev/null" || fail "the feed runs on after Hearmap was killed"
fi

# A feed that cannot start (an option it does not know): a box says why, then Hearmap starts.
printf -- '--udp 127.0.0.1:%s\n--frobnicate\n' "$port" >"$config/hearmap/feed.conf"
: >"$started"
rm -f "$work/end"
launch "$work/tools:$base_path" --with-feed -x
box=$(find_window '^Hearmap$' 20)
if [ -z "$box" ]; then
  fail "a feed that cannot start: no message box"
else
  screenshot "$box" "$work/box.png" && keep_shot "$work/box.png" launcher-feed-failed.png
  xdotool key --window "$box" Return 2>/dev/null
fi
wait_until 10 test -s "$started" || fail "a feed that cannot start: Hearmap was not started after the box"
touch "$work/end"
program_pid=$launcher_pid
wait_exit 10
[ "$exit_status" = 3 ] || fail "a feed that cannot start: the launcher's status is $exit_status"
rm -f "$work/hold"

finish

#!/usr/bin/env bash
# The desktop entry's launcher, data/hearmap-desktop, in an installation of its own under a private
# Xvfb, with stand-ins for hearmap and xdg-open that record what they are asked: the first start
# makes the settings file from the sample, opens it and the help text, says what to do in a
# message box and does not start Hearmap (which would report "File not found" at every refresh); a
# later start runs Hearmap in the settings directory; without xdg-open the box says where the
# files are.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" "$1" "$2"
start_x

prefix="$work/prefix"
mkdir -p "$prefix/bin" "$prefix/share/hearmap" "$work/tools"
cp "$source_dir/data/hearmap-desktop" "$prefix/bin/"
cp "$source_dir/data/Hearmap.SET" "$source_dir/data/Hearmap Help.txt" "$prefix/share/hearmap/"
started="$work/started"
opened="$work/opened"
cat >"$prefix/bin/hearmap" <<STUB
#!/bin/sh
printf '%s %s\n' "\$PWD" "\$*" >>"$started"
STUB
cat >"$work/tools/xdg-open" <<STUB
#!/bin/sh
printf '%s\n' "\$1" >>"$opened"
STUB
chmod +x "$prefix/bin/hearmap" "$work/tools/xdg-open"
# A PATH of just the tools the launcher uses; the message box is xmessage's (Debian's x11-utils,
# as on most desktops; zenity is kept out of reach).
mkdir -p "$work/xbin"
for tool in sh dirname mkdir ls grep cp cat xmessage; do ln -s "$(command -v "$tool")" "$work/xbin/$tool"; done
base_path="$work/xbin"
config="$work/config"
export XDG_CONFIG_HOME="$config"

launch() {  # PATH: starts the launcher as the desktop does
  (exec env PATH="$1" "$prefix/bin/hearmap-desktop" -x >"$work/launcher.out" 2>"$work/launcher.err") &
  launcher_pid=$!
}
# The message box: found by its title, looked at, answered with its OK button; the launcher ends 0.
answer_box() {  # what, name of the kept screenshot
  local box
  box=$(find_window '^Hearmap$' 5)
  [ -n "$box" ] || { fail "$1: no message box"; return; }
  screenshot "$box" "$work/box.png" && keep_shot "$work/box.png" "launcher-$2.png"
  cp "$work/box.png" "$work/box-$2.png"
  xdotool key --window "$box" Return 2>/dev/null  # the box may be gone before the key's release
  program_pid=$launcher_pid
  wait_exit 5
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
wait_exit 5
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

finish

# Shared helpers of the end-to-end tests: a private X server, the program in a scratch copy of a
# directory, window lookup, screenshots and picture comparison.
#   source lib.sh BUILD_DIR SOURCE_DIR
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
work=$(mktemp -d /tmp/hearmap-e2e-XXXXXX)
failures=0
xvfb_pid=""
wm_pid=""
program_pid=""
caption_pattern='^Hearmap V0\.09 28/06/16$'

cleanup() {
  [ -n "$program_pid" ] && kill -9 "$program_pid" 2>/dev/null
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
  [ -n "${proxy_pid:-}" ] && kill "$proxy_pid" 2>/dev/null
  [ -n "${proxy_lock:-}" ] && rm -f "$proxy_lock"
  [ -n "${sshd_pid:-}" ] && kill "$sshd_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
finish() {
  [ $failures -eq 0 ] && echo "all checks passed"
  exit $((failures > 0))
}

source "$(dirname "${BASH_SOURCE[0]}")/x-server.sh"

# Starts openbox, a small window manager from Debian, with its stock settings (Alt+F4 closes a
# window, new windows take the focus) and none of the user's.
start_window_manager() {
  # A window manager that ran on this display before leaves its mark on the root window.
  xprop -root -remove _NET_SUPPORTING_WM_CHECK 2>/dev/null
  XDG_CONFIG_HOME="$work/wm-config" openbox --sm-disable >"$work/openbox.log" 2>&1 &
  wm_pid=$!
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && return 0
    sleep 0.05
  done
  echo "openbox did not start: $(cat "$work/openbox.log")"
  exit 1
}

# Copies a directory to a scratch place and starts the program there. The program's output goes
# to $work/program.out and .err. The words of program_prefix, when set, run it (`env DISPLAY=...`,
# `unshare --ipc`): they exec it, so that program_pid is the program.
program_prefix=()
start_program() {  # directory
  rm -rf "$work/run"
  cp -r "$1" "$work/run"
  (cd "$work/run" && exec "${program_prefix[@]}" "$build/hearmap" >"$work/program.out" 2>"$work/program.err") &
  program_pid=$!
}

# Waits for the program to end and sets exit_status to its status, or to "running" when it is
# still running after the timeout. (Not to be called in a subshell: only this shell can wait.)
wait_exit() {  # seconds
  local deadline=$(($(date +%s%N) + $1 * 1000000000))
  exit_status=running
  while kill -0 "$program_pid" 2>/dev/null; do
    [ "$(date +%s%N)" -gt $deadline ] && return
    sleep 0.05
  done
  wait "$program_pid"
  exit_status=$?
  program_pid=""
}

# What a process has read and written so far (/proc/PID/io). Each refresh of the program reads the
# whole heard log again; all the window program writes is its X requests.
bytes_read() { awk '/^rchar:/ { print $2 }' "/proc/$1/io"; }     # pid
bytes_written() { awk '/^wchar:/ { print $2 }' "/proc/$1/io"; }  # pid
# Waits until the program's next refresh has read the log (what it has read grows by more than
# half the log at once) and it has read nothing more for half a second.
wait_for_refresh() {  # pid, log, seconds
  local deadline=$(($(date +%s%N) + $3 * 1000000000)) last now
  last=$(bytes_read "$1")
  while :; do
    [ "$(date +%s%N)" -gt $deadline ] && return 1
    sleep 0.05
    now=$(bytes_read "$1")
    [ $((now - last)) -gt $(($(stat -c %s "$2") / 2)) ] && break
    last=$now
  done
  wait_for_quiet bytes_read "$1"
}
# Waits until a figure of a process (bytes_read, bytes_written) stays the same for half a second.
wait_for_quiet() {  # figure, pid
  local last now same=0
  last=$("$1" "$2")
  while [ $same -lt 10 ]; do
    sleep 0.05
    now=$("$1" "$2")
    if [ "$now" = "$last" ]; then same=$((same + 1)); else same=0 last=$now; fi
  done
}

# Waits until a command succeeds, up to a deadline in seconds.
wait_for() {  # seconds, command...
  local deadline=$(($(date +%s%N) + $1 * 1000000000)); shift
  until "$@"; do
    [ "$(date +%s%N)" -gt $deadline ] && return 1
    sleep 0.05
  done
}

# A UDP port of 127.0.0.1 that nothing holds now (another program may take it before it is used).
free_udp_port() {
  python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# Whether something listens on a UDP port of 127.0.0.1 (the kernel's table has it in hex).
udp_listening() { awk -v a="$(printf '0100007F:%04X' "$1")" '$2 == a { found = 1 } END { exit !found }' /proc/net/udp; }

# Ends the feed started as $feed_pid with SIGTERM (or the signal given), on which it ends with
# status 0; one still running after 15 s is killed.
stop_feed() {  # what[, signal]
  kill -"${2:-TERM}" "$feed_pid" 2>/dev/null
  program_pid=$feed_pid
  wait_exit 15
  if [ "$exit_status" = running ]; then
    kill -9 "$feed_pid" 2>/dev/null
    wait "$feed_pid" 2>/dev/null
    program_pid=""
  fi
  feed_pid=""
  [ "$exit_status" = 0 ] || fail "$1: the feed ended with status $exit_status"
}

# The windows whose name matches, as they are now. Debian 12's xdotool ends at once, as if none
# matched, when a window goes while it searches (an X error), as windows do while a program or a
# window manager starts: then it looks again.
windows_named() {  # pattern -> window ids, one a line
  local found attempt
  for attempt in 1 2 3 4 5 6 7 8 9 10; do
    found=$(xdotool search --name "$1" 2>&1)
    [[ $found == *"X Error"* ]] || break
    sleep 0.05
  done
  grep -x '[0-9][0-9]*' <<<"$found"
}

find_window() {  # caption pattern, timeout in seconds -> window id or nothing
  find_other_window "$1" "" "$2"
}
# A window whose name matches other than the one given (a dialog shown again, the next dialog).
find_other_window() {  # caption pattern, window id to pass over, timeout in seconds -> window id or nothing
  local deadline=$((SECONDS + $3)) found
  while :; do
    found=$(windows_named "$1" | grep -vx "$2")
    [ -n "$found" ] && { head -n 1 <<<"$found"; return; }
    [ $SECONDS -lt $deadline ] || return
    sleep 0.1
  done
}
# The names of the windows there are, for a failure's message.
window_names() { for w in $(windows_named .); do xdotool getwindowname "$w" 2>/dev/null; done | sort -u | tr '\n' ';'; }

# A screenshot of a window's client area. import waits for a click when the window has gone, so
# it is given a few seconds at most.
screenshot() {  # window id, output png
  timeout 10 import -window "$1" "$2" 2>/dev/null
}

# The 640 x 480 picture at the bottom of a screenshot (a menu bar may stand above it), as raw RGB.
picture_rgb() {  # png
  local height
  height=$(identify -format '%h' "$1")
  convert "$1" -crop "640x480+0+$((height - 480))" +repage -depth 8 rgb:-
}

# Whether the screenshot's picture equals hearmap-render's picture of the same directory.
same_as_render() {  # png, directory
  "$build/hearmap-render" "$2" "$work/render.png" 2>/dev/null
  cmp -s <(picture_rgb "$1") <(convert "$work/render.png" -depth 8 rgb:-)
}

# Polls until the window's picture equals hearmap-render's picture of the run directory; the last
# screenshot is left in $shot.
shot="$work/shot.png"
wait_for_picture() {  # window id, seconds
  local deadline=$(($(date +%s) + $2))
  while [ "$(date +%s)" -le $deadline ]; do
    screenshot "$1" "$shot" && same_as_render "$shot" "$work/run" && return 0
    sleep 0.3
  done
  return 1
}

client_height() { xwininfo -id "$1" | awk '/^ *Height:/ { print $2 }'; }  # window id
wait_for_height() {  # window id, height, seconds
  local deadline=$(($(date +%s) + $3))
  while [ "$(date +%s)" -le $deadline ]; do
    [ "$(client_height "$1")" = "$2" ] && return 0
    sleep 0.1
  done
  return 1
}

# Screenshots worth a look are kept where HEARMAP_E2E_SHOTS points, when it is set.
keep_shot() { [ -n "${HEARMAP_E2E_SHOTS:-}" ] && cp "$1" "$HEARMAP_E2E_SHOTS/$2"; }

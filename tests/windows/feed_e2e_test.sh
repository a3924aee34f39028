#!/usr/bin/env bash
# hearmap-feed.exe of a Windows build under wine, from the release zip as a user unpacks it:
#  - it takes Decode datagrams that a Linux-side sender sends over loopback,
#  - it follows a growing ALL.TXT,
#  - while hearmap.exe runs on the heard log, the day's move (the log of an earlier day moved aside
#    to NAME-YYYY-MM-DD.EXT at the first decode of today) works and the new log takes the record.
# hearmap-with-feed.exe, which starts the feed with Hearmap, has a test of its own (launcher_test.sh).
#
#   tests/windows/feed_e2e_test.sh 64|32 WIN_BUILD_DIR LINUX_BUILD_DIR SOURCE_DIR
#
# HEARMAP_WIN_RELEASE may name an unpacked release folder to test instead of the build's zip. The
# wine prefix must exist (run-wine-tests.sh sees to it).
set -uo pipefail
bits=$1
win_build=$(cd "$2" && pwd)
source "$4/tests/e2e/lib.sh" "$3" "$4"
source "$source_dir/tests/windows/wine-env.sh"
wine_env "$bits"
label="win$bits feed"
feed_pid=""
source "$source_dir/tests/windows/wine-lib.sh"
trap '[ -n "$feed_pid" ] && kill "$feed_pid" 2>/dev/null; end_wine_session; cleanup' EXIT
wine_session

if [ -n "${HEARMAP_WIN_RELEASE:-}" ]; then
  release=$(cd "$HEARMAP_WIN_RELEASE" && pwd)
else
  cmake --build "$win_build" --target release-zip >/dev/null || fail "$label: the release zip cannot be made"
  mkdir -p "$work/unpacked"
  (cd "$work/unpacked" && cmake -E tar xf "$(ls "$win_build"/hearmap-*-win*.zip)")
  release=$(ls -d "$work"/unpacked/hearmap-*)
fi
for file in hearmap-feed.exe hearmap-with-feed.exe feed-options.txt; do
  [ -f "$release/$file" ] || fail "$label: the release has no $file"
done

send() { python3 "$source_dir/tools/feed_load.py" udp "$1" 1000 "$2" >/dev/null; }  # port, seconds (1000 a second)
# The feed in a folder holding the release, its messages in $work/feed.err.
start_feed() {  # folder, arguments...
  local folder=$1; shift
  (cd "$folder" && exec "$wine_loader" "$folder/hearmap-feed.exe" "$@" >"$work/feed.out" 2>"$work/feed.err") &
  feed_pid=$!
}

# --- UDP from Linux ------------------------------------------------------------------------------
cp -r "$release" "$work/udp"
port=$(free_udp_port)
start_feed "$work/udp" --udp "127.0.0.1:$port" --log udp.log --no-rotate
wait_for 60 udp_listening "$port" || fail "$label: the feed does not listen on $port: $(head -c 300 "$work/feed.err")"
send "$port" 2
wait_for 20 eval '[ "$(records "$work/udp/udp.log")" -ge 2000 ]'
[ "$(records "$work/udp/udp.log")" = 2000 ] || fail "$label: UDP: $(records "$work/udp/udp.log") records of 2000 datagrams"
head -n 2 "$work/udp/udp.log" | tail -n 1 | grep -q $'^W0Z,CQ W0Z FN42,00:00:00,200,-10,FT8\r$' ||
  fail "$label: UDP: the first record is '$(head -n 2 "$work/udp/udp.log" | tail -n 1)'"
stop_feed "$label: UDP" INT

# --- ALL.TXT followed ----------------------------------------------------------------------------
cp -r "$release" "$work/follow"
# From its start: whenever the feed first looks, it reads every line.
: >"$work/follow/ALL.TXT"
start_feed "$work/follow" --follow ALL.TXT --from-start --log follow.log --no-rotate
python3 - "$work/follow/ALL.TXT" <<'PYTHON'
import sys, time
with open(sys.argv[1], "ab", buffering=0) as f:
    for n in range(300):
        f.write(b"261216_%06d    14.074 Rx FT8    -5  0.1 1200 CQ W%dZ FN42\n" % (120000 + n % 60, n))
        if n % 50 == 49:
            time.sleep(0.2)
PYTHON
wait_for 20 eval '[ "$(records "$work/follow/follow.log")" -ge 300 ]'
[ "$(records "$work/follow/follow.log")" = 300 ] || fail "$label: ALL.TXT: $(records "$work/follow/follow.log") records of 300 lines"
stop_feed "$label: ALL.TXT" INT

# --- the day's move while hearmap.exe has the log ------------------------------------------------
# Yesterday's log (one record, last written yesterday); Hearmap charts it; the first decode of
# today moves it aside and starts today's log.
cp -r "$release" "$work/run"
printf 'heard.log\r\nY\r\nG4HMP\r\nW0Z\r\n\r\n\r\n\r\n\r\n\r\n' >"$work/run/Hearmap.SET"
printf 'Hearmap heard log,call,message,time,frequency,snr,mode\r\nK1ABC,CQ K1ABC FN42,23:59:45,1500,-12,FT8\r\n' >"$work/run/heard.log"
yesterday=$(date -u -d yesterday +%Y-%m-%d)
touch -d "$yesterday 23:59:50 UTC" "$work/run/heard.log"
(cd "$work" && exec "$wine_loader" "$work/run/hearmap.exe" >"$work/program.out" 2>"$work/program.err") &
program_pid=$!
hearmap_pid=$program_pid
window=$(find_window "$caption_pattern" 60)
[ -n "$window" ] || fail "$label: hearmap.exe's window did not appear: $(head -c 300 "$work/program.err")"
port=$(free_udp_port)
start_feed "$work/run" --udp "127.0.0.1:$port"
wait_for 60 udp_listening "$port" || fail "$label: the feed does not listen on $port: $(head -c 300 "$work/feed.err")"
send "$port" 0.001
wait_for 20 eval '[ "$(records "$work/run/heard.log")" -ge 1 ]'
moved="$work/run/heard-$yesterday.log"
[ -f "$moved" ] && grep -q "^K1ABC," "$moved" || fail "$label: the log was not moved to heard-$yesterday.log: $(ls "$work/run"; cat "$work/feed.err")"
[ "$(records "$work/run/heard.log")" = 1 ] && ! grep -q "^K1ABC," "$work/run/heard.log" ||
  fail "$label: today's log holds '$(cat "$work/run/heard.log")'"
# Hearmap goes on with the new log: its chart (the frame and the spots, redrawn at every refresh)
# is that of the folder as it is now. The text rows under it keep what the last refresh of the
# old log wrote there (the other calls), as Hearmap's rows always do, so they are left out.
chart_area() {  # png of 640 x 480 (or a screenshot with a menu bar above it) -> raw RGB of the chart
  local height
  height=$(identify -format '%h' "$1")
  convert "$1" -crop "640x330+0+$((height - 480))" +repage -depth 8 rgb:-
}
today_charted() {
  screenshot "$window" "$shot" && cmp -s <(chart_area "$shot") <(chart_area "$work/render-win.png")
}
if [ -n "$window" ]; then
  render_windows "$work/run"
  if wait_for 30 today_charted; then
    keep_shot "$shot" "win$bits-feed-after-move.png"
  else
    fail "$label: hearmap.exe does not chart today's log after the move"
    keep_shot "$shot" "win$bits-feed-after-move-differs.png"
  fi
fi
stop_feed "$label: the day's move" INT
if [ -n "$window" ]; then
  program_pid=$hearmap_pid
  press "$window" 320 300 Escape
  sleep 1
  press "$window" 320 300 a
  expect_exit "Esc and a key after the move"
fi

finish

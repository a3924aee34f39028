#!/usr/bin/env bash
# hearmap-render --watch as a station web page runs it: the picture follows the heard log from one
# refresh to the next, SIGTERM and SIGINT end it with 0 and leave a whole picture, an output that
# cannot be written ends it with 2, and a log that cannot be read costs a bounded number of reports
# per refresh without ending the watch.
set -u
build=$1 source=$2
render="$build/hearmap-render"
work=$(mktemp -d)
watch_pid=""
cleanup() {
  [ -n "$watch_pid" ] && kill -9 "$watch_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
now_ms() { echo $(($(date +%s%N) / 1000000)); }

# Starts a watch in the background; its standard error goes to $work/watch.err.
start_watch() {  # arguments of hearmap-render
  env --default-signal=INT "$render" --watch "$@" 2>"$work/watch.err" &
  watch_pid=$!
}
# Waits until the file exists (a picture was written), at most ten seconds.
wait_for_file() {
  for _ in $(seq 200); do
    [ -s "$1" ] && return 0
    sleep 0.05
  done
  return 1
}
# Sends a signal and waits for the watch to end; sets stop_status and stop_ms (how long it took).
stop_watch() {  # signal
  local started
  started=$(now_ms)
  kill -"$1" "$watch_pid"
  for _ in $(seq 200); do
    kill -0 "$watch_pid" 2>/dev/null || break
    sleep 0.02
  done
  stop_ms=$(($(now_ms) - started))
  if kill -0 "$watch_pid" 2>/dev/null; then
    kill -9 "$watch_pid"
    wait "$watch_pid"
    stop_status=running
  else
    wait "$watch_pid"
    stop_status=$?
  fi
  watch_pid=""
}
whole_png() { file "$1" | grep -q "PNG image data, 640 x 480, 4-bit colormap" && convert "$1" null: 2>/dev/null; }

# Usage errors of the watch options.
while read -r what args; do
  # shellcheck disable=SC2086  # the table's arguments are split on purpose
  "$render" $args "$source/demo" "$work/x.png" >/dev/null 2>"$work/err"
  status=$?
  [ $status -eq 2 ] || fail "$what: status $status, expected 2"
  grep -q -- "--" "$work/err" || fail "$what: the message names no option: $(cat "$work/err")"
done <<'TABLE'
interval-without-watch  --interval 1
refreshes-with-watch    --watch --refreshes 2
interval-zero           --watch --interval 0
interval-negative       --watch --interval -1
interval-not-a-number   --watch --interval soon
interval-missing        --watch --interval
TABLE
[ -e "$work/x.png" ] && fail "a usage error wrote a picture"

# A record appended between refreshes shows in the next picture: the watch's picture becomes the
# one a single render of the longer log gives.
mkdir "$work/station" "$work/www"
cp "$source/demo/Hearmap.SET" "$source/demo/heard.log" "$work/station/"
"$render" "$work/station" "$work/before.png" || fail "render of the demo failed"
start_watch --interval 0.2 "$work/station" "$work/www/chart.png"
wait_for_file "$work/www/chart.png" || fail "the watch wrote no picture"
sleep 0.3
cmp -s "$work/www/chart.png" "$work/before.png" || fail "the watch's first picture is not the demo's"
echo "K1JT,FN20,12:00:00,14.074,20,FT8" >>"$work/station/heard.log"
"$render" "$work/station" "$work/after.png" || fail "render of the longer log failed"
cmp -s "$work/before.png" "$work/after.png" && fail "the appended record changes nothing (bad fixture)"
shown=no
for _ in $(seq 100); do
  cmp -s "$work/www/chart.png" "$work/after.png" && { shown=yes; break; }
  sleep 0.05
done
[ $shown = yes ] || fail "the appended record did not show within five seconds"

# SIGTERM ends it with 0 and leaves the whole picture, and no temporary file.
stop_watch TERM
[ "$stop_status" = 0 ] || fail "SIGTERM: status $stop_status, expected 0"
whole_png "$work/www/chart.png" || fail "SIGTERM: chart.png is $(file "$work/www/chart.png")"
cmp -s "$work/www/chart.png" "$work/after.png" || fail "SIGTERM: chart.png is not the last picture"
[ "$(ls "$work/www")" = chart.png ] || fail "SIGTERM: left behind: $(ls "$work/www")"
[ -s "$work/watch.err" ] && fail "the demo watch wrote to stderr: $(head -c 300 "$work/watch.err")"

# A signal during the wait between refreshes ends the watch at once, not at the next refresh.
for signal in TERM INT; do
  rm -f "$work/www/chart.png"
  start_watch --interval 60 "$work/station" "$work/www/chart.png"
  wait_for_file "$work/www/chart.png" || fail "$signal: no picture"
  stop_watch "$signal"
  [ "$stop_status" = 0 ] || fail "SIG$signal in the wait: status $stop_status, expected 0"
  [ "$stop_ms" -lt 2000 ] || fail "SIG$signal in the wait: took $stop_ms ms"
  whole_png "$work/www/chart.png" || fail "SIG$signal: chart.png is $(file "$work/www/chart.png")"
done

# A signal during a refresh ends the watch only when that refresh is done and its picture written.
# The refresh is held in the middle by its failure reports: they go to a pipe that nobody reads
# until the signal has been sent, and fill it. Each record of this log has five items, the fifth
# too large for the SNR, so every record read reports 6 "Overflow" (and leaves its sixth item,
# which is the next record's first, unread).
mkdir "$work/held"
printf 'heard.log\n\n\n\n\n\n\n\n\n' >"$work/held/Hearmap.SET"
{ echo HEARD; for ((i = 0; i < 2100; ++i)); do echo "K$i,m,12:00:00,x,99999"; done; } >"$work/held/heard.log"
mkfifo "$work/reports"
"$render" --watch --interval 60 --max-failures 2000 "$work/held" "$work/www/held.png" 2>"$work/reports" &
watch_pid=$!
exec 7<"$work/reports"
sleep 0.5
[ -e "$work/www/held.png" ] && fail "held refresh: the picture came before the reports were read (bad fixture)"
kill -TERM "$watch_pid"
sleep 0.3
kill -0 "$watch_pid" 2>/dev/null || fail "held refresh: SIGTERM ended the watch in the middle of a refresh"
cat <&7 >"$work/held.err"
exec 7<&-
wait "$watch_pid"
status=$?
watch_pid=""
[ $status -eq 0 ] || fail "held refresh: status $status, expected 0"
whole_png "$work/www/held.png" || fail "held refresh: held.png is $(file "$work/www/held.png")"
[ "$(wc -l <"$work/held.err")" -eq 2002 ] || fail "held refresh: $(wc -l <"$work/held.err") lines on stderr, expected 2001 reports and the line after them"

# An output that cannot be written: a clear error and status 2 after the first refresh.
timeout 20 "$render" --watch --interval 0.2 "$work/station" "$work/nowhere/chart.png" 2>"$work/err"
status=$?
[ $status -eq 2 ] || fail "unwritable output: status $status, expected 2"
grep -q "cannot write the picture: .*nowhere/chart.png" "$work/err" ||
  fail "unwritable output: the message was: $(cat "$work/err")"

# A log that cannot be opened: each refresh answers Yes to three reports, the fourth (No) ends it
# and its picture is written; the next refresh starts afresh and meets the same reports. The watch
# goes on, and the refreshes come no faster than the interval.
mkdir "$work/nolog"
printf 'missing.log\nY\nG4OWN\nK1\nK2\nK3\nK4\nK5\nK6\n' >"$work/nolog/Hearmap.SET"
started=$(now_ms)
start_watch --interval 0.2 --max-failures 3 "$work/nolog" "$work/www/nolog.png"
sleep 1.5
stop_watch TERM
elapsed=$(($(now_ms) - started))
[ "$stop_status" = 0 ] || fail "missing log: status $stop_status, expected 0"
whole_png "$work/www/nolog.png" || fail "missing log: nolog.png is $(file "$work/www/nolog.png")"
cat >"$work/refresh.expected" <<'LINES'
Unhandled Error #53 Line:261 File not found
Unhandled Error #52 Line:262 Bad file name or number
Unhandled Error #52 Line:263 Bad file name or number
Unhandled Error #52 Line:264 Bad file name or number
hearmap-render: report 4 of this refresh was answered No; the next refresh starts afresh
LINES
lines=$(wc -l <"$work/watch.err")
refreshes=$((lines / 5))
[ $refreshes -ge 2 ] || fail "missing log: $refreshes refreshes in $elapsed ms, expected the watch to go on"
[ $refreshes -le $((elapsed / 200 + 1)) ] || fail "missing log: $refreshes refreshes in $elapsed ms, faster than the interval"
for ((refresh = 0; refresh < refreshes; ++refresh)); do
  sed -n "$((refresh * 5 + 1)),$((refresh * 5 + 5))p" "$work/watch.err" | diff -q "$work/refresh.expected" - >/dev/null ||
    { fail "missing log: refresh $((refresh + 1)) reported: $(sed -n "$((refresh * 5 + 1)),$((refresh * 5 + 5))p" "$work/watch.err")"; break; }
done
[ $((lines % 5)) -eq 0 ] || fail "missing log: a refresh was cut short by the signal ($lines lines)"

[ $failures -eq 0 ] && echo "all watch checks passed"
exit $((failures > 0))

#!/usr/bin/env bash
# hearmap-feed when the log's file meets bad luck and mischief, with decodes coming over UDP: a log
# that ends in half a record when the feed starts, a link planted at the log's name while it runs
# (in a shared folder), the log's folder deleted while it runs, and (as root, on a small tmpfs) a
# full disk, twice. Each time the log ends up holding only whole records, and every decode that
# came meanwhile in order: byte for byte the log that the same decodes give when nothing goes
# wrong, so its chart is that log's chart. The feed says when writing stopped and when it worked
# again, each time.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" "$1" "$2"
load="$source_dir/tools/feed_load.py"
feed_pid="" mounted=""
trap '[ -n "$feed_pid" ] && kill "$feed_pid" 2>/dev/null; [ -n "$mounted" ] && umount -l "$mounted"; cleanup' EXIT
header=$'Hearmap heard log 0.9.0,call,message,time,frequency,snr,mode\r'

# The records that feed_load.py's decodes FIRST to LAST become, as the feed writes them.
clean_records() {  # first, last
  python3 - "$1" "$2" <<'PYTHON'
import sys
for n in range(int(sys.argv[1]), int(sys.argv[2]) + 1):
    s = n % 86400
    sys.stdout.write("W%dZ,CQ W%dZ FN42,%02d:%02d:%02d,%d,%d,FT8\r\n" % (n, n, s // 3600, s // 60 % 60, s % 60,
                                                                    200 + n % 2800, n % 36 - 10))
PYTHON
}
send() { python3 "$load" udp "$port" "$1" "$2" "$3" >/dev/null; }  # rate, seconds, first call's number
records() { [ -f "$1" ] && echo $(($(wc -l <"$1") - 1)) || echo 0; }
# Starts the feed on a free port with the log given, in the folder given; waits until it listens.
start_feed() {  # folder, log, more options...
  local folder=$1 log=$2
  shift 2
  for attempt in 1 2 3; do
    port=$(free_udp_port)
    (cd "$folder" && exec "$build/hearmap-feed" --udp "127.0.0.1:$port" --log "$log" --no-rotate --stats "$@" \
      2>"$work/feed.err") &
    feed_pid=$!
    wait_for 10 eval 'grep -q "appending to" "$work/feed.err" || ! kill -0 $feed_pid 2>/dev/null'
    kill -0 "$feed_pid" 2>/dev/null && return 0
    feed_pid=""
  done
  echo "FAIL: the feed did not start: $(cat "$work/feed.err")"
  exit 1
}
said() { grep -c -- "$1" "$work/feed.err"; }  # (the log named by its path as given, or in full)
# Hearmap's chart of a log, drawn by hearmap-render with the demo's settings.
chart() {  # log, picture
  mkdir -p "$work/chart"
  cp "$source_dir/demo/Hearmap.SET" "$work/chart/"
  cp "$1" "$work/chart/heard.log"
  "$build/hearmap-render" "$work/chart" "$2" 2>/dev/null
}
same_chart_as_clean() {  # what, log, expected records
  printf '%s\n%s\n' "$header" "$3" >"$work/clean.log"
  cmp -s "$2" "$work/clean.log" || fail "$1: the log is not the clean one: $(diff <(cat -A "$2") <(cat -A "$work/clean.log") | head -5)"
  chart "$2" "$work/got.png"
  chart "$work/clean.log" "$work/clean.png"
  cmp -s <(picture_rgb "$work/got.png") <(picture_rgb "$work/clean.png") || fail "$1: the chart differs from the clean log's"
}

# A log that ends in half a record (a feed stopped by a full disk and killed): cut off first.
mkdir "$work/half"
{ printf '%s\n' "$header"; clean_records 0 2; printf 'W3Z,CQ W3Z FN42,00:0'; } >"$work/half/heard.txt"
start_feed "$work/half" heard.txt
send 1000 0.005 3
wait_for 10 eval '[ $(records "$work/half/heard.txt") -ge 8 ]'
stop_feed "half a record"
grep -q "the last record of [^ ]*heard.txt was cut short (20 bytes): it is cut off" "$work/feed.err" ||
  fail "half a record: the feed says $(cat "$work/feed.err")"
same_chart_as_clean "half a record" "$work/half/heard.txt" "$(clean_records 0 7)"

# A link put at the log's name while the feed runs (the log deleted first, as another user of a
# shared folder can): never written through; the decodes wait until the name is free again.
mkdir "$work/shared"
printf 'echo original\n' >"$work/victim.txt"
start_feed "$work" shared/heard.txt
# Between two of a decoder's bursts (15 s apart on the air): the feed looks at the log's name
# before a record when its last look is over a tenth of a second old.
sleep 0.2
rm "$work/shared/heard.txt"
ln -s ../victim.txt "$work/shared/heard.txt"
send 1000 0.01 0
wait_for 10 grep -q "cannot write [^ ]*shared/heard.txt: it is a symbolic link" "$work/feed.err" ||
  fail "the planted link: the feed says $(cat "$work/feed.err")"
[ "$(cat "$work/victim.txt")" = "echo original" ] || fail "the planted link was written through: $(cat -A "$work/victim.txt")"
rm "$work/shared/heard.txt"
wait_for 10 eval '[ $(records "$work/shared/heard.txt") -ge 10 ]'
stop_feed "the planted link"
grep -q "shared/heard.txt can be written again: the 10 records that waited are written" "$work/feed.err" ||
  fail "the planted link: the feed says $(cat "$work/feed.err")"
same_chart_as_clean "the planted link" "$work/shared/heard.txt" "$(clean_records 0 9)"

# The log's folder deleted while the feed runs: nothing goes into the deleted file; the decodes
# wait until the folder is back.
mkdir "$work/logs"
start_feed "$work" logs/heard.txt
send 1000 0.005 0
wait_for 10 eval '[ $(records "$work/logs/heard.txt") -ge 5 ]'
sleep 0.2  # between two bursts, as above
rm -r "$work/logs"
send 1000 0.005 5
wait_for 10 grep -q "cannot write [^ ]*logs/heard.txt: No such file or directory" "$work/feed.err" ||
  fail "the folder deleted: the feed says $(cat "$work/feed.err")"
mkdir "$work/logs"
wait_for 10 eval '[ $(records "$work/logs/heard.txt") -ge 5 ]'
stop_feed "the folder deleted"
grep -q "^records written: 10$" "$work/feed.err" || fail "the folder deleted: the feed says $(cat "$work/feed.err")"
same_chart_as_clean "the folder deleted" "$work/logs/heard.txt" "$(clean_records 5 9)"

# A full disk, twice: the log on a tmpfs of 1 MB with room for about 700 records.
if [ "$(id -u)" != 0 ]; then
  echo "SKIP: the full disk needs root (a tmpfs of its own)"
  finish
fi
mkdir "$work/small"
mount -t tmpfs -o size=1m tmpfs "$work/small" && mounted=$work/small || { fail "no tmpfs could be mounted"; finish; }
head -c 990k /dev/zero >"$work/small/filler"
start_feed "$work/small" heard.txt
send 2000 1 0
wait_for 10 eval '[ $(said "cannot write [^ ]*heard.txt: No space left on device") = 1 ]' ||
  fail "the full disk: the feed says $(cat "$work/feed.err")"
rm "$work/small/filler"
wait_for 10 eval '[ $(records "$work/small/heard.txt") -ge 2000 ]'
head -c 1000k /dev/zero >"$work/small/filler" 2>/dev/null
send 1000 0.2 2000
wait_for 10 eval '[ $(said "cannot write [^ ]*heard.txt: No space left on device") = 2 ]' ||
  fail "the disk full again: the feed says $(cat "$work/feed.err")"
rm "$work/small/filler"
wait_for 10 eval '[ $(records "$work/small/heard.txt") -ge 2200 ]'
stop_feed "the full disk"
[ "$(said "heard.txt can be written again")" = 2 ] || fail "the full disk: the feed says $(cat "$work/feed.err")"
same_chart_as_clean "the full disk" "$work/small/heard.txt" "$(clean_records 0 2199)"
finish

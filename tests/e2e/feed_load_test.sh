#!/usr/bin/env bash
# hearmap-feed under a decoder's heaviest traffic, briefly (bench/feed-load.sh measures it at
# length): 20,000 Decode datagrams a second over loopback, and an ALL.TXT growing by 1,000 lines a
# second that is moved aside and cut short again and again. Every datagram the socket took and
# every line becomes exactly one record: none lost, none doubled (each has a call of its own).
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" "$1" "$2"
load="$source_dir/tools/feed_load.py"
feed_pid=""
trap '[ -n "$feed_pid" ] && kill "$feed_pid" 2>/dev/null; cleanup' EXIT

records() { [ -f "$1" ] && echo $(($(wc -l <"$1") - 1)) || echo 0; }
# The datagrams the kernel dropped for want of room in the socket's queue (its "drops" column).
socket_drops() { awk -v a="$(printf '0100007F:%04X' "$1")" '$2 == a { print $NF }' /proc/net/udp; }
# Every record once: as many distinct calls as records, and as many as expected.
check_records() {  # what, log, expected count
  local count distinct
  count=$(records "$2")
  distinct=$(tail -n +2 "$2" | cut -d, -f1 | sort -u | wc -l)
  [ "$count" = "$3" ] || fail "$1: $count records for $3"
  [ "$distinct" = "$count" ] || fail "$1: $((count - distinct)) records doubled"
}

# UDP: two seconds at 20,000 a second.
for attempt in 1 2 3; do
  port=$(free_udp_port)
  "$build/hearmap-feed" --udp "127.0.0.1:$port" --log "$work/udp.log" --no-rotate --stats 2>"$work/udp.err" &
  feed_pid=$!
  wait_for 5 eval '[ -n "$(socket_drops $port)" ] || ! kill -0 $feed_pid 2>/dev/null'
  [ -n "$(socket_drops "$port")" ] && break
  feed_pid=""  # the port was taken meanwhile
done
[ -n "$feed_pid" ] || { echo "FAIL: the UDP feed did not start: $(cat "$work/udp.err")"; exit 1; }
sent=$(python3 "$load" udp "$port" 20000 2)
wait_for 10 eval '[ $(($(records "$work/udp.log") + $(socket_drops $port))) -ge $sent ]'
drops=$(socket_drops "$port")
stop_feed "UDP"
check_records "UDP" "$work/udp.log" $((sent - drops))
grep -q "^decodes received: $((sent - drops))$" "$work/udp.err" || fail "UDP: $sent sent, $drops dropped by the socket, the feed says: $(tr '\n' '|' <"$work/udp.err")"
echo "UDP: $sent datagrams sent, $drops dropped by the socket's queue, $(records "$work/udp.log") records"

# ALL.TXT: four seconds at 1,000 lines a second, rotated every 500 lines (moved aside, cut short).
mkdir "$work/wsjtx"
"$build/hearmap-feed" --follow "$work/wsjtx/ALL.TXT" --log "$work/follow.log" --no-rotate --stats 2>"$work/follow.err" &
feed_pid=$!
# It starts at the end of a file that is there; one that appears later it reads from its start.
wait_for 5 grep -q "waiting for" "$work/follow.err" || fail "the feed does not say it waits for ALL.TXT: $(cat "$work/follow.err")"
written=$(python3 "$load" all-txt "$work/wsjtx/ALL.TXT" 1000 4 500 "$work/follow.log")
wait_for 10 eval '[ $(records "$work/follow.log") -ge $written ]'
stop_feed "ALL.TXT"
check_records "ALL.TXT" "$work/follow.log" "$written"
echo "ALL.TXT: $written lines written over $(ls "$work/wsjtx" | wc -l) files, $(records "$work/follow.log") records"
finish

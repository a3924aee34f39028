#!/usr/bin/env bash
# What a decoder's heaviest traffic costs hearmap-feed (tools/feed_load.py makes it):
#  - UDP: RATE Decode datagrams a second (default 20,000) over loopback for SECONDS (default 10):
#    sent, dropped by the socket's queue (the kernel's count for the socket), received and written
#    by the feed, its CPU time as a share of one core and per datagram, its memory at the start
#    and the end of the flood;
#  - then as fast as the sender goes (one core's worth): the datagrams a second the feed takes;
#  - ALL.TXT: 1,000 lines a second for SECONDS, moved aside and cut short every 1,000 lines:
#    lines written, records (and how many doubled), CPU.
# The sender shares the machine's cores with the feed; on a busy machine only the CPU time per
# datagram means much.
#   bench/feed-load.sh FEED [SECONDS] [RATE]
set -euo pipefail
feed=$1
seconds=${2:-10}
rate=${3:-20000}
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
load="$top/tools/feed_load.py"
work=$(mktemp -d)
feed_pid=""
cleanup() {
  set +e
  [ -n "$feed_pid" ] && { kill "$feed_pid"; wait "$feed_pid"; } 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

cpu_ns() { awk '{ print $1 }' /proc/"$feed_pid"/schedstat; }
rss_kb() { awk '/^VmRSS/ { print $2 }' /proc/"$feed_pid"/status; }
socket_drops() { awk -v a="$(printf '0100007F:%04X' "$1")" '$2 == a { print $NF }' /proc/net/udp; }
records() { echo $(($(wc -l <"$1") - 1)); }
wait_until() {  # seconds, command...
  local deadline=$(($(date +%s) + $1)); shift
  until "$@"; do [ "$(date +%s)" -gt $deadline ] && return 1; sleep 0.1; done
}
free_port() { python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
stop_feed() { kill "$feed_pid"; wait "$feed_pid" || true; feed_pid=""; }

# One UDP run: prints sent, drops, records, CPU ns, elapsed ns, RSS after 2 s and at the end (kB).
udp_run() {  # rate, seconds
  local port log sent drops start cpu_before rss_start sampler
  port=$(free_port)
  log="$work/udp-$1.log"
  "$feed" --udp "127.0.0.1:$port" --log "$log" --no-rotate 2>"$work/udp.err" &
  feed_pid=$!
  wait_until 5 eval '[ -n "$(socket_drops $port)" ]' || { echo "feed-load: the feed did not start: $(cat "$work/udp.err")" >&2; exit 1; }
  cpu_before=$(cpu_ns)
  start=$(date +%s%N)
  (sleep 2; rss_kb >"$work/rss-start") &
  sampler=$!
  sent=$(python3 "$load" udp "$port" "$1" "$2")
  wait "$sampler"
  wait_until 30 eval '[ $(($(records "$log") + $(socket_drops $port))) -ge $sent ]' || true
  echo "$sent $(socket_drops "$port") $(records "$log") $(($(cpu_ns) - cpu_before)) $(($(date +%s%N) - start)) $(cat "$work/rss-start") $(rss_kb)"
  stop_feed
}

read -r sent drops written cpu ns rss_start rss_end <<<"$(udp_run "$rate" "$seconds")"
awk -v sent="$sent" -v drops="$drops" -v written="$written" -v cpu="$cpu" -v ns="$ns" -v rate="$rate" -v s="$seconds" \
    -v a="$rss_start" -v b="$rss_end" 'BEGIN {
  printf "  UDP, %d datagrams a second for %d s: %d sent, %d dropped by the socket, %d written (%d lost by the feed)\n",
         rate, s, sent, drops, written, sent - drops - written
  printf "    CPU %.1f %% of one core, %.2f us a datagram; memory %.1f MB after 2 s, %.1f MB at the end\n",
         100 * cpu / ns, cpu / 1000 / written, a / 1024, b / 1024 }'

# As fast as one sender goes: the feed's own rate.
read -r sent drops written cpu ns _ _ <<<"$(udp_run 0 "$seconds")"
awk -v sent="$sent" -v drops="$drops" -v written="$written" -v cpu="$cpu" -v ns="$ns" 'BEGIN {
  printf "  UDP, as fast as the sender goes: %.0f datagrams a second sent, %d dropped by the socket, %.0f written a second by the feed at %.1f %% of one core (%.0f a second for a whole core)\n",
         sent / ns * 1e9, drops, written / ns * 1e9, 100 * cpu / ns, written / cpu * 1e9 }'

# ALL.TXT with rotations.
mkdir "$work/wsjtx"
log="$work/follow.log"
"$feed" --follow "$work/wsjtx/ALL.TXT" --log "$log" --no-rotate 2>"$work/follow.err" &
feed_pid=$!
wait_until 5 grep -q "waiting for" "$work/follow.err"
cpu_before=$(cpu_ns)
start=$(date +%s%N)
lines=$(python3 "$load" all-txt "$work/wsjtx/ALL.TXT" 1000 "$seconds" 1000 "$log")
wait_until 30 eval '[ $(records "$log") -ge $lines ]' || true
cpu=$(($(cpu_ns) - cpu_before))
ns=$(($(date +%s%N) - start))
stop_feed
written=$(records "$log")
distinct=$(tail -n +2 "$log" | cut -d, -f1 | sort -u | wc -l)
awk -v lines="$lines" -v written="$written" -v distinct="$distinct" -v cpu="$cpu" -v ns="$ns" -v rotations=$((lines / 1000 - 1)) 'BEGIN {
  printf "  ALL.TXT, 1000 lines a second with %d rotations: %d lines, %d records (%d doubled, %d lost), CPU %.1f %% of one core\n",
         rotations, lines, written, written - distinct, lines - distinct, 100 * cpu / ns }'

#!/usr/bin/env bash
# Measures what watching a growing log costs: `hearmap-render --watch` (which refreshes as Hearmap
# does, every 10 s, and writes its picture after each refresh) runs on a copy of a heard log while
# another process appends ten records a second to it; after the first refresh (which reads the log
# from its start) the CPU time of the watching process over SECONDS (default 60) is printed as a
# share of one core, with the refreshes it made and its peak memory.
#   bench/watch-cpu.sh RENDER LOG_DIR [SECONDS]     (LOG_DIR: Hearmap.SET and the log it names)
set -euo pipefail
render=$1
source_dir=$2
seconds=${3:-60}
work=$(mktemp -d)
watcher=""
appender=""
cleanup() {
  set +e
  [ -n "$appender" ] && { kill "$appender"; wait "$appender"; } 2>/dev/null
  [ -n "$watcher" ] && { kill "$watcher"; wait "$watcher"; } 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
cp "$source_dir"/* "$work/"
log=$work/heard.log

"$render" --watch --interval 10 "$work" "$work/chart.png" >/dev/null 2>"$work/reports" &
watcher=$!
for _ in $(seq 600); do [ -f "$work/chart.png" ] && break; sleep 0.1; done
[ -f "$work/chart.png" ] || { echo "watch-cpu: the first picture did not come"; exit 1; }

# Ten records a second, each written in one go, as a decoder appends them.
python3 - "$log" >/dev/null <<'PYTHON' &
import sys, time
n = 0
with open(sys.argv[1], "ab", buffering=0) as log:
    while True:
        seconds = (43200 + n) % 86400
        log.write(b"AP%dPND,JO%02d,%02d:%02d:%02d,14.074,%d,FT8\r\n" % (n % 100, n % 100, seconds // 3600,
                  seconds // 60 % 60, seconds % 60, n % 30 - 12))
        n += 1
        time.sleep(0.1)
PYTHON
appender=$!

cpu_ns() { awk '{ print $1 }' /proc/"$watcher"/schedstat; }
cpu_before=$(cpu_ns)
start=$(date +%s%N)
refreshes=0
last=$(stat -c %y "$work/chart.png")
end=$((start + seconds * 1000000000))
while [ "$(date +%s%N)" -lt "$end" ]; do
  sleep 0.5
  now=$(stat -c %y "$work/chart.png")
  [ "$now" != "$last" ] && refreshes=$((refreshes + 1)) && last=$now
done
cpu_after=$(cpu_ns)
elapsed_ns=$(($(date +%s%N) - start))
peak_kb=$(awk '/^VmHWM/ { print $2 }' /proc/"$watcher"/status)
records=$(($(wc -l <"$log") - $(wc -l <"$source_dir/heard.log")))
awk -v cpu=$((cpu_after - cpu_before)) -v ns="$elapsed_ns" -v refreshes="$refreshes" -v records="$records" -v peak="$peak_kb" \
  'BEGIN { printf "  watching the growing log for %.0f s (%d records appended, %d refreshes): %.3f %% of one core, peak %.1f MB\n",
           ns / 1e9, records, refreshes, 100 * cpu / ns, peak / 1024 }'
[ -s "$work/reports" ] && { echo "watch-cpu: the watch reported failures:"; head -5 "$work/reports"; exit 1; }
exit 0

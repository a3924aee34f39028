#!/usr/bin/env bash
# The refresh benchmark: builds hearmap-render (Release) when needed, generates heard logs of 10 k,
# 100 k, 1 M and 10 M records (kept in the build directory for the next run), and prints for each
# the wall time of one refresh by hearmap-render, the same pinned to one processor (`taskset -c
# 0`, where the reader that runs ahead on a second thread is not taken), the wall time of `wc -l`
# on the same file, their ratios and the peak memory of the refresh. Times are the best of several
# runs with the log in the page cache, the three commands taking turns; on a shared machine only
# the ratios mean much.
# Then, with the 1 M-record log (a copy of it): the wall and CPU time of (a) a refresh from the
# start, also pinned to one processor, (b) a refresh of the unchanged log and (c) a refresh after
# 100 appended records, each beside those of `wc -l` (bench/refresh_cost.cpp); and what watching that log costs while ten records a
# second are appended to it (bench/watch-cpu.sh). Last, what a decoder's heaviest traffic costs
# hearmap-feed: 20,000 datagrams a second and an ALL.TXT growing by 1,000 lines a second
# (bench/feed-load.sh).
#
#   bench/run-bench.sh [BUILD_DIR]        (default: build-bench beside this directory)
#
# RUNS sets how many runs each time is the best of (default 5); WATCH_SECONDS how long the watch is
# measured (default 60; 0 leaves it out); FEED_SECONDS how long each load of the feed lasts
# (default 10; 0 leaves it out).
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$top/build-bench}
runs=${RUNS:-5}
watch_seconds=${WATCH_SECONDS:-60}
feed_seconds=${FEED_SECONDS:-10}

for tool in cmake python3 wc taskset /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "run-bench: $tool is needed (Debian: cmake, python3, coreutils, util-linux, time)" >&2; exit 1; }
done

cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DHEARMAP_BUILD_DESKTOP=OFF -DHEARMAP_BUILD_TESTS=OFF \
  -DHEARMAP_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target hearmap-render hearmap-feed hearmap_refresh_cost -j"$(nproc)" >/dev/null
render="$build/hearmap-render"

# records, days, stations: calls from twenty thousand stations (a few very busy), about 2 % echoes,
# the own call and the six watched calls among them, times running over several days.
sizes=("10000 1 20000" "100000 2 20000" "1000000 7 20000" "10000000 30 20000")
logs="$build/bench-logs"
mkdir -p "$logs"
for size in "${sizes[@]}"; do
  read -r records days stations <<<"$size"
  dir="$logs/$records"
  args="--records $records --days $days --stations $stations --seed 1606 --echoes 0.02"
  if [ ! -f "$dir/heard.log" ] || [ "$(cat "$dir/args" 2>/dev/null)" != "$args" ]; then
    mkdir -p "$dir"
    echo "generating $records records ..." >&2
    start=$(date +%s.%N)
    # shellcheck disable=SC2086
    python3 "$top/tools/make_demo_log.py" $args "$dir/heard.log"
    printf '%s\n' "$args" >"$dir/args"
    echo "  done in $(python3 -c "print(f'{$(date +%s.%N) - $start:.1f}')") s" >&2
  fi
  # The settings of the demo: echo display on, the own call and the six watched calls.
  printf 'heard.log\r\nY\r\nG4HMP\r\nK1JT\r\nDL1ABC\r\nJA1XYZ\r\nVK2DEF\r\nW1AW\r\nPY2GHI\r\n' >"$dir/Hearmap.SET"
done

python3 - "$render" "$logs" "$runs" "${sizes[@]}" <<'PYTHON'
import os, subprocess, sys, tempfile, time

render, logs, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
sizes = [entry.split()[0] for entry in sys.argv[4:]]

def elapsed(command):
    start = time.perf_counter()
    subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start

# The commands take turns, so that all meet the same load of a shared machine; each time is the
# best of its runs.
def best_times(*commands):
    times = [[elapsed(command) for command in commands] for _ in range(runs)]
    return [min(t[i] for t in times) for i in range(len(commands))]

def peak_kb(command):
    with tempfile.NamedTemporaryFile("r") as report:
        subprocess.run(["/usr/bin/time", "-o", report.name, "-f", "%M"] + command,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return int(report.read().split()[-1])

print(f"{'records':>9} {'log MB':>7} {'refresh s':>10} {'1 core s':>9} {'wc -l s':>8} {'ratio':>6} "
      f"{'1 core':>6} {'2/1':>5} {'peak MB':>8}")
with tempfile.TemporaryDirectory() as scratch:
    out = os.path.join(scratch, "chart.png")
    for records in sizes:
        directory = os.path.join(logs, records)
        log = os.path.join(directory, "heard.log")
        with open(log, "rb") as warm:  # into the page cache
            while warm.read(1 << 20):
                pass
        refresh_command = [render, directory, out]
        one_core_command = ["taskset", "-c", "0"] + refresh_command
        wc_command = ["wc", "-l", log]
        elapsed(refresh_command)  # once more for the caches
        refresh, one_core, wc = best_times(refresh_command, one_core_command, wc_command)
        peak = peak_kb(refresh_command) / 1024
        megabytes = os.path.getsize(log) / 1e6
        print(f"{int(records):>9} {megabytes:>7.1f} {refresh:>10.4f} {one_core:>9.4f} {wc:>8.4f} "
              f"{refresh / wc:>6.1f} {one_core / wc:>6.1f} {refresh / one_core:>5.2f} {peak:>8.1f}")
PYTHON

# (a), (b) and (c) on a copy of the 1 M-record log, which they append to.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp "$logs/1000000/"* "$scratch/"
echo
"$build/bench/hearmap_refresh_cost" "$scratch" "$runs"
if [ "$watch_seconds" -gt 0 ]; then
  "$top/bench/watch-cpu.sh" "$render" "$logs/1000000" "$watch_seconds"
fi
if [ "$feed_seconds" -gt 0 ]; then
  echo
  "$top/bench/feed-load.sh" "$build/hearmap-feed" "$feed_seconds"
fi

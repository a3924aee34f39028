#!/usr/bin/env bash
# Measures the CPU an idle Hearmap uses: the program runs on the demo under a private Xvfb, and
# after its start-up the user and system time it spends over SECONDS (default 60) is printed as a
# share of one core, with the number of times its threads woke up a second. Refreshes (one every
# ten seconds) are part of idling.
#   bench/idle-cpu.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$top/build}
seconds=${2:-60}
[ -x "$build/hearmap" ] || { echo "no $build/hearmap: build first (./run-demo.sh or scripts/setup.sh)"; exit 1; }

source "$top/tests/e2e/lib.sh" "$build" "$top"
start_x
mkdir -p "$work/demo"
cp "$top/demo/"* "$work/demo/"
start_program "$work/demo"
[ -n "$(find_window "$caption_pattern" 10)" ] || { echo "the window did not appear"; exit 1; }
sleep 3

# CPU time in nanoseconds and voluntary context switches (each a wake-up after a sleep), summed
# over the program's threads.
cpu_ns() { cat /proc/"$program_pid"/task/*/schedstat | awk '{ sum += $1 } END { printf "%.0f", sum }'; }
wakeups() { cat /proc/"$program_pid"/task/*/status | awk '/^voluntary_ctxt_switches/ { sum += $2 } END { print sum }'; }
cpu_before=$(cpu_ns)
wakeups_before=$(wakeups)
start=$(date +%s%N)
sleep "$seconds"
cpu_after=$(cpu_ns)
wakeups_after=$(wakeups)
elapsed_ns=$(($(date +%s%N) - start))
awk -v cpu=$((cpu_after - cpu_before)) -v wakes=$((wakeups_after - wakeups_before)) -v ns="$elapsed_ns" \
  'BEGIN { printf "idle CPU over %.0f s: %.3f %% of one core, %.1f wake-ups a second\n", ns / 1e9, 100 * cpu / ns, wakes / (ns / 1e9) }'

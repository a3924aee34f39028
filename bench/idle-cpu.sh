#!/usr/bin/env bash
# Measures the CPU an idle Hearmap uses: the program runs on the demo under a private Xvfb, and
# after its start-up the user and system time it spends over SECONDS (default 60) is printed as a
# share of one core. Refreshes (one every ten seconds) are part of idling.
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

ticks() { awk '{print $14 + $15}' "/proc/$program_pid/stat"; }
hz=$(getconf CLK_TCK)
before=$(ticks)
start=$(date +%s%N)
sleep "$seconds"
after=$(ticks)
elapsed_ns=$(($(date +%s%N) - start))
awk -v t=$((after - before)) -v hz="$hz" -v ns="$elapsed_ns" \
  'BEGIN { printf "idle CPU over %.0f s: %.2f %% of one core (%d ticks at %d Hz)\n", ns / 1e9, 100 * t / hz / (ns / 1e9), t, hz }'

#!/usr/bin/env bash
# What the window program costs, and the same for another build beside it: time from start to the
# first picture on the screen, resident memory at that moment and settled (VmRSS), its peak
# (VmHWM), threads and idle CPU, each the median of RUNS runs (default 3) on the demo log under a
# private 24-bit Xvfb (with GLX, which a build on OpenGL needs). With two builds it prints the
# ratios second / first.
#
#   bench/window-footprint.sh BUILD_DIR [OTHER_BUILD_DIR]
#
# IDLE_SECONDS sets how long the idle CPU is measured in each run (default 20).
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
runs=${RUNS:-3}
idle_seconds=${IDLE_SECONDS:-20}
builds=()
for build in "$@"; do builds+=("$(cd "$build" && pwd)"); done
[ ${#builds[@]} -ge 1 ] || { echo "usage: bench/window-footprint.sh BUILD_DIR [OTHER_BUILD_DIR]" >&2; exit 2; }
for build in "${builds[@]}"; do
  [ -x "$build/hearmap" ] || { echo "no $build/hearmap: build it first" >&2; exit 1; }
done
render=${builds[0]}/hearmap-render
[ -x "$render" ] || render=${builds[-1]}/hearmap-render

source "$top/tests/e2e/lib.sh" "${builds[0]}" "$top"
start_x
"$render" "$top/demo" "$work/reference.png" 2>/dev/null
convert "$work/reference.png" -depth 8 rgb:"$work/reference.rgb"

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
figure() { tr ' ' '\n' | sed -n "s/^$1=//p"; }  # name < line

declare -A result
names=(first_picture_ms rss_first_kb rss_kb hwm_kb threads idle_cpu_percent)
for index in "${!builds[@]}"; do
  build=${builds[$index]}
  : >"$work/runs"
  for _ in $(seq "$runs"); do
    line=$(/usr/bin/python3 "$top/bench/window_footprint.py" "$build/hearmap" "$top/demo" "$work/reference.rgb" "$idle_seconds")
    [[ $line == *error=* ]] && { echo "$build: $line" >&2; exit 1; }
    echo "$line" >>"$work/runs"
  done
  echo "$build ($(git -C "$build" rev-parse --short HEAD 2>/dev/null || echo ?), median of $runs):"
  for name in "${names[@]}"; do
    result[$index.$name]=$(while read -r line; do figure "$name" <<<"$line"; done <"$work/runs" | median)
    printf '  %-18s %s\n' "$name" "${result[$index.$name]}"
  done
done
if [ ${#builds[@]} -ge 2 ]; then
  echo "ratios (second / first):"
  for name in "${names[@]}"; do
    awk -v a="${result[0.$name]}" -v b="${result[1.$name]}" -v n="$name" \
      'BEGIN { if (a > 0) printf "  %-18s %.3f\n", n, b / a; else printf "  %-18s -\n", n }'
  done
fi

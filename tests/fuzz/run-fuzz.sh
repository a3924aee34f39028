#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time.
#
#   tests/fuzz/run-fuzz.sh [SECONDS [BUILD_DIR]]     (default: 30 seconds each, build-fuzz)
#
# Each target starts from its committed seeds (tests/fuzz/corpus/<target>) and from what earlier
# runs found (BUILD_DIR/corpus/<target>, kept between runs so that longer runs build on each
# other). A crash, a sanitizer report, a disagreement with the rules, a timeout or a leak stops the
# target; the input that did it is left in BUILD_DIR/findings/ and the script fails.
# FUZZ_TARGETS="fuzz_refresh" picks targets; FUZZ_JOBS=2 runs two targets at a time.
set -uo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
seconds=${1:-30}
build=${2:-$top/build-fuzz}
# Every fuzz_*.cpp of this folder is a target (tests/fuzz/CMakeLists.txt builds them the same way).
all_targets=$(cd "$top/tests/fuzz" && for source in fuzz_*.cpp; do printf '%s ' "${source%.cpp}"; done)
targets=${FUZZ_TARGETS:-$all_targets}
jobs=${FUZZ_JOBS:-1}

# A new tree holds the fuzz targets alone; one made already keeps what else it holds (./run-tests.sh
# fuzzes in its clang tree, which has the sanitized unit tests too).
new_tree=()
[ -f "$build/CMakeCache.txt" ] || new_tree=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DHEARMAP_BUILD_TESTS=OFF
                                           -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
CC=${CC:-clang-14} CXX=${CXX:-clang++-14} cmake -S "$top" -B "$build" "${new_tree[@]}" \
  -DHEARMAP_FUZZ=ON -DHEARMAP_BUILD_DESKTOP=OFF >/dev/null || exit 1
# shellcheck disable=SC2086
cmake --build "$build" -j"$(nproc)" --target $targets >/dev/null || {
  cmake --build "$build" -j1 --target $targets 2>&1 | tail -30
  exit 1
}

mkdir -p "$build/findings"
run_one() {
  local target=$1
  local found="$build/corpus/$target" log="$build/findings/$target.log"
  mkdir -p "$found"
  # Every line break of print_text moves most of the surface: shorter inputs keep that target fast.
  local max_len=8192
  [ "$target" = fuzz_print_text ] && max_len=2048
  local options=()
  [ -f "$top/tests/fuzz/$target.dict" ] && options=(-dict="$top/tests/fuzz/$target.dict")
  # libFuzzer's length control grows its inputs slowly from short ones: in a run of seconds the
  # refreshes would meet no input over a few hundred bytes, and a long log (records across many
  # of the reader's buffers, long items) would never be tried. Without it they take any length
  # up to max_len from the start.
  case $target in fuzz_refresh | fuzz_refresh_sequence) options+=(-len_control=0) ;; esac
  # -timeout: one input may take at most 10 s (a hang is a finding); -rss_limit_mb bounds memory.
  # The outer limit ends a target that hangs outside any input (at its start, say), so that the
  # run fails instead of waiting for ever.
  local limit=$((seconds + 120))
  timeout --kill-after=10 "$limit" "$build/tests/fuzz/$target" "${options[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=$max_len \
    -print_final_stats=1 -artifact_prefix="$build/findings/$target-" \
    "$found" "$top/tests/fuzz/corpus/$target" >"$log" 2>&1
  local status=$?
  local runs
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$')
  if [ $status -eq 0 ]; then
    echo "$target: ${runs:-?} inputs in ${seconds} s, nothing found"
  else
    if [ $status -eq 124 ] || [ $status -eq 137 ]; then
      echo "$target: FAILED: still running $limit s after it started; see $log"
    else
      echo "$target: FAILED (status $status) after ${runs:-?} inputs; see $log"
    fi
    grep -E 'ERROR|disagrees|runtime error|SUMMARY|left|progress|Test unit written' "$log" | head -20
  fi
  return $status
}

failed=0
pids=()
for target in $targets; do
  if [ "$jobs" -gt 1 ]; then
    run_one "$target" &
    pids+=($!)
    if [ ${#pids[@]} -ge "$jobs" ]; then
      wait "${pids[0]}" || failed=1
      pids=("${pids[@]:1}")
    fi
  else
    run_one "$target" || failed=1
  fi
done
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
exit $failed

#!/usr/bin/env bash
# Builds Hearmap and runs its whole test suite on this machine, the quick parts first so that a
# fault shows within minutes: the unit and end-to-end tests (which start their own X server); the
# unit tests again under a clock moved to the turn of a year, (those of the second thread) with the
# thread sanitizer, and built with clang's address and undefined-behaviour sanitizers; the
# arm64 and armhf builds' tests under qemu; a short run of every fuzz target. Beside these, from
# the end of the native build on, a second lane: the two Windows builds' tests under wine, then the
# Debian package (built and checked). Installs what is missing first. Every part runs even when
# an earlier one failed; the status says whether all passed, and a table of each part's time ends
# the output.
#
#   ./run-tests.sh            everything
#   ./run-tests.sh --quick    the native build's unit and end-to-end tests and the layout check only
#                             (the edit loop)
#
# Every tree compiles through ccache. The trees: build/ (the program and its tests), build-clang/
# (sanitized unit tests and the fuzz targets, one clang tree), build-tsan/, build-win64/ and
# build-win32/ (with the one wine prefix in build-wine/), build-deb/ (the package's kept tree),
# build-arm64/ and build-armhf/ (with build-arm/ for their pictures).
# HEARMAP_FUZZ_SECONDS sets how long each fuzz target runs (default 20; 0 skips fuzzing).
set -uo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
quick=no
case "${1:-}" in
  --quick) quick=yes ;;
  "") ;;
  *) echo "usage: $0 [--quick]" >&2; exit 2 ;;
esac

status=0
# Each part's title, time and outcome, a line each: the table at the end. A lane that runs beside
# the main one keeps a file of its own.
lanes=$(mktemp -d)
trap 'rm -rf "$lanes"' EXIT
parts_file=$lanes/main.parts
part_title="" part_started=0 part_status=0
end_part() {
  [ -n "$part_title" ] || return 0
  printf '%s\t%d\t%s\n' "$part_title" $((SECONDS - part_started)) \
    "$([ $part_status -eq 0 ] && echo passed || echo FAILED)" >>"$parts_file"
  part_title=""
}
part() {  # title
  end_part
  part_title=$* part_started=$SECONDS part_status=0
  echo; echo "== $* (at ${SECONDS} s) =="
}
failed() { part_status=1; status=1; }

# The Windows parts run in a lane of their own beside the others, and the Debian package after
# them: under wine most of their time is spent waiting, which the other lane's builds use. The
# lane's output follows the main lane's.
second_lane_pid=""
start_second_lane() {
  (
    parts_file=$lanes/second.parts status=0 part_title=""
    part "Windows: installs, the two builds, the wine prefix"
    if "$top/tests/windows/run-wine-tests.sh" --prepare; then
      part "Windows: both builds' tests under wine (one X and one wine server)"
      "$top/tests/windows/run-wine-tests.sh" --prepared win64 win32 || failed
    else
      failed
    fi
    part "Debian package: built, lintian, its contents and its hearmap-render"
    # Built in a kept tree (build-deb/), without optimization across libraries at link time, so
    # that a rerun compiles only what changed; the unit tests ran in the other lane, so the package
    # build leaves them out (nocheck). Installing and removing the package on a fresh Debian 12
    # takes a chroot and several minutes: scripts/check-package.sh.
    mkdir -p "$top/build-deb"
    if DEB_BUILD_OPTIONS=nocheck "$top/scripts/build-deb.sh" --incremental "$top/build-deb" \
         >"$top/build-deb/build.log" 2>&1; then
      "$top/tests/package/check_deb.sh" "$(ls "$top"/build-deb/hearmap_*.deb)" "$top" || failed
    else
      tail -n 40 "$top/build-deb/build.log"
      echo "the package build failed (whole log: build-deb/build.log)"
      failed
    fi
    end_part
    exit $status
  ) >"$lanes/second.log" 2>&1 &
  second_lane_pid=$!
}
join_second_lane() {
  [ -n "$second_lane_pid" ] || return 0
  end_part
  wait "$second_lane_pid" || status=1
  echo; echo "==== the second lane (Windows, the package), run beside the parts above ===="
  cat "$lanes/second.log"
}

finish() {
  end_part
  echo
  echo "Time of each part (the second lane's, from Windows on, ran beside the others):"
  local title seconds outcome
  while IFS=$'\t' read -r title seconds outcome; do
    printf '  %-58s %5d s  %s\n' "$title" "$seconds" "$outcome"
  done < <(cat "$lanes/main.parts" "$lanes/second.parts" 2>/dev/null)
  printf '  %-58s %5d s\n' "whole run" "$SECONDS"
  echo
  [ $status -eq 0 ] && echo "all tests passed in ${SECONDS} s" || echo "SOME TESTS FAILED (after ${SECONDS} s)"
  exit $status
}
ccache=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

part "installs and the native build"
"$top/scripts/setup.sh" test "$top/build" || { failed; finish; }

[ $quick = yes ] || start_second_lane

part "native unit and end-to-end tests"
(cd "$top/build" && ctest --output-on-failure -j2 --timeout 600) || failed

part "layout of the C++ (clang-format, a dry run)"
"$top/tests/format_check.sh" || failed

[ $quick = yes ] && finish

part "unit tests under a clock moved to the first seconds of a new year"
# A test that reads today's date or the time of day instead of a clock of its own fails here.
(cd "$top/build" && "$top/tests/shifted-clock.sh" '2027-01-01 00:00:05 UTC' \
   ctest --output-on-failure -j2 --timeout 600 -E '^(e2e|layers)\.') || failed

part "thread sanitizer: the reader running ahead, the alerts' channels"
# The tests that run the reader on its second thread, built with ThreadSanitizer: its own, the
# changing logs and the hostile continuation runs (failures, Pause and close among them; the
# others take long there); and the alerts' delivery channels. Mostly one thread's work: it comes while the other lane compiles.
tsan="$top/build-tsan"
if cmake -S "$top" -B "$tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${ccache[@]}" -DHEARMAP_SANITIZE_THREAD=ON \
     "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" \
     -DHEARMAP_BUILD_DESKTOP=OFF >/dev/null &&
   cmake --build "$tsan" --target hearmap_thread_tests -j"$(nproc)" >/dev/null; then
  TSAN_OPTIONS=halt_on_error=1:abort_on_error=1 "$tsan/tests/hearmap_thread_tests" --gtest_brief=1 \
    --gtest_filter='ReadAhead.*:ReadAhead/ChangingLogFixture.*/ReadingAhead:Continuation.Hostile*:AlertChannel.*' ||
    failed
else
  echo "the thread sanitizer build failed"
  failed
fi

part "address and undefined-behaviour sanitizers (clang)"
# One clang tree holds the sanitized unit tests and the fuzz targets (fuzzed at the end). Also the
# end-to-end checks of odd paths and of a log changed by other processes, on the sanitized
# hearmap-render (the 100 MB checks would measure the sanitizer's memory, not the program's). The
# layer probes are the native build's: they look at include paths, the same in every tree.
clang_tree="$top/build-clang"
# Its debug information is line tables only (what a sanitizer's report needs), as the thread
# sanitizer's: the full kind is a quarter of the compile.
if cmake -S "$top" -B "$clang_tree" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${ccache[@]}" \
     "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -gline-tables-only -DNDEBUG" \
     -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DHEARMAP_SANITIZE=ON -DHEARMAP_FUZZ=ON \
     -DHEARMAP_BUILD_DESKTOP=OFF >/dev/null &&
   cmake --build "$clang_tree" -j"$(nproc)" >/dev/null; then
  # Added to what the caller gave (a moved clock's run gives an option of its own).
  sanitizers=(ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=1:abort_on_error=1" UBSAN_OPTIONS=print_stacktrace=1)
  (cd "$clang_tree" && env "${sanitizers[@]}" ctest --output-on-failure -j2 --timeout 600 -E '^(e2e|layers)\.') || failed
  (cd "$clang_tree" && env "${sanitizers[@]}" ctest --output-on-failure --timeout 600 \
     -R '^e2e\.(odd_paths|log_under_change)_test$') || failed
else
  echo "the sanitizer build failed"
  failed
fi

part "ARM (arm64, armhf): cross builds, their unit tests and pictures under qemu"
# The Raspberry Pi's architectures: unit tests, pictures and reports equal to amd64's, the arm64
# window on Xvfb. Their packages and the install into an arm64 root take long (a root is made
# once in some ten minutes): tests/arm/run-arm-tests.sh alone runs them too.
HEARMAP_ARM_PACKAGES=${HEARMAP_ARM_PACKAGES:-0} "$top/tests/arm/run-arm-tests.sh" || failed

fuzz_seconds=${HEARMAP_FUZZ_SECONDS:-20}
if [ "$fuzz_seconds" -gt 0 ]; then
  part "fuzzing, $fuzz_seconds s per target, two at a time"
  FUZZ_JOBS=2 "$top/tests/fuzz/run-fuzz.sh" "$fuzz_seconds" "$clang_tree" || failed
fi

join_second_lane

finish

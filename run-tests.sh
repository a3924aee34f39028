#!/usr/bin/env bash
# Builds Hearmap and runs its whole test suite on this machine: the unit tests, the end-to-end
# tests (which start their own X server), the unit tests again built with the address and
# undefined-behaviour sanitizers and those of the second thread with the thread sanitizer, the
# Debian package (built and checked), the two Windows builds'
# tests under wine, and a short run of every fuzz target. Installs what is missing first. Every
# part runs even when an earlier one failed; the status says whether all passed.
#
# HEARMAP_FUZZ_SECONDS sets how long each fuzz target runs (default 20; 0 skips fuzzing).
set -uo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
"$top/scripts/setup.sh" test "$top/build" || exit 1
status=0
part() { echo; echo "== $* (at ${SECONDS} s) =="; }

part "unit and end-to-end tests"
(cd "$top/build" && ctest --output-on-failure -j2 --timeout 600) || status=1

part "unit tests under a clock moved to the first seconds of a new year"
# A test that reads today's date or the time of day instead of a clock of its own fails here.
(cd "$top/build" && "$top/tests/shifted-clock.sh" '2027-01-01 00:00:05 UTC' \
   ctest --output-on-failure -j2 --timeout 600 -E '^(e2e|layers)\.') || status=1

part "unit tests with the address and undefined-behaviour sanitizers"
# Also the end-to-end checks of odd paths and of a log changed by other processes, on the sanitized
# hearmap-render (the 100 MB checks would measure the sanitizer's memory, not the program's).
asan="$top/build-asan"
if cmake -S "$top" -B "$asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHEARMAP_SANITIZE=ON \
     -DHEARMAP_BUILD_DESKTOP=OFF >/dev/null &&
   cmake --build "$asan" -j"$(nproc)" >/dev/null; then
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1
  (cd "$asan" && ctest --output-on-failure -j2 --timeout 600 -E '^e2e\.') || status=1
  (cd "$asan" && ctest --output-on-failure --timeout 600 -R '^e2e\.(odd_paths|log_under_change)_test$') || status=1
  unset ASAN_OPTIONS UBSAN_OPTIONS
else
  echo "the sanitizer build failed"
  status=1
fi

part "unit tests of the reader running ahead with the thread sanitizer"
# The tests that run the reader on its second thread, built with ThreadSanitizer: its own, the
# changing logs and the hostile continuation runs (failures, Pause and close among them; the
# others take long there).
tsan="$top/build-tsan"
if cmake -S "$top" -B "$tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHEARMAP_SANITIZE_THREAD=ON \
     -DHEARMAP_BUILD_DESKTOP=OFF >/dev/null &&
   cmake --build "$tsan" --target hearmap_tests -j"$(nproc)" >/dev/null; then
  TSAN_OPTIONS=halt_on_error=1:abort_on_error=1 "$tsan/tests/hearmap_tests" --gtest_brief=1 \
    --gtest_filter='ReadAhead.*:ReadAhead/ChangingLogFixture.*/ReadingAhead:Continuation.Hostile*' ||
    status=1
else
  echo "the thread sanitizer build failed"
  status=1
fi

part "Debian package: dpkg-buildpackage, lintian, its contents and its hearmap-render"
# The unit tests ran above, so the package build leaves them out (nocheck). Installing and removing
# the package on a fresh Debian 12 takes a chroot and several minutes: scripts/check-package.sh.
mkdir -p "$top/build-deb"
if DEB_BUILD_OPTIONS=nocheck "$top/scripts/build-deb.sh" "$top/build-deb" >"$top/build-deb/build.log" 2>&1; then
  "$top/tests/package/check_deb.sh" "$(ls "$top"/build-deb/hearmap_*.deb)" "$top" || status=1
else
  tail -n 40 "$top/build-deb/build.log"
  echo "the package build failed (whole log: build-deb/build.log)"
  status=1
fi

part "Windows builds: unit tests under wine"
"$top/tests/windows/run-wine-tests.sh" || status=1

part "ARM (arm64, armhf): cross builds under qemu, pictures against amd64's, packages, an arm64 root"
"$top/tests/arm/run-arm-tests.sh" || status=1

fuzz_seconds=${HEARMAP_FUZZ_SECONDS:-20}
if [ "$fuzz_seconds" -gt 0 ]; then
  part "fuzzing, $fuzz_seconds s per target"
  "$top/tests/fuzz/run-fuzz.sh" "$fuzz_seconds" "$top/build-fuzz" || status=1
fi

echo
[ $status -eq 0 ] && echo "all tests passed in ${SECONDS} s" || echo "SOME TESTS FAILED (after ${SECONDS} s)"
exit $status

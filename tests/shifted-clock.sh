#!/usr/bin/env bash
# Runs a command, a test binary or ctest, under a clock moved elsewhere in the calendar (Debian's
# faketime), so that a test that reads today's date or the time of day instead of a clock or file
# time of its own shows:
#
#   tests/shifted-clock.sh WHEN COMMAND...
#
# WHEN is an instant, '2027-01-01 00:00:05 UTC' (the clock starts there when the command starts
# and runs on, the same in every process the command starts), or a shift from now, '+2d'.
#   tests/shifted-clock.sh '2027-03-14 23:59:50 UTC' build/tests/hearmap_tests --gtest_brief=1
#   tests/shifted-clock.sh +2d ctest --test-dir build -R '^e2e\.'
#
# What libfaketime needs to show the programs a clock they could meet on a real machine:
# - only the calendar clock moves: with the monotonic clock moved too, timed waits (condition
#   variables) never end;
# - file times are left as they are, both ways: read unmoved (NO_FAKE_STAT) and set unmoved (no
#   FAKE_UTIME), so a time a test sets reads back as set. Our Linux programs' stat64 passes
#   libfaketime by anyway, but wine's reads do not: moved, the Windows builds read a log's time two
#   days off what the Linux build reads;
# - an instant is given to faketime as a date, which it turns into a shift: given as '@...' each
#   process would start at the instant anew, and file times set would not be moved back;
# - programs that qemu-user emulates (the ARM builds, 32-bit wine where the kernel runs no 32-bit
#   code) keep the real clock: this machine's libfaketime cannot load in them, and the 32-bit
#   builds of libfaketime hang at start under qemu. qemu leaves LD_PRELOAD out of what it runs
#   (QEMU_UNSET_ENV);
# - AddressSanitizer's allocator reads the monotonic clock the first time it maps memory for a size
#   of block; when that is the program's first clock read, libfaketime starts itself there, asks
#   for memory and waits for ever on the allocator's lock (the fuzz targets hung so at start).
#   allocator_release_to_os_interval_ms=-1 takes that read away: freed memory then stays with the
#   program, which no test measures under the sanitizer;
# - man-db runs its helpers under a system-call filter (seccomp) that refuses libfaketime's
#   semaphores, so they end at start and man fails (systemd-analyze verify reads the units' man
#   pages through it): MAN_DISABLE_SECCOMP;
# - Python's sleeps fail (EINVAL) and openbox loses its X connection (EINTR) under libfaketime, so
#   the end-to-end tests' Python helpers and window manager, whose time nothing reads, run on the
#   real clock. So does WSJT-X: the decodes it sends and writes take their time from the
#   recording's name, not from its clock, and on new machines, with the whole suite running beside
#   it, a decoder's first start under libfaketime twice showed no main window within minutes
#   (never on the real clock). JTDX stays on the moved clock: it names its month files by it.
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: $0 WHEN COMMAND..." >&2; exit 2; }
when=$1
shift
command -v faketime >/dev/null || { echo "faketime is missing (scripts/setup.sh test installs it)" >&2; exit 1; }

real_clock=$(mktemp -d /tmp/hearmap-real-clock-XXXXXX)
trap 'rm -rf "$real_clock"' EXIT
# The tool is looked for when it runs, not now: the command may install it (a new machine's run).
# The wrappers of a moved clock inside this one (a test that moves its own) are passed over too.
for tool in python3 openbox wsjtx; do
  cat >"$real_clock/$tool" <<WRAPPER
#!/bin/sh
IFS=:
for dir in \$PATH; do
  case \$dir in /tmp/hearmap-real-clock-*) continue ;; esac
  [ -x "\$dir/$tool" ] && LD_PRELOAD= exec "\$dir/$tool" "\$@"
done
echo "$tool: not found" >&2
exit 127
WRAPPER
  chmod +x "$real_clock/$tool"
done

case $when in
  [+-]*) shift_args=(-f "$when") ;;
  *) shift_args=("$when") ;;
esac
# A clock moved already (an end-to-end test that moves its own clock, run under a moved clock) is
# replaced, not moved again: faketime reckons the shift on the real clock.
status=0
env -u LD_PRELOAD -u FAKETIME -u FAKETIME_SHARED PATH="$real_clock:$PATH" FAKETIME_DONT_FAKE_MONOTONIC=1 NO_FAKE_STAT=1 \
  QEMU_UNSET_ENV=LD_PRELOAD MAN_DISABLE_SECCOMP=1 ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}allocator_release_to_os_interval_ms=-1" faketime "${shift_args[@]}" "$@" || status=$?
exit $status

#!/usr/bin/env bash
# Builds Hearmap's two Windows builds and runs their tests under wine: the unit tests of the 64-bit
# build under wine64, those of the 32-bit build under 32-bit wine. Installs what is missing first
# (with sudo when not root).
#
#   tests/windows/run-wine-tests.sh [win64] [win32]        (default: both)
#   tests/windows/run-wine-tests.sh --prepare              builds both, installs wine, makes the prefix
#   tests/windows/run-wine-tests.sh --prepared [win64] [win32]   the tests alone, on what --prepare made
#
# The unit tests run as a few shards, one wine process each (ctest in the build's tree); a failing
# shard's output names its failing cases. Both builds run in one wine prefix (wine-env.sh), and
# every test on one X server and one wine server, started once (restarted only by the installer's
# test, for the screen's scale).
# Through qemu, the long randomized cases run one round in HEARMAP_WINE32_ONE_IN (default 8; the
# tests read it as HEARMAP_LONG_CASES_ONE_IN): the 64-bit build runs them whole, and the 32-bit
# code differs from it in the width of its pointers, not in its rules.
#
# Then the end-to-end tests under a private Xvfb (tests/windows/e2e_test.sh): in full on the 64-bit
# build, as a smoke test (window, picture, one dialog, exit code) on the 32-bit build; the feed's
# (tests/windows/feed_e2e_test.sh, 64-bit: datagrams, ALL.TXT, the day's move, the command file); and the
# installer of each (tests/windows/installer_test.sh: in full, and without the upgrade). They compare
# with the Linux build's hearmap-render (build/, as ./run-tests.sh makes it). HEARMAP_E2E_SHOTS names
# a folder that keeps their screenshots.
#
# This machine's kernel may run no 32-bit x86 code. Then 32-bit wine runs through qemu's user
# emulator: qemu 10 from Debian's bookworm-backports (Debian 12's qemu 7.2 cannot run wine),
# fetched through a private sources list (from the machine's own Debian mirror) into
# build-win32/qemu/ and registered for i386 programs (binfmt_misc) only while the tests run. HEARMAP_WINE32_QEMU=1 uses qemu even where the kernel
# runs 32-bit programs itself (to try the emulated setup on such a machine).
set -uo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
source "$top/tests/windows/wine-env.sh"
source "$top/scripts/ensure-packages.sh"
stage=all
case "${1:-}" in
  --prepare) stage=prepare; shift ;;
  --prepared) stage=tests; shift ;;
esac
builds=("$@")
[ ${#builds[@]} -gt 0 ] || builds=(win64 win32)
status=0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
part() { echo; echo "== $* (at ${SECONDS} s) =="; }
wants() { [[ " ${builds[*]} " == *" $1 "* ]]; }

if [ $stage != tests ]; then
  part "Windows builds"
  # Without LTO: the tests look at what the code does, and LTO would only lengthen every link.
  HEARMAP_LTO=OFF "$top/scripts/build-windows.sh" "${builds[@]}" || exit 1
fi

part "wine"
# 32-bit wine for the 32-bit build and for the installers of both; PulseAudio, its recorder and
# sox for the alerts' tone of the launcher's test.
packages=(xvfb xauth xdotool x11-utils imagemagick python3-xlib openbox icoutils wine64 wine32:i386
          pulseaudio pulseaudio-utils sox)
package_installed wine32:i386 || ensure_architecture i386 || exit 1
ensure_packages --quiet "${packages[@]}" || exit 1

# --- 32-bit programs through qemu, when the kernel cannot run them itself ---
binfmt=/proc/sys/fs/binfmt_misc
binfmt_entry=""
unregister_qemu() {
  [ -n "$binfmt_entry" ] && [ -e "$binfmt/$binfmt_entry" ] && echo -1 | $sudo tee "$binfmt/$binfmt_entry" >/dev/null
  binfmt_entry=""
}
trap unregister_qemu EXIT
kernel_runs_i386() { /usr/lib/wine/wine --version >/dev/null 2>&1; }
register_qemu() {
  [ "${HEARMAP_WINE32_QEMU:-0}" = 1 ] || ! kernel_runs_i386 || return 0
  local qemu_dir=$top/build-win32/qemu
  local qemu=$qemu_dir/usr/bin/qemu-i386
  if [ ! -x "$qemu" ]; then
    mkdir -p "$qemu_dir"
    local mirror
    mirror=$("$top/scripts/apt-mirror.sh" bookworm) || return 1
    (cd "$qemu_dir" &&
     "$top/scripts/private-apt.sh" "$qemu_dir/apt" \
       "deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror bookworm-backports main" \
       download qemu-user &&
     dpkg-deb -x qemu-user_*.deb . && rm -f qemu-user_*.deb) || return 1
  fi
  [ -e "$binfmt/register" ] || $sudo mount -t binfmt_misc binfmt_misc "$binfmt" || return 1
  binfmt_entry=hearmap-qemu-i386
  [ -e "$binfmt/$binfmt_entry" ] && echo -1 | $sudo tee "$binfmt/$binfmt_entry" >/dev/null
  # Any 32-bit x86 ELF program; F: the emulator is opened now, so it serves every mount namespace.
  printf '%s' ":$binfmt_entry:M::\\x7fELF\\x01\\x01\\x01\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x02\\x00\\x03\\x00:\\xff\\xff\\xff\\xff\\xff\\xfe\\xfe\\x00\\xff\\xff\\xff\\xff\\xff\\xff\\xff\\xff\\xfe\\xff\\xff\\xff:$qemu:OCF" |
    $sudo tee "$binfmt/register" >/dev/null || { binfmt_entry=""; return 1; }
  kernel_runs_i386
}

# Makes the prefix when it is missing (always by the 64-bit loader, which gives it both halves),
# keeps its wine server up, with wine's services, while the tests run.
start_wine() {
  wine_env 64
  # A prefix made while 32-bit programs could not run has no 32-bit half, which the 32-bit build
  # and the installers (32-bit programs) need: it is made again.
  if [ -f "$WINEPREFIX/system.reg" ] && [ $qemu_ready = yes ] &&
     [ ! -f "$WINEPREFIX/drive_c/windows/syswow64/kernel32.dll" ]; then
    echo "The wine prefix $WINEPREFIX has no 32-bit half: making it again"
    "$WINESERVER" -k 2>/dev/null
    rm -rf "$WINEPREFIX"
  fi
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "Making the wine prefix $WINEPREFIX"
    mkdir -p "$(dirname "$WINEPREFIX")"
    /usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1
    "$WINESERVER" -w
  fi
  wine_ready
}
stop_wine() { [ -z "${WINESERVER:-}" ] || { "$WINESERVER" -k 2>/dev/null; "$WINESERVER" -w 2>/dev/null; }; }

run_e2e_tests() {  # build_name bits full|smoke
  local started=$SECONDS
  if [ ! -x "$top/build/hearmap-render" ]; then
    echo "the end-to-end tests need the Linux build's hearmap-render (build/): run ./run-tests.sh"
    status=1
    return
  fi
  bash "$top/tests/windows/e2e_test.sh" "$2" "$3" "$top/build-$1" "$top/build" "$top" || status=1
  echo "end-to-end tests of build-$1 ($3): $((SECONDS - started)) s"
}

run_feed_test() {  # build_name bits
  local started=$SECONDS
  bash "$top/tests/windows/feed_e2e_test.sh" "$2" "$top/build-$1" "$top/build" "$top" || status=1
  echo "feed test of build-$1: $((SECONDS - started)) s"
}

run_installer_test() {  # build_name bits full|smoke
  local started=$SECONDS
  bash "$top/tests/windows/installer_test.sh" "$2" "$3" "$top/build-$1" "$top/build" "$top" || status=1
  echo "installer test of build-$1 ($3): $((SECONDS - started)) s"
}

# One X server for the whole stage, the size the installer's test needs (the window at 150 %,
# framed): the unit tests of the desktop make real windows and menus, and wine's server, which
# keeps the display it began with, serves every test on it (wine-lib.sh's wine_session).
work=$(mktemp -d /tmp/hearmap-wine-stage-XXXXXX)
source "$top/tests/e2e/x-server.sh"
trap 'stop_wine; stop_x; rm -rf "$work"; unregister_qemu' EXIT

run_unit_tests() {  # build_name bits jobs
  local started=$SECONDS
  wine_env "$2"
  local one_in=1
  [ "$2" = 32 ] && [ $qemu_used = yes ] && one_in=${HEARMAP_WINE32_ONE_IN:-8}
  (cd "$top/build-$1" && HEARMAP_LONG_CASES_ONE_IN=$one_in ctest --output-on-failure -j"$3" --timeout 1200) ||
    status=1
  echo "unit tests of build-$1 under wine (one round in $one_in of the long randomized cases): $((SECONDS - started)) s"
}

# The installers are 32-bit programs (NSIS's), whichever build they install: they run through the
# 32-bit loader, under qemu where the kernel needs it.
qemu_ready=no
register_qemu && qemu_ready=yes
# Whether 32-bit programs run through qemu: registered here, or by whoever registered it before.
qemu_used=no
for entry in "$binfmt"/*; do
  [ -f "$entry" ] && [ "$(head -n 1 "$entry" 2>/dev/null)" = enabled ] && grep -q '^interpreter .*qemu-i386' "$entry" &&
    qemu_used=yes
done
no_qemu() { echo "32-bit programs cannot be run here (no qemu for i386 could be registered)"; status=1; }

start_x 1280x1024
if [ $stage = prepare ]; then
  # The one prefix, made with its 32-bit half while 32-bit programs can run.
  [ $qemu_ready = yes ] || no_qemu
  start_wine
  exit $status
fi
start_wine
export HEARMAP_WINE_DISPLAY=$DISPLAY

# The tests that start a window manager come last: one that has gone leaves marks on the display.
if wants win64; then
  part "unit tests of the 64-bit build under wine64"
  run_unit_tests win64 64 2
  part "end-to-end tests of the 64-bit build under wine64 and Xvfb"
  run_e2e_tests win64 64 full
  part "hearmap-feed.exe of the 64-bit build under wine64 and Xvfb"
  run_feed_test win64 64
fi
if wants win32; then
  part "unit tests of the 32-bit build under wine (through qemu where needed)"
  if [ $qemu_ready = yes ]; then
    run_unit_tests win32 32 2
    part "smoke test of the 32-bit build under wine and Xvfb"
    run_e2e_tests win32 32 smoke
  else
    no_qemu
  fi
fi
if wants win64; then
  part "the 64-bit build's installer under wine and Xvfb"
  if [ $qemu_ready = yes ]; then run_installer_test win64 64 full; else no_qemu; fi
  part "Hearmap with WSJT-X feed from the 64-bit build's installer under wine and Xvfb"
  if [ $qemu_ready = yes ]; then bash "$top/tests/windows/launcher_test.sh" 64 "$top/build-win64" "$top/build" "$top" || status=1; else no_qemu; fi
fi
if wants win32 && [ $qemu_ready = yes ]; then
  part "the 32-bit build's installer under wine and Xvfb"
  run_installer_test win32 32 smoke
fi

exit $status

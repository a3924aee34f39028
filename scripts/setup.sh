#!/usr/bin/env bash
# Installs what Hearmap needs from Debian's packages (only what is missing, with sudo when not
# root) and configures and builds it: the build begins once its own packages are there.
#
#   scripts/setup.sh run|test [BUILD_DIR]
#
# "run" installs what the program and its demo need; "test" adds the test tools (GoogleTest,
# Xvfb and the X utilities the end-to-end tests drive the window with, clang for the sanitizer
# and fuzzing builds, the Debian packaging tools and the validators of the desktop files, and
# WSJT-X with its decoder jt9 and simulator ft8sim, and JTDX with the Qt library its package
# leaves out, which the feed's tests drive, the servers its alerts meet on a desktop (a session bus,
# the notification server dunst, PulseAudio with its recorder, and sox to measure what it recorded),
# faketime, which runs the unit tests again under a clock set elsewhere in the calendar, iproute2
# and e2fsprogs, with which the tests make a network of their own and a disk that fails, and
# OpenSSH's client and server, through which the window is tried as ssh -X forwards it, and socat,
# a socket proxy that passes no file descriptors).
set -euo pipefail

purpose=${1:-run}
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${2:-$top/build}
source "$top/scripts/ensure-packages.sh"

# What configuring and building takes; for "test", GoogleTest too.
build_packages=(g++ cmake make ccache pkg-config libpng-dev libxxhash-dev libx11-dev libxext-dev libx11-xcb-dev
                libxcb-shm0-dev libsystemd-dev libpulse-dev libasound2-dev)
run_packages=(xdg-utils)
test_packages=()
if [ "$purpose" = test ]; then
  build_packages+=(googletest libgtest-dev)
  test_packages=(libbenchmark-dev xvfb xauth xdotool x11-utils x11-apps x11-xserver-utils
                 imagemagick file python3 python3-xlib openbox zenity clang-14 libclang-rt-14-dev clang-format-14 time
                 dpkg-dev debhelper lintian desktop-file-utils appstream librsvg2-bin wsjtx
                 jtdx libqt5websockets5 faketime iproute2 e2fsprogs dbus-daemon dbus-bin dunst pulseaudio
                 pulseaudio-utils sox openssh-client openssh-server socat)
fi

# Compiles go through ccache, so that a tree built again, or anew, compiles only what changed.
configure_and_build() {
  cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
    -DHEARMAP_BUILD_TESTS=$([ "$purpose" = test ] && echo ON || echo OFF) >/dev/null &&
  cmake --build "$build" -j"$(nproc)"
}

ensure_packages "${build_packages[@]}"
# The rest is not needed to build: on a new machine it installs while the build runs (the download
# and the unpacking leave the processors mostly idle), and the build's output follows.
build_log=$(mktemp)
trap 'rm -f "$build_log"' EXIT
configure_and_build >"$build_log" 2>&1 &
builder=$!
installed=0
ensure_packages "${run_packages[@]}" "${test_packages[@]}" || installed=$?
built=0
wait $builder || built=$?
cat "$build_log"
[ $installed -eq 0 ] || { echo "setup.sh: the installs failed" >&2; exit $installed; }
[ $built -eq 0 ] || { echo "setup.sh: the build failed" >&2; exit $built; }

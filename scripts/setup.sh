#!/usr/bin/env bash
# Installs what Hearmap needs from Debian's packages (only what is missing, with sudo when not
# root), then configures and builds it.
#
#   scripts/setup.sh run|test [BUILD_DIR]
#
# "run" installs what the program and its demo need; "test" adds the test tools (GoogleTest,
# Xvfb and the X utilities the end-to-end tests drive the window with, clang for the sanitizer
# and fuzzing builds, the Debian packaging tools and the validators of the desktop files, and
# WSJT-X with its decoder jt9 and simulator ft8sim, and JTDX with the Qt library its package
# leaves out, which the feed's tests drive, and faketime, which runs the unit tests again under a
# clock set elsewhere in the calendar).
set -euo pipefail

purpose=${1:-run}
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${2:-$top/build}
source "$top/scripts/ensure-packages.sh"

packages=(g++ cmake make pkg-config libpng-dev libxxhash-dev libx11-dev libxext-dev xdg-utils)
if [ "$purpose" = test ]; then
  packages+=(googletest libgtest-dev libbenchmark-dev xvfb xauth xdotool x11-utils x11-apps x11-xserver-utils
             imagemagick file python3 python3-xlib openbox clang-14 libclang-rt-14-dev clang-format-14 time
             dpkg-dev debhelper lintian desktop-file-utils appstream librsvg2-bin wsjtx
             jtdx libqt5websockets5 faketime)
fi

ensure_packages "${packages[@]}"

cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DHEARMAP_BUILD_TESTS=$([ "$purpose" = test ] && echo ON || echo OFF) >/dev/null
cmake --build "$build" -j"$(nproc)"

#!/usr/bin/env bash
# Installs what building and testing Hearmap for the Raspberry Pi's architectures takes on an
# amd64 Debian 12 (only what is missing, with sudo when not root): for each architecture named, the
# cross compiler, the -dev packages of the libraries Hearmap links in that architecture (multiarch,
# beside the machine's own) and qemu's user emulator that runs the programs built.
#
#   scripts/setup-arm.sh [arm64] [armhf]        (default: both)
#
# Prints nothing when everything is there.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$top/scripts/ensure-packages.sh"
arches=("$@")
[ ${#arches[@]} -gt 0 ] || arches=(arm64 armhf)

packages=(qemu-user cmake make pkg-config libxxhash-dev)
for arch in "${arches[@]}"; do
  case $arch in
    arm64) triplet=aarch64-linux-gnu ;;
    armhf) triplet=arm-linux-gnueabihf ;;
    *) echo "setup-arm.sh: unknown architecture $arch (arm64 or armhf)" >&2; exit 2 ;;
  esac
  ensure_architecture "$arch"
  # libstdc++6 of the architecture itself: the cross compiler's own copy is not where qemu's
  # multiarch loader looks, and the programs built need it to start.
  packages+=("g++-$triplet" "libc6:$arch" "libstdc++6:$arch" "libpng-dev:$arch" "libx11-dev:$arch" "libxext-dev:$arch"
             "libx11-xcb-dev:$arch" "libxcb-shm0-dev:$arch" "libsystemd-dev:$arch" "libpulse-dev:$arch"
             "libasound2-dev:$arch" "libgtest-dev:$arch")
done
ensure_packages --quiet "${packages[@]}"

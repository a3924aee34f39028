#!/usr/bin/env bash
# Hearmap's arm64 package on an arm64 Debian 12, from an amd64 machine: a Debian 12 root of
# arm64 (debootstrap --foreign, finished inside it) installs the package with
# `apt-get install ./hearmap_*.deb` and its dependencies from Debian's archive, and there
# hearmap-render draws the demo chart as docs/demo-chart.png holds it, and hearmap-feed answers
# --help. The root's programs run through qemu's static user emulator, registered for arm64
# programs (binfmt_misc) only while this runs. Needs root (asks sudo otherwise).
#
#   tests/arm/arm64-root.sh DEB [WORK_DIR]        # default: build-arm/root in the source tree
#
# The base system takes several minutes under emulation: it is made once and kept in WORK_DIR as
# a tarball, from which each run starts a fresh root; delete it to start from scratch. Where this
# machine cannot run arm64 programs (no binfmt_misc to register with), says so and is skipped
# (status 0). The root uses the machine's own Debian mirror (scripts/apt-mirror.sh).
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
if [ "$(id -u)" -ne 0 ]; then
  exec sudo "$0" "$@"
fi
deb=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
work=$(mkdir -p "${2:-$top/build-arm/root}" && cd "${2:-$top/build-arm/root}" && pwd)
mirror=${HEARMAP_DEBIAN_MIRROR:-$("$top/scripts/apt-mirror.sh" bookworm)}
base=$work/bookworm-arm64.tar
root=$work/fresh
started=$SECONDS
step() { echo "-- $* (at $((SECONDS - started)) s)"; }

source "$top/scripts/ensure-packages.sh"
ensure_packages --quiet debootstrap debian-archive-keyring

# qemu's static emulator, taken from Debian's package without installing it (its maintainer
# scripts would register it for good).
qemu=$work/qemu/usr/bin/qemu-aarch64-static
if [ ! -x "$qemu" ]; then
  rm -rf "$work/qemu"
  mkdir -p "$work/qemu"
  (cd "$work/qemu" && apt-get download -qq qemu-user-static && dpkg-deb -x qemu-user-static_*.deb . &&
   rm -f qemu-user-static_*.deb) || { echo "cannot fetch qemu-user-static"; exit 1; }
fi

mounted=()
binfmt=/proc/sys/fs/binfmt_misc
entry=hearmap-qemu-aarch64
cleanup() {
  local index
  for ((index = ${#mounted[@]} - 1; index >= 0; --index)); do umount -l "${mounted[index]}" 2>/dev/null || true; done
  [ -e "$binfmt/$entry" ] && echo -1 >"$binfmt/$entry"
  rm -rf "$root"
}
trap cleanup EXIT

# Any arm64 ELF program; F: the emulator is opened now, so that it serves inside the root too.
register() {
  [ -e "$binfmt/register" ] || mount -t binfmt_misc binfmt_misc "$binfmt" 2>/dev/null || return 1
  [ -e "$binfmt/$entry" ] && echo -1 >"$binfmt/$entry"
  printf '%s' ":$entry:M::\\x7fELF\\x02\\x01\\x01\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x02\\x00\\xb7\\x00:\\xff\\xff\\xff\\xff\\xff\\xff\\xff\\x00\\xff\\xff\\xff\\xff\\xff\\xff\\xff\\xff\\xfe\\xff\\xff\\xff:$qemu:F" \
    >"$binfmt/register" 2>/dev/null
}
if ! register; then
  echo "SKIPPED: this machine cannot run arm64 programs (binfmt_misc cannot be mounted or written here),"
  echo "so the arm64 package was not installed into an arm64 Debian 12 root"
  exit 0
fi

in_root() {  # shell commands
  chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive /bin/bash -euo pipefail -c "$1"
}

if [ ! -s "$base" ]; then
  step "making an arm64 Debian 12 base system with debootstrap (once)"
  rm -rf "$root"
  debootstrap --arch=arm64 --foreign --variant=minbase bookworm "$root" "$mirror" >"$work/debootstrap.log" 2>&1 &&
    chroot "$root" /debootstrap/debootstrap --second-stage >>"$work/debootstrap.log" 2>&1 ||
    { tail -n 20 "$work/debootstrap.log"; exit 1; }
  echo "deb $mirror bookworm main" >"$root/etc/apt/sources.list"
  tar -C "$root" -cf "$base.part" . && mv "$base.part" "$base"
  rm -rf "$root"
fi

step "a fresh root from the base system"
rm -rf "$root"
mkdir -p "$root"
tar -C "$root" -xf "$base"
cp /etc/resolv.conf "$root/etc/resolv.conf"
mount -t proc proc "$root/proc" && mounted+=("$root/proc")
mount --bind /dev "$root/dev" && mounted+=("$root/dev")
mkdir -p "$root/root/demo"
cp "$deb" "$root/root/"
cp "$top/demo/heard.log" "$top/demo/Hearmap.SET" "$root/root/demo/"
cp "$top/docs/demo-chart.png" "$root/root/"

step "apt-get install ./$(basename "$deb")"
in_root "uname -m; dpkg --print-architecture; apt-get -qq update && cd /root && apt-get install -y ./$(basename "$deb")" \
  >"$work/install.log" 2>&1 || { tail -n 30 "$work/install.log"; echo "FAIL: apt-get install in the arm64 root"; exit 1; }
echo "apt installed $(grep -c "^Setting up " "$work/install.log") packages into a root whose dpkg is $(sed -n 2p "$work/install.log") (machine $(sed -n 1p "$work/install.log"))"

step "the installed programs"
in_root '
  failures=0
  fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
  file_type=$(od -An -tx1 -j18 -N2 /usr/bin/hearmap-render | tr -d " ")
  [ "$file_type" = b700 ] || fail "/usr/bin/hearmap-render is not an arm64 program (machine $file_type)"
  hearmap-render --version
  hearmap-render /root/demo /root/chart.png || fail "hearmap-render cannot draw the demo"
  cmp /root/chart.png /root/demo-chart.png || fail "the demo chart differs from docs/demo-chart.png"
  hearmap-feed --help >/root/feed-help || fail "hearmap-feed --help"
  head -n 1 /root/feed-help
  exit $((failures > 0))'
echo "the arm64 package installs and runs in an arm64 Debian 12 root"

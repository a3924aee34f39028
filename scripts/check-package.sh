#!/usr/bin/env bash
# The whole check of Hearmap's Debian package on a fresh Debian 12, in chroots made with
# debootstrap (needs root; asks sudo otherwise):
#   1. in a fresh chroot, scripts/build-deb.sh builds the package as the README says (it installs
#      the build dependencies itself and runs the unit tests), and lintian shows no error;
#   2. in another fresh chroot, `apt-get install ./hearmap_*.deb` installs it with its
#      dependencies from Debian's archive; hearmap starts (--version), hearmap-render from
#      /usr/bin draws the demo chart of the README, desktop-file-validate and appstreamcli
#      validate pass on the installed files; `apt-get purge` and `apt-get autoremove --purge`
#      then leave no file behind that was not there before.
#
#   scripts/check-package.sh [WORK_DIR]     # default: build-deb/check in the source tree
#
# The Debian 12 base system is made once (a few minutes) and kept in WORK_DIR as a tarball, from
# which each chroot starts fresh; delete it to start from scratch. The chroots use the machine's
# own Debian mirrors (scripts/apt-mirror.sh); HEARMAP_DEBIAN_MIRROR and
# HEARMAP_DEBIAN_SECURITY_MIRROR name others. The package built in step 1 is left in WORK_DIR.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if [ "$(id -u)" -ne 0 ]; then
  exec sudo "$0" "$@"
fi
work=$(mkdir -p "${1:-$top/build-deb/check}" && cd "${1:-$top/build-deb/check}" && pwd)
mirror=${HEARMAP_DEBIAN_MIRROR:-$("$top/scripts/apt-mirror.sh" bookworm)}
security_mirror=${HEARMAP_DEBIAN_SECURITY_MIRROR:-$("$top/scripts/apt-mirror.sh" bookworm-security)}
base=$work/bookworm-base.tar
started=$SECONDS
step() { echo; echo "== $* (at $((SECONDS - started)) s) =="; }

mounted=()
cleanup() {
  local index
  for ((index = ${#mounted[@]} - 1; index >= 0; --index)); do umount -l "${mounted[index]}" 2>/dev/null || true; done
}
trap cleanup EXIT

source "$top/scripts/ensure-packages.sh"
ensure_packages debootstrap

if [ ! -s "$base" ]; then
  step "making a Debian 12 base system with debootstrap"
  rm -rf "$work/base"
  debootstrap --variant=minbase bookworm "$work/base" "$mirror" >"$work/debootstrap.log" 2>&1 ||
    { tail -n 20 "$work/debootstrap.log"; exit 1; }
  cat >"$work/base/etc/apt/sources.list" <<SOURCES
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb $security_mirror bookworm-security main
SOURCES
  tar -C "$work/base" -cf "$base.part" . && mv "$base.part" "$base"
  rm -rf "$work/base"
fi

# A fresh chroot from the base system, with /proc, /dev and the name service of this machine.
fresh_chroot() {  # name
  local root=$work/$1
  rm -rf "$root"
  mkdir -p "$root"
  tar -C "$root" -xf "$base"
  cp /etc/resolv.conf "$root/etc/resolv.conf"
  # debootstrap leaves out /etc/hosts, which an installed Debian has and netbase would then make.
  [ -e "$root/etc/hosts" ] || printf '127.0.0.1\tlocalhost\n::1\t\tlocalhost ip6-localhost ip6-loopback\n' >"$root/etc/hosts"
  mount -t proc proc "$root/proc" && mounted+=("$root/proc")
  mount --bind /dev "$root/dev" && mounted+=("$root/dev")
  mount --bind /dev/pts "$root/dev/pts" && mounted+=("$root/dev/pts")
}
in_chroot() {  # name, shell commands
  chroot "$work/$1" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive /bin/bash -euo pipefail -c "$2"
}
drop_chroot() {  # name
  umount -l "$work/$1/dev/pts" "$work/$1/dev" "$work/$1/proc"
  rm -rf "${work:?}/$1"
}

step "building the package in a fresh chroot with scripts/build-deb.sh"
fresh_chroot build
mkdir -p "$work/build/root/hearmap"
(cd "$top" && git ls-files -z --cached --others --exclude-standard |
   tar --null --files-from=- --ignore-failed-read -cf - 2>/dev/null) | tar -xf - -C "$work/build/root/hearmap"
in_chroot build "cd /root/hearmap && scripts/build-deb.sh /root/out" >"$work/build.log" 2>&1 ||
  { tail -n 40 "$work/build.log"; echo "the package build failed (whole log: $work/build.log)"; exit 1; }
grep -E "tests passed|tests failed" "$work/build.log" || { echo "the package build ran no unit tests"; exit 1; }
rm -f "$work"/hearmap_*.deb
cp "$work"/build/root/out/hearmap_*.deb "$work/"
deb=$(ls "$work"/hearmap_*.deb)
echo "built $(basename "$deb")"

step "lintian"
lintian_status=0
in_chroot build "apt-get -qq install -y --no-install-recommends lintian >/dev/null
  cd /root/out && lintian --version && lintian --fail-on error --display-info hearmap_*.changes hearmap_*.deb" \
  >"$work/lintian.log" 2>&1 || lintian_status=$?
grep -v "^running with root privileges" "$work/lintian.log" || true
[ $lintian_status -eq 0 ] || { echo "FAIL: lintian finds errors"; exit 1; }
drop_chroot build

step "installing it with apt in a fresh chroot"
fresh_chroot install
cp "$deb" "$top/demo/heard.log" "$top/demo/Hearmap.SET" "$top/docs/demo-chart.png" "$work/install/root/"
# The validators come first, so that the snapshot before the package holds them.
in_chroot install "apt-get -qq update && apt-get -qq install -y desktop-file-utils appstream >/dev/null"
# The files of the system, less those that come and go with any use of apt and dpkg: caches,
# logs, dpkg's own records and the backups that adding a system user leaves.
snapshot='find / -xdev \( -path /proc -o -path /dev -o -path /run -o -path /tmp -o -path /root \
  -o -path /var/cache/apt -o -path /var/lib/apt/lists -o -path /var/log \) -prune -o -print |
  grep -vxE "/var/lib/dpkg/(status|status-old|available|lock.*|triggers/.*|statoverride.*)|/var/cache/debconf/.*|/etc/(passwd|group|shadow|gshadow)-" |
  sort'
packages="dpkg-query -W -f='\${Package}\n' | sort"
in_chroot install "$snapshot" >"$work/files-before"
in_chroot install "$packages" >"$work/packages-before"
in_chroot install "cd /root && apt-get install -y ./$(basename "$deb")" >"$work/install.log" 2>&1 ||
  { tail -n 30 "$work/install.log"; echo "apt-get install failed"; exit 1; }
echo "apt installed $(grep -c "^Setting up " "$work/install.log") packages: hearmap and its dependencies from Debian's archive"

step "the installed programs and files"
in_chroot install '
  failures=0
  fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
  [ "$(command -v hearmap-render)" = /usr/bin/hearmap-render ] || fail "hearmap-render is not /usr/bin/hearmap-render"
  hearmap --version || fail "hearmap does not start"
  hearmap-render --version
  mkdir -p /root/demo && cp /root/heard.log /root/Hearmap.SET /root/demo/
  hearmap-render /root/demo /root/chart.png || fail "hearmap-render cannot draw the demo"
  cmp /root/chart.png /root/demo-chart.png || fail "the demo chart differs from docs/demo-chart.png"
  desktop-file-validate /usr/share/applications/hearmap.desktop || fail "desktop-file-validate"
  appstreamcli validate --no-net /usr/share/metainfo/io.github.hearmap.hearmap.metainfo.xml ||
    fail "appstreamcli validate"
  for size in 16x16 22x22 24x24 32x32 48x48 64x64 128x128 256x256; do
    [ -s /usr/share/icons/hicolor/$size/apps/hearmap.png ] || fail "no $size icon"
  done
  [ -s /usr/share/icons/hicolor/scalable/apps/hearmap.svg ] || fail "no scalable icon"
  [ -s /usr/share/doc/hearmap/examples/hearmap-render.service ] || fail "no example systemd unit for hearmap-render"
  [ -s "/usr/share/doc/hearmap/examples/hearmap-render@.service" ] || fail "no systemd unit template for a chart per band"
  [ -s /usr/share/doc/hearmap/examples/hearmap-feed.service ] || fail "no example systemd unit for hearmap-feed"
  [ -s "/usr/share/hearmap/Hearmap Help.txt" ] && [ -s /usr/share/hearmap/Hearmap.SET ] && [ -s /usr/share/hearmap/feed.conf ] ||
    fail "no help text, sample settings or sample feed options"
  exit $((failures > 0))'

step "removing it"
in_chroot install "apt-get purge -y hearmap && apt-get autoremove --purge -y" >"$work/remove.log" 2>&1 ||
  { tail -n 30 "$work/remove.log"; echo "removal failed"; exit 1; }
in_chroot install "[ ! -e /var/lib/dpkg/info/hearmap.list ] && ! dpkg-query -W hearmap 2>/dev/null" ||
  { echo "FAIL: dpkg still knows hearmap after the purge"; exit 1; }
# apt's autoremove keeps what a package of the base system suggests (perl, which xdg-utils'
# helpers brought in): those go by hand, so that every file can be compared.
in_chroot install "$packages" >"$work/packages-after"
kept=$(comm -13 "$work/packages-before" "$work/packages-after" | tr '\n' ' ')
if [ -n "$kept" ]; then
  echo "apt's autoremove keeps $kept(suggested by the base system); purging them as well"
  in_chroot install "apt-get purge -y $kept" >>"$work/remove.log" 2>&1 ||
    { tail -n 30 "$work/remove.log"; echo "removal failed"; exit 1; }
fi
in_chroot install "$snapshot" >"$work/files-after"
if ! diff "$work/files-before" "$work/files-after" >"$work/files-left"; then
  echo "FAIL: the removal leaves a changed system behind:"
  head -n 40 "$work/files-left"
  exit 1
fi
echo "nothing left behind: the files after removal are the files before installation"
drop_chroot install

echo
echo "the package check passed in $((SECONDS - started)) s; the package is $deb"

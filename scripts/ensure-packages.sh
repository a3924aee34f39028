# shellcheck shell=bash
# Installs Debian packages that are missing, with sudo when not root: sourced by the scripts that
# set up a fresh machine.
#
#   source scripts/ensure-packages.sh
#   ensure_packages [--quiet] PACKAGE...     # --quiet: apt-get install prints nothing
#   apt_get_as_root ARGUMENT...              # any other apt-get command, as root
#
# Nothing runs when every package is installed. Otherwise "Installing: ..." names what is missing,
# and apt-get refreshes its lists first (a fresh machine has none). Returns apt-get's failure.

package_installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

# A command as root (through sudo when not root), holding this project's apt lock: the scripts
# that install may run at the same time (the test suite's lanes), and apt-get update waits for no
# lock of its own.
as_root_holding_apt_lock() {
  local as_root=()
  [ "$(id -u)" -eq 0 ] || as_root=(sudo)
  flock -w 600 "${TMPDIR:-/tmp}/hearmap-apt.lock" "${as_root[@]}" "$@"
}

# apt-get as root, waiting up to 10 minutes for another apt-get or dpkg to let go of the lock.
# sudo drops most of the environment, so the non-interactive front end is passed through env: a
# package that would ask a question (keyboard layout, time zone) must not wait for an answer.
apt_get_as_root() {
  as_root_holding_apt_lock env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 "$@"
}

ensure_packages() {
  local quiet=no
  [ "${1:-}" = --quiet ] && { quiet=yes; shift; }
  local missing=() package
  for package in "$@"; do
    package_installed "$package" || missing+=("$package")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  echo "Installing: ${missing[*]}"
  apt_get_as_root update -qq || return
  if [ $quiet = yes ]; then
    apt_get_as_root install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  else
    apt_get_as_root install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

# Lets apt install packages of another architecture (arm64, armhf, i386) beside the machine's own:
# adds it to dpkg's foreign architectures when it is not there yet and refreshes the lists, which
# then name that architecture's packages too.
ensure_architecture() {
  local arch=$1
  [ "$arch" = "$(dpkg --print-architecture)" ] && return 0
  dpkg --print-foreign-architectures | grep -qx "$arch" && return 0
  echo "Adding the architecture $arch"
  as_root_holding_apt_lock dpkg --add-architecture "$arch" || return
  apt_get_as_root update -qq
}

# shellcheck shell=bash
# Installs Debian packages that are missing, with sudo when not root: sourced by the scripts that
# set up a fresh machine.
#
#   source scripts/ensure-packages.sh
#   ensure_packages [--quiet] PACKAGE...     # --quiet: apt-get install prints nothing
#
# Nothing runs when every package is installed. Otherwise "Installing: ..." names what is missing,
# and apt-get refreshes its lists first (a fresh machine has none), waiting up to 10 minutes for
# another apt-get or dpkg to let go of the lock. Returns apt-get's failure.

package_installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

ensure_packages() {
  local quiet=no
  [ "${1:-}" = --quiet ] && { quiet=yes; shift; }
  local missing=() package
  for package in "$@"; do
    package_installed "$package" || missing+=("$package")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  echo "Installing: ${missing[*]}"
  # sudo drops most of the environment, so the non-interactive front end is passed through env:
  # a package that would ask a question (keyboard layout, time zone) must not wait for an answer.
  local apt_get=(env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600)
  [ "$(id -u)" -eq 0 ] || apt_get=(sudo "${apt_get[@]}")
  "${apt_get[@]}" update -qq || return
  if [ $quiet = yes ]; then
    "${apt_get[@]}" install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  else
    "${apt_get[@]}" install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

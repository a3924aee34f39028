# Wine's settings for running Hearmap's Windows builds, shared by the test scripts (sourced):
#   wine_env 64|32     exports WINEPREFIX, WINEDEBUG, WINEDLLOVERRIDES, WINESERVER and sets
#                      wine_loader to the loader of that width
# Each width has its own prefix under /tmp, kept between runs (making one takes a minute or two).
# No debug channels; no installer for the components wine cannot download; a test that crashes ends
# (status 29) instead of waiting in winedbg.
wine_env() {
  local bits=$1
  local key
  key=$(printf '%s' "$(id -u):${HEARMAP_WINE_KEY:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}" |
        md5sum | cut -c1-10)
  export WINEPREFIX=${HEARMAP_WINEPREFIX_BASE:-/tmp/hearmap-wine-$key}-$bits
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml=,winedbg.exe=d"
  # One 64-bit wine server per prefix; the 32-bit loader (under qemu) talks to it as well.
  export WINESERVER=/usr/lib/wine/wineserver64
  if [ "$bits" = 64 ]; then
    wine_loader=/usr/lib/wine/wine64
  else
    wine_loader=/usr/lib/wine/wine
  fi
}

# Wine's settings for running Hearmap's Windows builds, shared by the test scripts (sourced):
#   wine_env 64|32     exports WINEPREFIX, WINEDEBUG, WINEDLLOVERRIDES, WINESERVER and sets
#                      wine_loader to the loader of that width
# Each build has its own prefix in its build directory (build-win64/wine, build-win32/wine), kept
# between runs (making one takes a quarter of a minute) and gone with the build. No debug channels;
# no installer for the components wine cannot download; a test that crashes ends (status 29)
# instead of waiting in winedbg.
wine_env() {
  local bits=$1
  local top
  top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
  export WINEPREFIX=$top/build-win$bits/wine
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml=,winedbg.exe=d"
  # The 64-bit wine server serves the 32-bit loader (under qemu where needed) as well.
  export WINESERVER=/usr/lib/wine/wineserver64
  if [ "$bits" = 64 ]; then
    wine_loader=/usr/lib/wine/wine64
  else
    wine_loader=/usr/lib/wine/wine
  fi
}

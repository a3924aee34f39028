# Wine's settings for running Hearmap's Windows builds, shared by the test scripts (sourced):
#   wine_env 64|32     exports WINEPREFIX, WINEDEBUG, WINEDLLOVERRIDES, WINESERVER, LC_ALL and sets
#                      wine_loader to the loader of that width
#   wine_ready         starts the prefix's wine server, to stay, and wine's services
#   restart_wine       starts them again
# Both builds run in one prefix, build-wine/prefix: 64-bit with its 32-bit half, made once (a
# minute or two, the 32-bit half through qemu where the kernel needs it) and kept between runs. No debug channels;
# no installer for the components wine cannot download; a test that crashes ends (status 29)
# instead of waiting in winedbg.
wine_env() {
  local bits=$1
  local top
  top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
  export WINEPREFIX=$top/build-wine/prefix
  export WINEDEBUG=-all
  # Wine names the Unix files of Windows' UTF-16 names in the locale's character set: in the C
  # locale a name beyond ASCII cannot be made at all. The tests make such names on purpose.
  export LC_ALL=C.UTF-8
  export WINEDLLOVERRIDES="mscoree,mshtml=,winedbg.exe=d"
  # The 64-bit wine server serves the 32-bit loader (under qemu where needed) as well.
  export WINESERVER=/usr/lib/wine/wineserver64
  if [ "$bits" = 64 ]; then
    wine_loader=/usr/lib/wine/wine64
  else
    wine_loader=/usr/lib/wine/wine
  fi
}

# A persistent wine server with wine's services up: the first program started brings them up, and
# they keep whatever output they inherited open, so they are started holding none of our pipes.
wine_ready() {
  "$WINESERVER" -p
  "$wine_loader" cmd /c ver </dev/null >/dev/null 2>&1
}
# For what wine reads only as its desktop starts (the screen's scale).
restart_wine() {
  "$WINESERVER" -k 2>/dev/null
  "$WINESERVER" -w 2>/dev/null
  wine_ready
}

# Helpers of the Windows end-to-end tests (sourced after tests/e2e/lib.sh and wine_env): the X and
# wine servers they run on, paths for wine, hearmap-render.exe's pictures, the window's picture
# against them, keys and dialogs.
# They use $release (the folder whose hearmap-render.exe draws), $work, $label and $wine_loader.

win_path() { printf 'Z:%s' "${1//\//\\}"; }

# One X server and one wine server serve the whole Windows stage: run-wine-tests.sh starts both
# and names the display in HEARMAP_WINE_DISPLAY. Wine's desktop process keeps the display it began
# with, so the wine server lives as long as that X server. A script run alone starts its own pair
# (start_x's screen size and options as given) and ends its wine server at exit (end_wine_session).
wine_session() {  # [start_x's arguments]
  if [ -n "${HEARMAP_WINE_DISPLAY:-}" ]; then
    export DISPLAY=$HEARMAP_WINE_DISPLAY
    unset XAUTHORITY
    own_wine_server=no
    return
  fi
  "$WINESERVER" -k 2>/dev/null
  "$WINESERVER" -w 2>/dev/null
  start_x "$@"
  own_wine_server=yes
  wine_ready
}
# At the test's end: its own wine server ends, with every program on it; on the shared one, the
# programs the test started end (a program started by one of them, such as the stand-in
# interpreter of e2e_test.sh, may not have been known to the test).
end_wine_session() {
  if [ "${own_wine_server:-no}" = yes ]; then
    "$WINESERVER" -k 2>/dev/null
  else
    end_programs_in "$work"
  fi
}
# Wine runs a program in the unix folder of its current directory: the programs started in a
# folder under FOLDER are found by their working folder.
end_programs_in() {  # folder
  local pid cwd
  for pid in $(pgrep -u "$(id -u)" .); do
    [ "$pid" = $$ ] && continue
    cwd=$(readlink "/proc/$pid/cwd" 2>/dev/null) || continue
    case $cwd in "$1" | "$1"/*) kill -9 "$pid" 2>/dev/null ;; esac
  done
}

# The unix path of one of wine's folders, named by its %VARIABLE%.
windows_folder() {  # variable -> path
  local folder
  folder=$("$wine_loader" cmd /c echo "%$1%" 2>/dev/null | tr -d '\r')
  "$wine_loader" winepath -u "$folder" 2>/dev/null | tr -d '\r'
}
# Where the installer puts Hearmap for wine's user: $target (%LOCALAPPDATA%\Programs\Hearmap) and
# $menu (its folder of the Start menu), in $local_appdata and $programs_menu; the test ends, failed,
# where wine has no such folders.
find_install_folders() {
  local_appdata=$(windows_folder LOCALAPPDATA)
  programs_menu="$(windows_folder APPDATA)/Microsoft/Windows/Start Menu/Programs"
  target=$local_appdata/Programs/Hearmap
  menu=$programs_menu/Hearmap
  [ -d "$local_appdata" ] && [ -d "$programs_menu" ] ||
    { fail "$label: wine's LOCALAPPDATA ($local_appdata) or Start menu ($programs_menu) is not there"; finish; }
}

# How many of the records that tools/feed_load.py sends (the calls W0Z, W1Z, ...) a heard log holds.
records() {  # log
  if [ -f "$1" ]; then grep -c "^W[0-9]*Z," "$1"; else echo 0; fi
}

# hearmap-render.exe's picture of a directory (drawn by the one in $release), in
# $work/render-win.png; its exit status in render_status.
render_windows() {  # directory
  rm -f "$work/render-win.png"
  (cd "$1" && "$wine_loader" "$release/hearmap-render.exe" . "$(win_path "$work/render-win.png")" \
     >/dev/null 2>"$work/render-win.err")
  render_status=$?
}

same_pixels() {  # png png
  cmp -s <(convert "$1" -depth 8 rgb:-) <(convert "$2" -depth 8 rgb:-)
}

# A Start-menu shortcut's target: the local path of the link's LinkInfo (the shell link format, MS-SHLLINK).
link_target() {  # .lnk
  python3 - "$1" <<'PYTHON'
import struct, sys
data = open(sys.argv[1], "rb").read()
flags = struct.unpack_from("<I", data, 20)[0]
offset = 76
if flags & 1:  # HasLinkTargetIDList
    offset += 2 + struct.unpack_from("<H", data, offset)[0]
if flags & 2:  # HasLinkInfo
    base = offset + struct.unpack_from("<I", data, offset + 16)[0]
    print(data[base:data.index(b"\0", base)].decode("latin-1"))
PYTHON
}

# The window's picture against hearmap-render.exe's picture of the directory the program runs in
# (default: $work/run).
wait_for_windows_picture() {  # window id, seconds[, directory]
  render_windows "${3:-$work/run}" || return 1
  local deadline=$(($(date +%s) + $2))
  while [ "$(date +%s)" -le $deadline ]; do
    screenshot "$1" "$shot" && cmp -s <(picture_rgb "$shot") <(convert "$work/render-win.png" -depth 8 rgb:-) &&
      return 0
    sleep 0.3
  done
  return 1
}

# Keys go to the window that wine holds active: without a window manager, a click makes a window
# active (at a place of the window where a click does nothing else).
press() {  # window id, x, y, key...
  local window=$1 x=$2 y=$3
  shift 3
  xdotool mousemove --window "$window" "$x" "$y" click 1 && sleep 0.3 && xdotool key "$@"
}

# Answers a message box with a key, again if the box is still there after a while (a box found
# the moment it was made may not take the click and the key yet).
answer_dialog() {  # window id, key
  local attempt
  for attempt in 1 2 3; do
    sleep 0.5
    press "$1" 10 10 "$2"
    for _ in $(seq 20); do
      xdotool getwindowname "$1" >/dev/null 2>&1 || return 0
      sleep 0.1
    done
  done
}

expect_exit() {  # what
  wait_exit 15
  [ "$exit_status" = 0 ] || fail "$label: $1: exit status $exit_status (expected 0)"
  if [ "$exit_status" = running ]; then
    kill -9 "$program_pid" 2>/dev/null
    wait "$program_pid" 2>/dev/null
    program_pid=""
  fi
}

# Helpers of the Windows end-to-end tests (sourced after tests/e2e/lib.sh and wine_env): paths for
# wine, hearmap-render.exe's pictures, the window's picture against them, keys and dialogs.
# They use $release (the folder whose hearmap-render.exe draws), $work, $label and $wine_loader.

win_path() { printf 'Z:%s' "${1//\//\\}"; }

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

#!/usr/bin/env bash
# The window on the X servers operators meet besides a local 24-bit one: a server without GLX
# (most remote and small-board displays), a 16-bit screen, and a display reached over TCP that
# offers no MIT-SHM (as over ssh -X), there at 1x and 2x; and a local one at 3x. On each the
# picture is hearmap-render's (scaled, each pixel a square), it comes back whole when the window is
# shown again, a dialog is shown and answered, the bar works, keys reach the program and the close
# box ends it.
# The picture goes through shared memory exactly where the server is local and offers it: a TCP
# display that offers MIT-SHM may be another machine's (ssh -X), whose memory is not ours.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" "$1" "$2"

# Whether the window's picture is hearmap-render's as a 16-bit screen shows it: every channel of
# every pixel within one step of 5 bits of the rendered one.
close_to_render() {  # png, directory
  "$build/hearmap-render" "$2" "$work/render.png" 2>/dev/null
  picture_rgb "$1" >"$work/shown.rgb"
  convert "$work/render.png" -depth 8 rgb:- >"$work/render.rgb"
  python3 - "$work/shown.rgb" "$work/render.rgb" <<'PY'
import sys
shown, render = (open(name, "rb").read() for name in sys.argv[1:3])
sys.exit(0 if len(shown) == len(render) == 640 * 480 * 3 and
         all(abs(a - b) <= 8 for a, b in zip(shown, render)) else 1)
PY
}
wait_for_close_picture() {  # window id, seconds
  local deadline=$(($(date +%s) + $2))
  while [ "$(date +%s)" -le $deadline ]; do
    screenshot "$1" "$shot" && close_to_render "$shot" "$work/run" && return 0
    sleep 0.3
  done
  return 1
}
# The picture below the bar at a scale against hearmap-render's scaled as many times.
wait_for_scaled_picture() {  # window id, scale, seconds
  local width=$((640 * $2)) height=$((480 * $2)) deadline=$(($(date +%s) + $3)) shot_height
  "$build/hearmap-render" "$work/run" "$work/render.png" 2>/dev/null
  convert "$work/render.png" -scale "$((100 * $2))%" -depth 8 rgb:- >"$work/render-scaled.rgb"
  while [ "$(date +%s)" -le $deadline ]; do
    if screenshot "$1" "$shot"; then
      shot_height=$(identify -format '%h' "$shot")
      cmp -s <(convert "$shot" -crop "${width}x$height+0+$((shot_height - height))" +repage -depth 8 rgb:-) \
        "$work/render-scaled.rgb" && return 0
    fi
    sleep 0.3
  done
  return 1
}
shares_memory() { grep -q '/SYSV' "/proc/$program_pid/maps"; }
delete_window() { /usr/bin/python3 "$source_dir/tests/e2e/wm_ask.py" close "$1" 2>/dev/null; }

opened="$work/opened"
mkdir -p "$work/bin" "$work/nosettings"
printf '#!/bin/sh\nprintf "%%s\\n" "$@" >>"%s"\n' "$opened" >"$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"
export PATH="$work/bin:$PATH"

while IFS="|" read -r -u 3 name screen options picture scale shared; do
  # shellcheck disable=SC2086  # the options are words
  start_x "$screen" $options
  [ "$scale" -gt 1 ] && printf 'Xft.dpi: %s\n' $((96 * scale)) | xrdb -merge
  echo "$name: DISPLAY=$DISPLAY"

  # The picture, and where it went through.
  start_program "$source_dir/demo"
  id=$(find_window "$caption_pattern" 20)
  [ -n "$id" ] || { fail "$name: no window ($(cat "$work/program.err"))"; stop_x; continue; }
  case $picture in
    exact) wait_for_picture "$id" 15 || fail "$name: the picture is not hearmap-render's" ;;
    close) wait_for_close_picture "$id" 15 || fail "$name: the picture is not hearmap-render's in 16 bits" ;;
    scaled) wait_for_scaled_picture "$id" "$scale" 15 || fail "$name: the picture is not hearmap-render's scaled $scale times" ;;
  esac
  keep_shot "$shot" "server-$name.png"
  if [ "$shared" = yes ]; then shares_memory || fail "$name: the picture does not go through shared memory"
  else ! shares_memory || fail "$name: shared memory used where the server cannot share it"; fi

  # The window shown again after it was hidden comes back whole from the last picture.
  xdotool windowunmap --sync "$id" && xdotool windowmap --sync "$id"
  case $picture in
    exact) wait_for_picture "$id" 5 || fail "$name: the picture did not come back after the window was shown again" ;;
    close) wait_for_close_picture "$id" 5 || fail "$name: the picture did not come back after the window was shown again" ;;
    scaled) wait_for_scaled_picture "$id" "$scale" 5 || fail "$name: the picture did not come back after the window was shown again" ;;
  esac

  # The bar's first item opens the settings file in the editor.
  : >"$opened"
  xdotool mousemove --window "$id" $((40 * scale)) $((10 * scale)) sleep 0.1 mousedown 1 sleep 0.5 mouseup 1
  for _ in $(seq 50); do [ -s "$opened" ] && break; sleep 0.1; done
  grep -q 'Hearmap.SET$' "$opened" || fail "$name: the bar did not open the settings file ($(cat "$opened"))"

  # Esc, then a key, ends the program with status 0.
  xdotool key --window "$id" Escape
  sleep 0.5
  xdotool key --window "$id" b
  wait_exit 15
  [ "$exit_status" = 0 ] || fail "$name: Esc and a key: status $exit_status"

  # A failure dialog, answered Yes with Enter and No with n; then the close box ends a run.
  start_program "$work/nosettings"
  dialog=$(find_window '^Unhandled Error #53$' 20)
  if [ -n "$dialog" ]; then
    screenshot "$dialog" "$work/dialog.png" && keep_shot "$work/dialog.png" "server-$name-dialog.png"
    xdotool key --window "$dialog" Return
    dialog=$(find_window '^Unhandled Error #52$' 20)
    [ -n "$dialog" ] || fail "$name: Yes did not lead to the next dialog"
    [ -n "$dialog" ] && xdotool key --window "$dialog" n
  else
    fail "$name: no failure dialog"
  fi
  wait_exit 15
  [ "$exit_status" = 0 ] || fail "$name: No in the dialog: status $exit_status"

  start_program "$source_dir/demo"
  id=$(find_window "$caption_pattern" 20)
  sleep 1
  delete_window "$id"
  wait_exit 15
  [ "$exit_status" = 0 ] || fail "$name: close box: status $exit_status"
  [ "$exit_status" = running ] && kill -9 "$program_pid" && wait_exit 3
  stop_x
done 3<<'SERVERS'
no-glx|1024x768|-extension GLX|exact|1|yes
16-bit|1280x1024x16||close|1|yes
tcp-no-shm|1024x768|-extension MIT-SHM -listen tcp|exact|1|no
tcp-shm-offered|1024x768|-listen tcp|exact|1|no
tcp-no-shm-2x|1600x1200|-extension MIT-SHM -listen tcp|scaled|2|no
local-3x|2400x1800||scaled|3|yes
SERVERS

finish

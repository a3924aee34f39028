#!/usr/bin/env bash
# The window on the X servers operators meet besides a local 24-bit one: a server without GLX
# (most remote and small-board displays), 16-bit, 30-bit and 8-bit PseudoColor screens (the last
# also with its default colormap full), and a display reached over TCP that offers no MIT-SHM (as
# over ssh -X), there at 1x and 2x; a local one at 3x; and sandboxes: the program in an IPC
# namespace of its own while the server's holds other programs' segments, and a proxy in front of
# the server's socket that passes no file descriptors. On each the picture is hearmap-render's
# (scaled, each pixel a square), it comes back whole when the window is shown again and after
# another window covered it, a dialog is shown and answered, the bar works, keys reach the program
# and the close box ends it; where the picture is exact, the whole window (bar and picture) and
# the dialog equal the first server's to the pixel.
# The picture goes through memory shared with the server exactly where it is really shared: a
# segment passed by descriptor over the server's Unix socket, else (a proxy that passes none) a
# System V segment only where the server reads it back as ours, else in the requests. A TCP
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
# How the program's images reach the server: a passed segment (memfd), System V, or neither.
transport() {
  if grep -q 'memfd:hearmap-window' "/proc/$program_pid/maps"; then echo passed
  elif grep -q '/SYSV' "/proc/$program_pid/maps"; then echo system_v
  else echo none; fi
}
wait_for_row_picture() {  # window id, seconds: the row's picture as its kind says
  case $picture in
    exact) wait_for_picture "$1" "$2" ;;
    close) wait_for_close_picture "$1" "$2" ;;
    scaled) wait_for_scaled_picture "$1" "$scale" "$2" ;;
  esac
}
# The window covered by another (xlogo, as large as the screen) until a screenshot shows that,
# then uncovered: the server asks the program for the whole window again.
cover_and_uncover() {  # window id
  local cover covered=no
  xlogo -geometry "$(xdpyinfo | awk '/dimensions:/ { print $2 }')+0+0" 2>/dev/null &
  cover=$!
  for _ in $(seq 100); do
    screenshot "$1" "$work/covered.png" && ! cmp -s <(picture_rgb "$work/covered.png") <(picture_rgb "$shot") &&
      covered=yes && break
    sleep 0.1
  done
  kill "$cover"
  wait "$cover" 2>/dev/null
  [ $covered = yes ]
}
# A screenshot of a window once its content has settled: two in a row alike, of more than two
# colours (a dialog is drawn a moment after it is mapped).
settled_shot() {  # window id, png
  local previous="$work/settled-previous.png"
  rm -f "$previous"
  for _ in $(seq 50); do
    if screenshot "$1" "$2" && [ "$(identify -format '%k' "$2")" -gt 2 ] && [ -f "$previous" ] &&
      cmp -s <(convert "$2" rgb:-) <(convert "$previous" rgb:-); then
      return 0
    fi
    [ -f "$2" ] && cp "$2" "$previous"
    sleep 0.1
  done
  return 1
}
same_pixels() { cmp -s <(convert "$1" -depth 8 rgb:-) <(convert "$2" -depth 8 rgb:-); }  # png, png
# Polls until the window's screenshot equals a picture.
wait_for_same_window() {  # window id, png, seconds
  local deadline=$(($(date +%s) + $3))
  while [ "$(date +%s)" -le $deadline ]; do
    screenshot "$1" "$work/again.png" && same_pixels "$work/again.png" "$2" && return 0
    sleep 0.2
  done
  return 1
}

# An IPC namespace of the program's own, and a server in one of its own holding other segments:
# unshare as root, else in a user namespace of the user's own.
own_ipc=()
if unshare --ipc true 2>/dev/null; then own_ipc=(unshare --ipc)
elif unshare --user --map-root-user --ipc true 2>/dev/null; then own_ipc=(unshare --user --map-root-user --ipc)
fi
delete_window() { /usr/bin/python3 "$source_dir/tests/e2e/wm_ask.py" close "$1" 2>/dev/null; }

opened="$work/opened"
mkdir -p "$work/bin" "$work/nosettings"
printf '#!/bin/sh\nprintf "%%s\\n" "$@" >>"%s"\n' "$opened" >"$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"
export PATH="$work/bin:$PATH"

window_reference=""  # the first exact 1x server's window and dialog
while IFS="|" read -r -u 3 name screen options picture scale shared how; do
  xvfb_prefix=() program_prefix=() filler=""
  case $how in
    sandbox*)
      if [ ${#own_ipc[@]} -eq 0 ]; then
        fail "$name: no IPC namespace can be made here (unshare --ipc, or a user namespace)"
        continue
      fi
      xvfb_prefix=("${own_ipc[@]}" /usr/bin/python3 "$source_dir/tests/e2e/other_segments.py")
      program_prefix=("${own_ipc[@]}") ;;
  esac
  # shellcheck disable=SC2086  # the options are words
  start_x "$screen" $options
  [ "$scale" -gt 1 ] && printf 'Xft.dpi: %s\n' $((96 * scale)) | xrdb -merge
  case $how in
    *proxy) start_socket_proxy; program_prefix=(env DISPLAY=:"$proxy_display" "${program_prefix[@]}") ;;
    full-colormap)
      /usr/bin/python3 "$source_dir/tests/e2e/fill_colormap.py" >"$work/filler.out" &
      filler=$!
      wait_for 10 grep -q full "$work/filler.out" || fail "$name: the colormap was not filled" ;;
  esac
  echo "$name: DISPLAY=$DISPLAY ${program_prefix[*]}"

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
  [ "$(transport)" = "$shared" ] || fail "$name: the images reach the server as '$(transport)', not '$shared'"
  if [ "$how" = full-colormap ]; then
    default_map=$(xdpyinfo | awk '/default colormap:/ { print $3 }')
    [ "$(xwininfo -id "$id" | awk '/Colormap:/ { print $2 }')" != "$default_map" ] ||
      fail "$name: the window did not take a colormap of its own"
  fi
  # The window as a whole, the bar too, against the first server's, where the screen holds 8 bits
  # a channel (at 30 bits ImageMagick's import reads some 10-bit levels one 8-bit step down).
  same_as_reference=no
  [ "$picture" = exact ] && [ "$scale" = 1 ] && [[ $screen != *x30 ]] && same_as_reference=yes
  if [ $same_as_reference = yes ]; then
    if [ -z "$window_reference" ]; then
      window_reference=$name
      settled_shot "$id" "$work/reference-window.png" || fail "$name: the window did not settle"
    else
      wait_for_same_window "$id" "$work/reference-window.png" 5 ||
        fail "$name: the window (bar and picture) is not $window_reference's"
    fi
  fi

  # The window shown again after it was hidden, and after another window covered it, comes back
  # whole from the last picture.
  xdotool windowunmap --sync "$id" && xdotool windowmap --sync "$id"
  wait_for_row_picture "$id" 5 || fail "$name: the picture did not come back after the window was shown again"
  cover_and_uncover "$id" || fail "$name: the window could not be covered"
  wait_for_row_picture "$id" 5 || fail "$name: the picture did not come back after the window was uncovered"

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
    if [ "$name" = "$window_reference" ]; then
      settled_shot "$dialog" "$work/reference-dialog.png" || fail "$name: the dialog did not settle"
      cp "$work/reference-dialog.png" "$work/dialog.png"
    elif [ $same_as_reference = yes ]; then
      wait_for_same_window "$dialog" "$work/reference-dialog.png" 5 || fail "$name: the dialog is not $window_reference's"
      cp "$work/again.png" "$work/dialog.png"
    else
      screenshot "$dialog" "$work/dialog.png"
    fi
    keep_shot "$work/dialog.png" "server-$name-dialog.png"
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
  [ -n "$filler" ] && kill "$filler" && wait "$filler" 2>/dev/null
  stop_x
done 3<<'SERVERS'
no-glx|1024x768|-extension GLX|exact|1|passed|direct
16-bit|1280x1024x16||close|1|passed|direct
30-bit|1280x1024x30||exact|1|passed|direct
8-bit-pseudocolor|1024x768x8||exact|1|passed|direct
8-bit-colormap-full|1024x768x8||exact|1|passed|full-colormap
tcp-no-shm|1024x768|-extension MIT-SHM -listen tcp|exact|1|none|direct
tcp-shm-offered|1024x768|-listen tcp|exact|1|none|direct
tcp-no-shm-2x|1600x1200|-extension MIT-SHM -listen tcp|scaled|2|none|direct
local-3x|2400x1800||scaled|3|passed|direct
own-ipc-namespace|1024x768||exact|1|passed|sandbox
proxy-without-descriptors|1024x768||exact|1|system_v|proxy
own-ipc-namespace-and-proxy|1024x768||exact|1|none|sandbox-proxy
SERVERS

finish

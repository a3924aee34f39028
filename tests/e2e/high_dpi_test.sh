#!/usr/bin/env bash
# The window on a high-resolution desktop, under its own Xvfb: with the resource Xft.dpi at 192
# (a desktop scaled to 200 %) the picture is shown twice as large, each pixel a 2 x 2 square, so
# that the client area below the bar is exactly hearmap-render's picture scaled twice; the drawn
# bar is twice as tall and its items answer the mouse where they are drawn; the message box is
# twice as large and shows its whole title, also without a window manager. Then the same under
# openbox.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" "$1" "$2"
start_x 1600x1200
printf 'Xft.dpi: 192\n' | xrdb -merge
[ "$(xrdb -query | awk '/^Xft.dpi:/ { print $2 }')" = 192 ] || { echo "xrdb did not set Xft.dpi"; exit 1; }

opened="$work/opened"
mkdir -p "$work/bin"
cat >"$work/bin/xdg-open" <<EOS
#!/bin/sh
for argument in "\$@"; do printf '%s\n' "\$argument" >>"$opened"; done
EOS
chmod +x "$work/bin/xdg-open"
export PATH="$work/bin:$PATH"
: >"$opened"

# The 1280 x 960 picture at the bottom of a screenshot, as raw RGB.
scaled_picture_rgb() {  # png
  local height
  height=$(identify -format '%h' "$1")
  convert "$1" -crop "1280x960+0+$((height - 960))" +repage -depth 8 rgb:-
}
wait_for_scaled_picture() {  # window id, seconds
  "$build/hearmap-render" "$work/run" "$work/render.png" 2>/dev/null
  convert "$work/render.png" -scale 200% "$work/render-2x.png"
  local deadline=$(($(date +%s) + $2))
  while [ "$(date +%s)" -le $deadline ]; do
    screenshot "$1" "$shot" && cmp -s <(scaled_picture_rgb "$shot") <(convert "$work/render-2x.png" -depth 8 rgb:-) &&
      return 0
    sleep 0.3
  done
  return 1
}
pixel() {  # png, x, y -> rrggbb
  convert "$1" -crop "1x1+$2+$3" +repage -depth 8 rgb:- | od -An -tx1 | tr -d ' \n'
}
end_program() {  # window id, what
  xdotool key --window "$1" Escape
  sleep 0.5
  xdotool key --window "$1" b
  wait_exit 15
  [ "$exit_status" = 0 ] || fail "$2: status $exit_status"
  [ "$exit_status" = running ] && kill -9 "$program_pid" && wait_exit 3
}

for manager in none openbox; do
  [ $manager = openbox ] && start_window_manager
  start_program "$source_dir/demo"
  id=$(find_window "$caption_pattern" 20)
  [ -n "$id" ] || { fail "$manager: no window"; continue; }
  if wait_for_scaled_picture "$id" 10; then
    keep_shot "$shot" "high-dpi-$manager.png"
  else
    fail "$manager: the client area below the bar is not hearmap-render's picture scaled twice"
    keep_shot "$shot" "high-dpi-$manager-differs.png"
  fi
  size=$(identify -format '%wx%h' "$shot")
  [ "$size" = 1280x1000 ] || fail "$manager: the client area is $size, not 1280 x 960 below a bar of 40 rows"

  # The bar: "Edit setup file" covers the bar's columns 0-135 and "Help" 136-183, now window
  # columns 0-271 and 272-367, rows 0-39. A press held on window column 300 is on "Help" (at scale
  # 1 it would be beyond the items).
  xdotool mousemove --window "$id" 300 20 sleep 0.1 mousedown 1
  sleep 0.5
  screenshot "$id" "$work/bar.png" && keep_shot "$work/bar.png" "high-dpi-$manager-bar.png"
  xdotool mouseup 1
  [ "$(pixel "$work/bar.png" 275 10)" = 0a246a ] || fail "$manager: 'Help' not highlighted under the held press"
  [ "$(pixel "$work/bar.png" 265 10)" = f0f0f0 ] || fail "$manager: the highlight reaches left of 'Help'"
  for _ in $(seq 30); do [ -s "$opened" ] && break; sleep 0.1; done
  grep -q "Hearmap Help.txt" "$opened" || fail "$manager: the held press on 'Help' opened '$(cat "$opened")'"
  : >"$opened"
  end_program "$id" "$manager: Esc and a key"
done

# The message box, twice as large: wide enough for its title; on a bare server the title is shown
# in the box itself. openbox is ended as a crashed manager would be, leaving its check window named
# on the root window: the program starts all the same.
kill -9 "$wm_pid" 2>/dev/null
wait "$wm_pid" 2>/dev/null
wm_pid=""
mkdir -p "$work/nosettings"
for manager in none openbox; do
  [ $manager = openbox ] && start_window_manager
  start_program "$work/nosettings"
  dialog=$(find_window '^Unhandled Error #53$' 20)
  [ -n "$dialog" ] || { fail "$manager: no dialog"; continue; }
  sleep 0.5
  screenshot "$dialog" "$work/dialog.png" && keep_shot "$work/dialog.png" "high-dpi-$manager-dialog.png"
  width=$(identify -format '%w' "$work/dialog.png")
  # The title's 19 glyphs, twice as wide, with the room around it: a manager's title bar sets its
  # buttons beside it, the strip only a margin.
  needed=$([ $manager = none ] && echo $((2 * (8 + 19 * 8 + 8))) || echo $((2 * (20 + 19 * 8 + 72 + 20))))
  [ "$width" -ge "$needed" ] || fail "$manager: the dialog is $width wide, too narrow for its title at scale 2"
  if [ $manager = none ]; then
    # The title strip: blue with white glyphs, two rows of window pixels for each of its own.
    [ "$(pixel "$work/dialog.png" 2 2)" = 0078d7 ] || fail "bare server: no title strip in the dialog"
  else
    xwininfo -id "$dialog" -frame >/dev/null 2>&1
    import -window root "$work/screen.png" 2>/dev/null && keep_shot "$work/screen.png" "high-dpi-openbox-screen.png"
  fi
  xdotool key --window "$dialog" n
  wait_exit 15
  [ "$exit_status" = 0 ] || fail "$manager: No in the dialog: status $exit_status"
done

finish

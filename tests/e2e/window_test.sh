#!/usr/bin/env bash
# The desktop program in a real window under its own Xvfb, driven as a user would: found by its
# caption, its picture against hearmap-render's, Esc and the prompt, the close box, Ctrl+Break,
# Pause, the failure dialogs, and a heard log that is not there.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" "$1" "$2"
start_x
# The window may be gone before the sender's last round trip: that is success, not an error.
delete_window() { /usr/bin/python3 "$source_dir/tests/e2e/wm_ask.py" close "$1" 2>/dev/null; }

# Whether text row 30 (pixel rows 464-479) of a screenshot holds dark pixels, and only left of x.
prompt_row_ink() {  # png -> "left right": counts of black pixels left and right of column 200
  convert "$1" -crop "640x16+0+$(($(identify -format '%h' "$1") - 16))" +repage -depth 8 txt:- |
    awk -F'[,: ]+' '/#000000/ { if ($1 < 200) left++; else right++ } END { print left + 0, right + 0 }'
}

# Found by its exact caption soon after start; its picture is hearmap-render's.
start=$(date +%s%N)
start_program "$source_dir/demo"
id=$(find_window "$caption_pattern" 30)
found_ms=$((($(date +%s%N) - start) / 1000000))
[ -n "$id" ] || fail "no window captioned 'Hearmap V0.09 28/06/16' within 30 s"
echo "window found by its caption after $found_ms ms"
wait_for_picture "$id" 10 || fail "the window's picture never equalled hearmap-render's"
keep_shot "$shot" window.png
[ "$(identify -format '%wx%h' "$shot")" = 640x480 ] || echo "note: client area is $(identify -format '%wx%h' "$shot")"

# Esc shows the prompt at row 30 after the refresh; a key typed with it is discarded; the next
# key ends the program with status 0. The two keys go out at once: with a pause between them the
# program could take Esc and show the prompt before "a" arrives, which would rightly end it.
[ "$(prompt_row_ink "$shot")" = "0 0" ] || fail "row 30 not empty before Esc"
xdotool key --delay 0 --window "$id" Escape a
for _ in $(seq 100); do
  screenshot "$id" "$shot"
  ink=$(prompt_row_ink "$shot")
  [ "${ink% *}" -gt 100 ] && break
  sleep 0.1
done
keep_shot "$shot" prompt.png
[ "${ink% *}" -gt 100 ] && [ "${ink#* }" -eq 0 ] || fail "prompt row after Esc has ink '$ink'"
wait_exit 1
[ "$exit_status" = running ] || fail "a key typed with Esc ended the prompt (status $exit_status)"
xdotool key --window "$id" b
wait_exit 15
[ "$exit_status" = 0 ] || fail "the key after the prompt: status $exit_status"

# The close box ends the program at once, with status 0; so does Ctrl+Break; and the close box
# while the prompt waits.
for how in close ctrl-break prompt-close; do
  start_program "$source_dir/demo"
  id=$(find_window "$caption_pattern" 20)
  sleep 1.5
  case $how in
    close) delete_window "$id" ;;
    ctrl-break) xdotool key --window "$id" ctrl+Break ;;
    prompt-close) xdotool key --window "$id" Escape; sleep 0.5; delete_window "$id" ;;
  esac
  wait_exit 15
  [ "$exit_status" = 0 ] || fail "$how: status $exit_status"
done

# Pause holds the cycle: a record appended meanwhile is not drawn; the next key lets it go on and
# the next refresh draws it.
start_program "$source_dir/demo"
id=$(find_window "$caption_pattern" 20)
wait_for_picture "$id" 10 || fail "pause: no first picture"
cp "$shot" "$work/before-pause.png"
xdotool key --window "$id" Pause
sleep 0.3
printf 'ZZ9PAUSE,JJ00,12:00:00,14.074,20,FT8\r\n' >>"$work/run/heard.log"
sleep 12
screenshot "$id" "$shot"
cmp -s <(picture_rgb "$shot") <(picture_rgb "$work/before-pause.png") || fail "the picture changed while paused"
xdotool key --window "$id" a
wait_for_picture "$id" 15 || fail "no refresh after the pause was released"
xdotool key --window "$id" Escape
sleep 0.5
xdotool key --window "$id" b
wait_exit 15
[ "$exit_status" = 0 ] || fail "pause run: status $exit_status"

# Without a settings file the first refresh reports "Unhandled Error #53"; Yes (Enter) brings the
# next dialog, No (n) ends the program with status 0.
mkdir -p "$work/nosettings"
start_program "$work/nosettings"
dialog=$(find_window '^Unhandled Error #53$' 20)
[ -n "$dialog" ] || fail "no dialog 'Unhandled Error #53'"
if [ -n "$dialog" ]; then
  screenshot "$dialog" "$work/dialog.png" && keep_shot "$work/dialog.png" dialog.png
  xdotool key --window "$dialog" Return
  dialog=$(find_window '^Unhandled Error #52$' 20)
  [ -n "$dialog" ] || fail "Yes did not lead to 'Unhandled Error #52'"
  [ -n "$dialog" ] && xdotool key --window "$dialog" n
fi
wait_exit 15
[ "$exit_status" = 0 ] || fail "No in the dialog: status $exit_status"

# A heard log that is not there: the refresh asks four times (53 at the open, 52 at the three
# steps after it), each answered Yes, and then the program runs on: no further dialog, Esc shows
# the prompt and the next key ends it with status 0.
mkdir -p "$work/nolog"
printf 'missing.log\nY\nG4OWN\nK1ABC\nDL2XYZ\nJA1QRP\nVK3AB\nW9ZZZ\nF5OOO\n' >"$work/nolog/Hearmap.SET"
start_program "$work/nolog"
id=$(find_window "$caption_pattern" 20)
answered=0 last=none
for code in 53 52 52 52; do
  dialog=$(find_other_window "^Unhandled Error #$code\$" "$last" 8)
  [ -n "$dialog" ] || { fail "missing log: no dialog 'Unhandled Error #$code' after $answered answers"; break; }
  xdotool key --window "$dialog" Return
  last=$dialog answered=$((answered + 1))
done
# A program still asking would hold its cycle in the dialog and never show the prompt.
xdotool key --window "$id" Escape
prompted=no
for _ in $(seq 50); do
  screenshot "$id" "$shot" && ink=$(prompt_row_ink "$shot") && [ "${ink% *}" -gt 100 ] && { prompted=yes; break; }
  sleep 0.1
done
keep_shot "$shot" missing-log-prompt.png
[ $prompted = yes ] || fail "missing log: no prompt after Esc"
more=$(windows_named '^Unhandled Error' | grep -vx "$last")
[ -z "$more" ] || fail "missing log: a fifth dialog after four answers Yes"
xdotool key --window "$id" b
wait_exit 15
[ "$exit_status" = 0 ] || fail "missing log, Esc and a key: status $exit_status"

finish

#!/usr/bin/env bash
# The window through a real `ssh -X` (OpenSSH's sshd on the loopback, untrusted X11 forwarding to
# a private Xvfb that asks for a cookie), as an operator looks at the computer by the radio from
# elsewhere: the picture is hearmap-render's and its images go in the requests (the forwarded
# display is TCP); what the program sends is what changed: a refresh of an unchanged log sends
# nothing, thirteen new decodes some kilobytes (at most 50 kB), and the window covered and
# uncovered no image; Pause, Esc and its prompt, the close box and the failure dialogs work over
# the forwarded connection.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" "$1" "$2"
source "$(dirname "${BASH_SOURCE[0]}")/ssh-x.sh"
delete_window() { /usr/bin/python3 "$source_dir/tests/e2e/wm_ask.py" close "$1" 2>/dev/null; }
prompt_ink() {  # png -> count of black pixels in text row 30, where the prompt stands
  convert "$1" -crop "640x16+0+$(($(identify -format '%h' "$1") - 16))" +repage -depth 8 txt:- |
    awk '/#000000/ { n++ } END { print n + 0 }'
}

start_x_with_cookie
start_forwarding_sshd

start_program_over_ssh "$source_dir/demo"
log="$work/run/heard.log"
id=$(find_window "$caption_pattern" 30)
[ -n "$id" ] || { fail "no window over ssh -X ($(cat "$work/program.err"))"; finish; }
wait_for_picture "$id" 20 || fail "over ssh -X the picture is not hearmap-render's"
keep_shot "$shot" over-ssh.png
grep -qE 'memfd:|/SYSV' "/proc/$remote_pid/maps" && fail "shared memory over the forwarded (TCP) display"

# An unchanged log: the refresh after the first picture sends nothing.
wait_for_quiet bytes_written "$remote_pid"
before=$(bytes_written "$remote_pid")
wait_for_refresh "$remote_pid" "$log" 20 || fail "no refresh within 20 s"
sent=$(($(bytes_written "$remote_pid") - before))
echo "a refresh of the unchanged log sent $sent bytes"
[ "$sent" -le 16 ] || fail "a refresh of the unchanged log sent $sent bytes"

# Thirteen new decodes through the afternoon: only what they changed is sent.
before=$(bytes_written "$remote_pid")
for n in $(seq 13); do
  printf 'N%dXT,FN%02d,%02d:%02d:00,14.074,%d,FT8\r\n' "$n" "$n" $((12 + n / 4)) $((n * 7 % 60)) $((n * 7 % 34 - 9))
done >>"$log"
wait_for_refresh "$remote_pid" "$log" 20 || fail "no refresh of the grown log within 20 s"
wait_for_picture "$id" 10 || fail "over ssh -X the grown log's picture is not hearmap-render's"
wait_for_quiet bytes_written "$remote_pid"
sent=$(($(bytes_written "$remote_pid") - before))
echo "a refresh with 13 new decodes sent $sent bytes"
[ "$sent" -le 50000 ] || fail "a refresh with 13 new decodes sent $sent bytes"

# Covered by another window and uncovered: copied from the server's own copy, no image sent.
before=$(bytes_written "$remote_pid")
xlogo -geometry 1024x768+0+0 2>/dev/null &
cover=$!
for _ in $(seq 100); do
  screenshot "$id" "$work/covered.png" && ! same_as_render "$work/covered.png" "$work/run" && break
  sleep 0.1
done
kill "$cover"
wait "$cover" 2>/dev/null
wait_for_picture "$id" 10 || fail "over ssh -X the picture did not come back after the window was uncovered"
wait_for_quiet bytes_written "$remote_pid"
sent=$(($(bytes_written "$remote_pid") - before))
echo "the window covered and uncovered sent $sent bytes"
[ "$sent" -le 1000 ] || fail "the window covered and uncovered sent $sent bytes (an image?)"

# Pause holds the program, and the next key lets it go without being taken: Esc then is not the
# program's. The Esc after it is: the prompt, then a key ends the program with status 0.
xdotool key --window "$id" Pause
sleep 0.3
xdotool key --window "$id" Escape
sleep 1
screenshot "$id" "$shot"
[ "$(prompt_ink "$shot")" = 0 ] || fail "over ssh -X the Esc that ended Pause was taken (the prompt is shown)"
xdotool key --window "$id" Escape
for _ in $(seq 50); do
  screenshot "$id" "$shot" && [ "$(prompt_ink "$shot")" -gt 100 ] && break
  sleep 0.1
done
[ "$(prompt_ink "$shot")" -gt 100 ] || fail "over ssh -X Esc did not show the prompt"
xdotool key --window "$id" b
wait_exit 15
[ "$exit_status" = 0 ] || fail "over ssh -X Esc and a key: status $exit_status"

# The failure dialogs, answered Yes with Enter and No with n.
mkdir -p "$work/nosettings"
start_program_over_ssh "$work/nosettings"
dialog=$(find_window '^Unhandled Error #53$' 30)
if [ -n "$dialog" ]; then
  screenshot "$dialog" "$work/dialog.png" && keep_shot "$work/dialog.png" over-ssh-dialog.png
  xdotool key --window "$dialog" Return
  dialog=$(find_window '^Unhandled Error #52$' 20)
  [ -n "$dialog" ] || fail "over ssh -X Yes did not lead to the next dialog"
  [ -n "$dialog" ] && xdotool key --window "$dialog" n
else
  fail "over ssh -X no failure dialog ($(cat "$work/program.err"))"
fi
wait_exit 15
[ "$exit_status" = 0 ] || fail "over ssh -X No in the dialog: status $exit_status"

# The close box.
start_program_over_ssh "$source_dir/demo"
id=$(find_window "$caption_pattern" 30)
wait_for_picture "$id" 20 || fail "over ssh -X no picture before the close box"
delete_window "$id"
wait_exit 15
[ "$exit_status" = 0 ] || fail "over ssh -X the close box: status $exit_status"
finish

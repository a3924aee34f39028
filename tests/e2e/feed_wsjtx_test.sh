#!/usr/bin/env bash
# The real WSJT-X, as its user drives it, with hearmap-feed beside it: under a private Xvfb and
# window manager, with its settings and files in a scratch home, it opens a recording made by
# ft8sim (File > Open, Ctrl+O) and decodes it (its Decode button). It appends the decode to its
# ALL.TXT and sends it to its UDP server port as a Decode message. Three feeds take it:
#   - one listening on the UDP port writes the record once for each decode sent,
#   - one following ALL.TXT (not there yet when it starts; --follow wsjtx) writes the same record,
#   - one with --live-only writes nothing: a decode of a recording is an off-air one.
# WSJT-X sends to one port; a small relay here hands each datagram, unchanged, to the two
# listening feeds. The recording's name gives the decode its time (12:00:00).
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" "$1" "$2"
source "$(dirname "${BASH_SOURCE[0]}")/decoder-lib.sh"
need_tools wsjtx ft8sim
feed_pids=()
relay_pid=""
stop_all() {
  stop_decoder
  [ -n "$relay_pid" ] && kill "$relay_pid" 2>/dev/null
  for pid in "${feed_pids[@]}"; do kill "$pid" 2>/dev/null; done
  cleanup
}
trap stop_all EXIT

start_x
start_window_manager
make_decoder_home
all_txt="$home/.local/share/WSJT-X/ALL.TXT"

# The relay: takes WSJT-X's datagrams on a port of its own and hands each, unchanged, to the two
# listening feeds; it keeps the Decode messages (type 2) it saw, one hex line each.
start_relay() {  # port, port
  python3 - "$work/relay.port" "$work/relay.decodes" "$1" "$2" <<'PYTHON' &
import socket, sys
port_file, decodes_file, targets = sys.argv[1], sys.argv[2], [("127.0.0.1", int(p)) for p in sys.argv[3:]]
listener = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
listener.bind(("127.0.0.1", 0))
with open(port_file + ".new", "w") as f:
    f.write(str(listener.getsockname()[1]))
import os
os.rename(port_file + ".new", port_file)
sender = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
with open(decodes_file, "a") as decodes:
    while True:
        datagram = listener.recv(65536)
        if datagram[8:12] == b"\0\0\0\2":
            decodes.write(datagram.hex() + "\n")
            decodes.flush()
        for target in targets:
            sender.sendto(datagram, target)
PYTHON
  relay_pid=$!
}

# The feeds, each with its own log; a port taken meanwhile by another program is tried again.
start_feed() {  # name, arguments...
  local name=$1; shift
  "$build/hearmap-feed" --no-rotate --stats --log "$work/$name.log" "$@" >"$work/$name.out" 2>"$work/$name.err" &
  feed_pids+=($!)
  eval "${name}_pid=$!"
}
for attempt in 1 2 3; do
  udp_port=$(free_udp_port)
  live_port=$(free_udp_port)
  start_feed udp --udp "127.0.0.1:$udp_port"
  start_feed live --udp "127.0.0.1:$live_port" --live-only
  wait_for 10 eval 'udp_listening $udp_port && udp_listening $live_port || ! kill -0 $udp_pid $live_pid 2>/dev/null'
  udp_listening "$udp_port" && udp_listening "$live_port" && break
  kill "$udp_pid" "$live_pid" 2>/dev/null
  feed_pids=()
  grep -q "$udp_port\|$live_port" "$work/udp.err" "$work/live.err" || { echo "FAIL: the feeds did not start: $(cat "$work/udp.err" "$work/live.err")"; exit 1; }
done
# The ALL.TXT feed names WSJT-X's folder by the decoder's name, found in the scratch home.
unset XDG_DATA_HOME
HOME="$home" start_feed follow --follow wsjtx
wait_for 10 grep -q "waiting for $all_txt to appear" "$work/follow.err" || fail "--follow wsjtx: $(cat "$work/follow.err")"
start_relay "$udp_port" "$live_port"
wait_for 10 test -s "$work/relay.port" || { echo "FAIL: the relay did not start"; exit 1; }

# WSJT-X's settings: its UDP server is the relay.
printf '[Configuration]\nUDPServer=127.0.0.1\nUDPServerPort=%s\n' "$(cat "$work/relay.port")" >"$home/.config/WSJT-X.ini"
start_decoder wsjtx
wait_for_main_window wsjtx '^WSJT-X   v[0-9]'

# The splash window of a first start stands over the main window until it is clicked.
splash_window() {
  local window
  for window in $(xdotool search --pid "$decoder_pid" 2>/dev/null); do
    xprop -id "$window" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_SPLASH &&
      xwininfo -id "$window" 2>/dev/null | grep -q IsViewable && { echo "$window"; return 0; }
  done
  return 1
}
no_splash() { ! splash_window >/dev/null; }
if splash=$(splash_window); then
  xdotool mousemove --window "$splash" 20 20 click 1
  wait_for 10 no_splash || fail "WSJT-X's splash window did not go away"
fi

# The recording opened (the click that gives the window the keys lands in its empty list of decodes).
open_recording "$main" 200 200
dialog_gone() { [ -z "$(windows_named '^Open File$')" ]; }
wait_for 10 dialog_gone || fail "the file dialog did not close"

# The Decode button (in the row of buttons under the decodes). A click before the recording is
# read decodes nothing, so it is clicked again until the decode is in ALL.TXT.
decoded() { [ -s "$all_txt" ]; }
deadline=$(($(date +%s) + 60))
until decoded; do
  [ "$(date +%s)" -gt $deadline ] && break
  xdotool mousemove --window "$main" 488 395 click 1
  wait_for 4 decoded
done
if ! decoded; then
  screenshot root "$work/wsjtx.png"; keep_shot "$work/wsjtx.png" feed-wsjtx-no-decode.png
  echo "FAIL: WSJT-X wrote no decode to ALL.TXT"; exit 1
fi

# The decode as WSJT-X wrote it: 261216_120000  DIAL Rx FT8  SNR  DT  FREQ  MESSAGE. The SNR and
# the frequency are measured on a recording whose noise differs at every run of ft8sim, so they
# are taken from there (within 2 dB of -12 and 2 Hz of 1500).
line=$(head -n 1 "$all_txt")
read -r stamp _ rx mode snr _ frequency message <<<"$line"
[ "$stamp $rx $mode $message" = "261216_120000 Rx FT8 CQ K1ABC FN42" ] || fail "ALL.TXT has '$line'"
[ "$snr" -ge -14 ] && [ "$snr" -le -10 ] || fail "WSJT-X measured $snr dB for -12 dB: $line"
[ "$frequency" -ge 1498 ] && [ "$frequency" -le 1502 ] || fail "WSJT-X measured $frequency Hz for 1500 Hz: $line"
record="K1ABC,CQ K1ABC FN42,12:00:00,$frequency,$snr,FT8"

# Every decode WSJT-X made (one, unless a click came during the decode) gives one record from
# the UDP feed and one from the ALL.TXT feed, and none from the --live-only feed.
decodes_sent() { if [ -f "$work/relay.decodes" ]; then wc -l <"$work/relay.decodes"; else echo 0; fi; }
records() { if [ -f "$work/$1.log" ]; then grep -c "^K1ABC," "$work/$1.log"; else echo 0; fi; }
wait_for 20 eval '[ "$(decodes_sent)" -ge "$(grep -c . "$all_txt")" ]' || fail "WSJT-X sent $(decodes_sent) Decode messages for $(grep -c . "$all_txt") decodes"
decodes=$(grep -c . "$all_txt")
[ "$decodes" = 1 ] || echo "note: WSJT-X decoded the recording $decodes times"
wait_for 10 eval '[ "$(records udp)" -ge "$decodes" ] && [ "$(records follow)" -ge "$decodes" ]'
for name in udp follow; do
  [ "$(records $name)" = "$decodes" ] || fail "the $name feed wrote $(records $name) records for $decodes decodes"
  grep -v "^Hearmap heard log" "$work/$name.log" | sort -u >"$work/$name.records"
  [ "$(cat "$work/$name.records")" = "$record"$'\r' ] || fail "the $name feed wrote '$(cat -A "$work/$name.records")', expected '$record'"
done
# The --live-only feed has received the decode (its --stats, asked with SIGUSR1, says so) and
# written no record of it.
kill -USR1 "$live_pid"
wait_for 10 grep -q "^decodes received: $decodes$" "$work/live.err" || fail "the --live-only feed says: $(tr '\n' '|' <"$work/live.err")"
[ "$(records live)" = 0 ] || fail "the --live-only feed wrote the off-air decode: $(cat "$work/live.log")"

# SIGTERM ends each feed with status 0 and its figures.
for name in udp follow live; do
  eval "pid=\$${name}_pid"
  kill -TERM "$pid"
  program_pid=$pid
  wait_exit 15
  [ "$exit_status" = 0 ] || fail "the $name feed ended with status $exit_status on SIGTERM: $(head -c 300 "$work/$name.err")"
done
feed_pids=()
grep -q "^records written: $decodes$" "$work/udp.err" || fail "the UDP feed's figures: $(tr '\n' '|' <"$work/udp.err")"
grep -q "^records written: $decodes$" "$work/follow.err" || fail "the ALL.TXT feed's figures: $(tr '\n' '|' <"$work/follow.err")"
finish

#!/usr/bin/env bash
# The real WSJT-X, as its user drives it, with hearmap-feed beside it: under a private Xvfb and
# window manager, with its settings and files in a scratch home, it opens a recording made by
# ft8sim (File > Open, Ctrl+O) and decodes it (its Decode button) on its dial of 14.074 MHz; then,
# its dial turned to 7.074 MHz (typed into its frequency box, as a user without a rig does), a
# second one. It appends each decode to its ALL.TXT with the dial, and sends it to its UDP server
# port as a Decode message, after a Status of the dial. Four feeds take them:
#   - one listening on the UDP port with a log per band writes the record once for each decode
#     sent, and the first recording's into its 20 m log, the second's into its 40 m log,
#   - one following ALL.TXT (not there yet when it starts; --follow wsjtx) does the same,
#   - one with --band 20m writes the first recording's alone,
#   - one with --live-only writes nothing: a decode of a recording is an off-air one.
# WSJT-X sends to one port; a small relay here hands each datagram, unchanged, to the three
# listening feeds. The recordings' names give the decodes their times (12:00:00, 12:00:15).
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
second_recording="261216_120015.wav"
make_recording "CQ W9XYZ EN37" "$second_recording"
all_txt="$home/.local/share/WSJT-X/ALL.TXT"

# The relay: takes WSJT-X's datagrams on a port of its own and hands each, unchanged, to the
# listening feeds; it keeps the Decode messages (type 2) it saw, one hex line each, and the dial
# of each Status (type 1) in Hz, one a line.
start_relay() {  # port...
  python3 - "$work/relay.port" "$work/relay.decodes" "$work/relay.dials" "$@" <<'PYTHON' &
import socket, struct, sys
port_file, decodes_file, dials_file = sys.argv[1:4]
targets = [("127.0.0.1", int(p)) for p in sys.argv[4:]]
listener = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
listener.bind(("127.0.0.1", 0))
with open(port_file + ".new", "w") as f:
    f.write(str(listener.getsockname()[1]))
import os
os.rename(port_file + ".new", port_file)
sender = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
with open(decodes_file, "a") as decodes, open(dials_file, "a") as dials:
    while True:
        datagram = listener.recv(65536)
        if datagram[8:12] == b"\0\0\0\2":
            decodes.write(datagram.hex() + "\n")
            decodes.flush()
        if datagram[8:12] == b"\0\0\0\1" and len(datagram) >= 16:
            id_length = struct.unpack(">I", datagram[12:16])[0]
            if len(datagram) >= 24 + id_length:
                dials.write("%d\n" % struct.unpack(">Q", datagram[16 + id_length:24 + id_length])[0])
                dials.flush()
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
listening() { udp_listening $udp_port && udp_listening $live_port && udp_listening $band_port; }
for attempt in 1 2 3; do
  udp_port=$(free_udp_port)
  live_port=$(free_udp_port)
  band_port=$(free_udp_port)
  start_feed udp --udp "127.0.0.1:$udp_port" --log-per-band
  start_feed live --udp "127.0.0.1:$live_port" --live-only
  start_feed band20 --udp "127.0.0.1:$band_port" --band 20m
  wait_for 10 eval 'listening || ! kill -0 $udp_pid $live_pid $band20_pid 2>/dev/null'
  listening && break
  kill "$udp_pid" "$live_pid" "$band20_pid" 2>/dev/null
  feed_pids=()
  grep -q "$udp_port\|$live_port\|$band_port" "$work/udp.err" "$work/live.err" "$work/band20.err" ||
    { echo "FAIL: the feeds did not start: $(cat "$work/udp.err" "$work/live.err" "$work/band20.err")"; exit 1; }
done
# The ALL.TXT feed names WSJT-X's folder by the decoder's name, found in the scratch home.
unset XDG_DATA_HOME
HOME="$home" start_feed follow --follow wsjtx --log-per-band
wait_for 10 grep -q "waiting for $all_txt to appear" "$work/follow.err" || fail "--follow wsjtx: $(cat "$work/follow.err")"
start_relay "$udp_port" "$live_port" "$band_port"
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

# The dial: WSJT-X sends a Status when it changes, and writes with each decode in ALL.TXT the dial
# in effect when its period (15 s for FT8) began, a recording's decode too: 0.000 until a period
# began after its start, and after a change the old dial until the next period. The feed takes
# the dial of that period's start from the Status messages, so the test waits for a period to
# begin after the Status of a new dial: 15 s hold one, by WSJT-X's clock and by the feed's.
dial_told() { [ -f "$work/relay.dials" ] && [ "$(tail -n 1 "$work/relay.dials")" = "$1" ]; }
wait_for_dial() {  # Hz
  wait_for 30 dial_told "$1" || fail "WSJT-X sent no Status of $1 Hz: $(tr '\n' ' ' <"$work/relay.dials" 2>/dev/null)"
  sleep 15.5
}
# A user without a rig sets the dial by typing the frequency in MHz over the band's name in the
# frequency box (under the decodes, at the left), then Return.
set_dial() {  # MHz
  xdotool mousemove --window "$main" 45 433 click 1
  xdotool key --window "$main" ctrl+a
  xdotool type --delay 20 "$1"
  xdotool key --window "$main" Return
}
wait_for_dial 14074000

# A recording opened (the click that gives the window the keys lands in its empty list of
# decodes) and decoded: the Decode button (in the row of buttons under the decodes). A click
# before the recording is read decodes nothing, so it is clicked again until the decode of CALL
# is in ALL.TXT.
dialog_gone() { [ -z "$(windows_named '^Open File$')" ]; }
decoded() { grep -q " $1 " "$all_txt" 2>/dev/null; }
decode_recording() {  # recording, call
  open_recording "$main" 200 200 "$1"
  wait_for 10 dialog_gone || fail "the file dialog did not close"
  local deadline=$(($(date +%s) + 60))
  until decoded "$2"; do
    [ "$(date +%s)" -gt $deadline ] && break
    xdotool mousemove --window "$main" 488 395 click 1
    wait_for 4 decoded "$2"
  done
  if ! decoded "$2"; then
    screenshot root "$work/wsjtx.png"; keep_shot "$work/wsjtx.png" feed-wsjtx-no-decode.png
    echo "FAIL: WSJT-X wrote no decode of $1 to ALL.TXT"; exit 1
  fi
}
decode_recording "$recording" K1ABC

# The decode as WSJT-X wrote it: 261216_120000  DIAL Rx FT8  SNR  DT  FREQ  MESSAGE. The SNR and
# the frequency are measured on a recording whose noise differs at every run of ft8sim, so they
# are taken from there (within 2 dB of -12 and 2 Hz of 1500).
line=$(head -n 1 "$all_txt")
read -r stamp dial rx mode snr _ frequency message <<<"$line"
[ "$stamp $dial $rx $mode $message" = "261216_120000 14.074 Rx FT8 CQ K1ABC FN42" ] || fail "ALL.TXT has '$line'"
[ "$snr" -ge -14 ] && [ "$snr" -le -10 ] || fail "WSJT-X measured $snr dB for -12 dB: $line"
[ "$frequency" -ge 1498 ] && [ "$frequency" -le 1502 ] || fail "WSJT-X measured $frequency Hz for 1500 Hz: $line"
record="K1ABC,CQ K1ABC FN42,12:00:00,$frequency,$snr,FT8"$'\r'

# Every decode WSJT-X made (one, unless a click came during the decode) gives one record from
# the UDP feed, the --band 20m feed and the ALL.TXT feed, and none from the --live-only feed.
decodes_sent() { if [ -f "$work/relay.decodes" ]; then wc -l <"$work/relay.decodes"; else echo 0; fi; }
records() { if [ -f "$work/$1.log" ]; then grep -c "^${2:-K1ABC}," "$work/$1.log"; else echo 0; fi; }
all_sent() {
  wait_for 20 eval '[ "$(decodes_sent)" -ge "$(grep -c . "$all_txt")" ]' ||
    fail "WSJT-X sent $(decodes_sent) Decode messages for $(grep -c . "$all_txt") decodes"
}
all_sent
decodes=$(grep -c . "$all_txt")
[ "$decodes" = 1 ] || echo "note: WSJT-X decoded the recording $decodes times"
wait_for 10 eval '[ "$(records udp)" -ge $decodes ] && [ "$(records follow)" -ge $decodes ] && [ "$(records band20)" -ge $decodes ]'
for name in udp follow band20; do
  [ "$(records $name)" = "$decodes" ] || fail "the $name feed wrote $(records $name) records for $decodes decodes"
  [ "$(grep -v "^Hearmap heard log" "$work/$name.log" | sort -u)" = "$record" ] ||
    fail "the $name feed wrote '$(cat -A "$work/$name.log")', expected '$record'"
done
first_decodes=$decodes

# The dial turned to 40 m; the second recording.
set_dial 7.074
wait_for_dial 7074000
decode_recording "$second_recording" W9XYZ
line=$(grep " W9XYZ " "$all_txt" | head -n 1)
read -r stamp dial rx mode snr _ frequency message <<<"$line"
[ "$stamp $dial $rx $mode $message" = "261216_120015 7.074 Rx FT8 CQ W9XYZ EN37" ] || fail "ALL.TXT has '$line'"
second_record="W9XYZ,CQ W9XYZ EN37,12:00:15,$frequency,$snr,FT8"$'\r'
all_sent
decodes=$(grep -c . "$all_txt")
second_decodes=$((decodes - first_decodes))

# The heard logs of the UDP and the ALL.TXT feeds have both recordings' decodes, their 20 m logs
# the first's and their 40 m logs the second's.
wait_for 10 eval '[ "$(records udp W9XYZ)" -ge $second_decodes ] && [ "$(records follow W9XYZ)" -ge $second_decodes ]'
for name in udp follow; do
  [ "$(records $name W9XYZ)" = "$second_decodes" ] ||
    fail "the $name feed wrote $(records $name W9XYZ) records of the second recording for $second_decodes decodes"
  [ "$(records $name)" = "$first_decodes" ] || fail "the $name feed's heard log: $(cat -A "$work/$name.log")"
  [ "$(records $name-20m)" = "$first_decodes" ] && [ "$(records $name-40m W9XYZ)" = "$second_decodes" ] &&
    [ "$(grep -v "^Hearmap heard log" "$work/$name-20m.log" | sort -u)" = "$record" ] &&
    [ "$(grep -v "^Hearmap heard log" "$work/$name-40m.log" | sort -u)" = "$second_record" ] ||
    fail "the $name feed's band logs: 20 m '$(cat -A "$work/$name-20m.log" 2>/dev/null)', 40 m '$(cat -A "$work/$name-40m.log" 2>/dev/null)'"
done

# The --live-only feed has received the decodes (its --stats, asked with SIGUSR1, says so) and
# written no record of them; the --band 20m feed has written the first recording's alone.
kill -USR1 "$live_pid" "$band20_pid"
wait_for 10 grep -q "^decodes received: $decodes$" "$work/live.err" || fail "the --live-only feed says: $(tr '\n' '|' <"$work/live.err")"
[ "$(records live)" = 0 ] || fail "the --live-only feed wrote the off-air decode: $(cat "$work/live.log")"
wait_for 10 grep -q "^passed over, decodes of the other bands (--band): $second_decodes$" "$work/band20.err" ||
  fail "the --band 20m feed says: $(tr '\n' '|' <"$work/band20.err")"
[ "$(records band20 W9XYZ)" = 0 ] || fail "the --band 20m feed wrote the 40 m decode: $(cat -A "$work/band20.log")"

# SIGTERM ends each feed with status 0 and its figures: the records of each band's log, and the
# band of the last decode, which each feed said when it changed.
for name in udp follow live band20; do
  eval "pid=\$${name}_pid"
  kill -TERM "$pid"
  program_pid=$pid
  wait_exit 15
  [ "$exit_status" = 0 ] || fail "the $name feed ended with status $exit_status on SIGTERM: $(head -c 300 "$work/$name.err")"
done
feed_pids=()
source_of_udp="UDP 127.0.0.1:$udp_port (WSJT-X)"
source_of_follow="WSJT-X's files in $home/.local/share/WSJT-X"
for name in udp follow; do
  eval "source=\$source_of_$name"
  figures=$(tr '\n' '|' <"$work/$name.err")
  grep -q "^records written: $decodes$" "$work/$name.err" &&
    grep -qxF "records written to $work/$name-20m.log: $first_decodes" "$work/$name.err" &&
    grep -qxF "records written to $work/$name-40m.log: $second_decodes" "$work/$name.err" &&
    grep -qxF "band of the last decode, $source: 40m (dial 7.074 MHz)" "$work/$name.err" ||
    fail "the $name feed's figures: $figures"
  grep -qxF "hearmap-feed: the decodes of $source are on 20m (dial 14.074 MHz) now" "$work/$name.err" &&
    grep -qxF "hearmap-feed: the decodes of $source are on 40m (dial 7.074 MHz) now" "$work/$name.err" ||
    fail "the $name feed did not say each band: $figures"
done
finish

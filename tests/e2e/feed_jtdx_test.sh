#!/usr/bin/env bash
# The real JTDX, as its user drives it, with hearmap-feed following its files by its name
# (--follow jtdx): under a private Xvfb and window manager (Ctrl+O reaches JTDX only with one),
# with its settings and files in a scratch home, it opens a recording made by ft8sim and decodes
# it. JTDX writes a file a month, YYYYMM_ALL.TXT in ~/.local/share/JTDX, which is not there yet
# when the feed starts: the feed finds the folder, waits for the month's file, and writes one
# record for each decode; JTDX's other lines (its band lines, one with its version, and its note
# "Reading wav file") are passed over as what they are, none as "no decode". JTDX also sends the
# decode to its UDP server, a port of the test's own, where a second feed writes the same record.
# The recording's name gives the decode its time (12:00:00). Both feeds keep a log per band: the
# dial of JTDX's band lines, and of its Status messages, is 14.074 MHz, so the record goes into
# the 20 m log too.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" "$1" "$2"
source "$(dirname "${BASH_SOURCE[0]}")/decoder-lib.sh"
need_tools jtdx ft8sim
feed_pid=""
udp_pid=""
stop_all() {
  stop_decoder
  [ -n "$feed_pid" ] && kill "$feed_pid" 2>/dev/null
  [ -n "$udp_pid" ] && kill "$udp_pid" 2>/dev/null
  cleanup
}
trap stop_all EXIT

start_x
start_window_manager
make_decoder_home
jtdx_folder="$home/.local/share/JTDX"

# The feed, JTDX's folder found in the scratch home.
unset XDG_DATA_HOME
HOME="$home" "$build/hearmap-feed" --follow jtdx --log-per-band --no-rotate --stats --log "$work/heard.log" >"$work/feed.out" 2>"$work/feed.err" &
feed_pid=$!
wait_for 10 grep -q "^hearmap-feed: appending to " "$work/feed.err" ||
  { echo "FAIL: the feed did not start: $(cat "$work/feed.err")"; exit 1; }
grep -Eq "^hearmap-feed: waiting for $jtdx_folder/[0-9]{6}_ALL\.TXT to appear$" "$work/feed.err" ||
  fail "the feed does not wait for JTDX's month file: $(cat "$work/feed.err")"
grep -q "the decodes of the month files of $jtdx_folder; each band's also to its own log beside it, such as $work/heard-20m.log$" "$work/feed.err" ||
  fail "the feed says: $(cat "$work/feed.err")"

# The UDP feed, on a free port (tried again when another program takes it meanwhile), and JTDX's
# settings: its UDP server is that port.
for attempt in 1 2 3; do
  udp_port=$(free_udp_port)
  "$build/hearmap-feed" --udp "127.0.0.1:$udp_port" --log-per-band --no-rotate --stats --log "$work/udp.log" >"$work/udp.out" 2>"$work/udp.err" &
  udp_pid=$!
  wait_for 10 eval 'grep -q "^hearmap-feed: appending to " "$work/udp.err" || ! kill -0 $udp_pid 2>/dev/null'
  kill -0 "$udp_pid" 2>/dev/null && break
  udp_pid=""
done
[ -n "$udp_pid" ] || { echo "FAIL: the UDP feed did not start: $(cat "$work/udp.err")"; exit 1; }
printf '[Configuration]\nUDPServer=127.0.0.1\nUDPServerPort=%s\n' "$udp_port" >"$home/.config/JTDX.ini"

start_decoder jtdx
wait_for_main_window jtdx '^JTDX  by HF community'

# JTDX knows its dial once it wrote its start line (with its version) to the month file and sent
# a Status of the dial: only then the recording is opened (the click that gives the window the
# keys lands in its list of decodes). JTDX decodes it once it is read.
wait_for 30 eval 'grep -q " MHz .*JTDX v" "$jtdx_folder"/*_ALL.TXT 2>/dev/null' ||
  fail "JTDX wrote no start line: $(cat "$jtdx_folder"/* 2>/dev/null | head -c 300)"
open_recording "$main" 100 200

# The decode as JTDX wrote it: YYYYMMDD_120000  SNR  DT  FREQ ~ MESSAGE, the time of the
# recording's name and the date of the day it was decoded. The SNR is measured on a noisy
# recording, so it is taken from there (within 2 dB of -12).
decode_lines() { cat "$jtdx_folder"/*_ALL.TXT 2>/dev/null | grep ' ~ ' ; }
if ! wait_for 60 eval 'decode_lines >/dev/null'; then
  screenshot root "$work/jtdx.png"; keep_shot "$work/jtdx.png" feed-jtdx-no-decode.png
  echo "FAIL: JTDX wrote no decode: $(cat "$jtdx_folder"/* 2>/dev/null | head -c 500)"; exit 1
fi
line=$(decode_lines | head -n 1)
read -r stamp snr _ frequency mark message <<<"$line"
[ "${stamp#????????_} $frequency $mark $message" = "120000 1500 ~ CQ K1ABC FN42" ] || fail "JTDX wrote '$line'"
[ "$snr" -ge -14 ] && [ "$snr" -le -10 ] || fail "JTDX measured $snr dB for -12 dB: $line"
grep -q "Reading wav file $recording" "$jtdx_folder"/*_ALL.TXT || fail "JTDX's file has no note of the recording"
record="K1ABC,CQ K1ABC FN42,12:00:00,1500,$snr,FT8"

# One record for each decode JTDX wrote, from its file and from its datagrams.
records() { if [ -f "$work/$1.log" ]; then grep -c "^K1ABC," "$work/$1.log"; else echo 0; fi; }
decodes=$(decode_lines | wc -l)
wait_for 10 eval '[ "$(records heard-20m)" -ge "$decodes" ] && [ "$(records udp-20m)" -ge "$decodes" ]'
for name in heard udp heard-20m udp-20m; do
  [ "$(records $name)" = "$decodes" ] || fail "the $name log has $(records $name) records for $decodes decodes"
  [ "$(grep -v "^Hearmap heard log" "$work/$name.log" | sort -u)" = "$record"$'\r' ] ||
    fail "the $name log has '$(cat -A "$work/$name.log" 2>/dev/null)', expected '$record'"
done

# SIGTERM ends the feed with status 0 and its figures: every line of JTDX's file read as what it is.
lines=$(cat "$jtdx_folder"/*_ALL.TXT | wc -l)
kill -TERM "$feed_pid"
program_pid=$feed_pid
wait_exit 15
[ "$exit_status" = 0 ] || fail "the feed ended with status $exit_status on SIGTERM: $(head -c 300 "$work/feed.err")"
feed_pid=""
figures=$(tr '\n' '|' <"$work/feed.err")
grep -q "^records written: $decodes$" "$work/feed.err" || fail "the feed's figures: $figures"
grep -q "^passed over, lines of the decoder's notes: [1-9]" "$work/feed.err" || fail "no note of JTDX's was read as one: $figures"
# Two band lines at least: the one with its version at its start, and one when the recording was read.
grep -Eq "^passed over, lines of band and mode: ([2-9]|[1-9][0-9]+)$" "$work/feed.err" ||
  fail "JTDX's band lines were not read as such: $figures"
grep -q "^passed over, lines that are no decode" "$work/feed.err" && fail "lines of JTDX's read as no decode: $figures"
grep -qxF "band of the last decode, the month files of $jtdx_folder: 20m (dial 14.074 MHz)" "$work/feed.err" ||
  fail "the feed does not name the band of the decode: $figures"
counted=$(awk -F': ' '/^records written:|^passed over, lines/ { n += $2 } END { print n }' "$work/feed.err")
[ "$counted" = "$lines" ] || fail "JTDX wrote $lines lines; the feed counted $counted: $figures"
finish

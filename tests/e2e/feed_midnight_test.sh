#!/usr/bin/env bash
# hearmap-feed across midnight UTC, on its own clock: the test runs itself under a clock moved to
# the last seconds of 2027 (tests/shifted-clock.sh), in a time zone fourteen hours ahead of UTC
# (where it is already the afternoon of the next day), with decodes sent as WSJT-X sends them:
#   - the decodes of the year's last slots go into the log of 2027-12-31, also the one handed over
#     after midnight (decoding takes time);
#   - the first decode of the new day moves that log aside to heard-2027-12-31.txt and starts a
#     new heard.txt; a late decode of the day before is then passed over;
#   - a feed started after midnight with --follow --since today passes over the lines of ALL.TXT
#     dated the day before and writes those of the new day;
#   - two feeds of WSJT-X's split files, one a year (--follow wsjtx) and one a month (--follow
#     FOLDER), go on from 2027-ALL.TXT to 2028-ALL.TXT and from 2027-12-ALL.TXT to
#     2028-01-ALL.TXT: every line written to the old file and the new one read once, in order.
set -u
if [ -z "${HEARMAP_FEED_MIDNIGHT_CLOCK:-}" ]; then
  HEARMAP_FEED_MIDNIGHT_CLOCK=moved TZ=Pacific/Kiritimati \
    exec "$2/tests/shifted-clock.sh" '2027-12-31 23:59:50 UTC' bash "$0" "$@"
fi
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" "$1" "$2"
feed_pid=""
split_pids=()
trap '[ -n "$feed_pid" ] && kill "$feed_pid" 2>/dev/null; for pid in "${split_pids[@]}"; do kill "$pid"; done 2>/dev/null; cleanup' EXIT

# A Decode message of WSJT-X (schema 2, New): time of day in seconds, the call of a CQ.
send_decode() {  # port, seconds of the day, call
  python3 - "$@" <<'PYTHON'
import socket, struct, sys
port, seconds, call = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
def utf8(text):
    return struct.pack(">I", len(text)) + text.encode()
datagram = (struct.pack(">III", 0xADBCCBDA, 2, 2) + utf8("WSJT-X") + b"\x01" +
            struct.pack(">Iid", seconds * 1000, -5, 0.1) + struct.pack(">I", 1500) + utf8("~") +
            utf8("CQ %s FN42" % call) + b"\x00\x00")
socket.socket(socket.AF_INET, socket.SOCK_DGRAM).sendto(datagram, ("127.0.0.1", port))
PYTHON
}
record() { printf '%s,CQ %s FN42,%s,1500,-5,FT8\r' "$1" "$1" "$2"; }
records() { [ -f "$1" ] && tail -n +2 "$1" || true; }
record_count() { records "$1" | grep -c .; }
header_of() {  # log
  head -n 1 "$1" | grep -q $'^Hearmap heard log [0-9][^,]*,call,message,time,frequency,snr,mode\r$' ||
    fail "the first line of $(basename "$1") is '$(head -n 1 "$1" | head -c 200)'"
}
case $(date -u +%Y-%m-%d) in 2027-12-31 | 2028-01-01) ;; *) echo "FAIL: the moved clock says $(date -u)"; exit 1 ;; esac

# The decodes of one UDP feed, on both sides of midnight.
cd "$work"
for attempt in 1 2 3; do
  port=$(free_udp_port)
  "$build/hearmap-feed" --udp "127.0.0.1:$port" --log heard.txt --stats 2>"$work/udp.err" &
  feed_pid=$!
  wait_for 20 eval 'grep -q "^hearmap-feed: appending to" "$work/udp.err" || ! kill -0 $feed_pid 2>/dev/null'
  kill -0 "$feed_pid" 2>/dev/null && break
  feed_pid=""  # the port was taken meanwhile
done
[ -n "$feed_pid" ] || { echo "FAIL: the UDP feed did not start: $(cat "$work/udp.err")"; exit 1; }

# WSJT-X's split files: the year's in its data folder, the month's in a named configuration's.
# Their feeds read from the files' ends, so the line there before is not read.
yearly="$work/home/.local/share/WSJT-X" monthly="$work/home/.local/share/WSJT-X - IC7300"
mkdir -p "$yearly" "$monthly"
split_line() { printf '%s    14.074 Rx FT8    -13  0.0 1500 CQ %s FN42\n' "$1" "$2"; }
split_line 271231_235900 K3OLD >"$yearly/2027-ALL.TXT"
split_line 271231_235900 K4OLD >"$monthly/2027-12-ALL.TXT"
HOME="$work/home" XDG_DATA_HOME= "$build/hearmap-feed" --follow wsjtx --no-rotate --log "$work/yearly.txt" 2>"$work/yearly.err" &
split_pids+=($!)
"$build/hearmap-feed" --follow "$monthly" --no-rotate --log "$work/monthly.txt" 2>"$work/monthly.err" &
split_pids+=($!)
wait_for 20 eval 'grep -q "^hearmap-feed: appending to" "$work/yearly.err" && grep -q "^hearmap-feed: appending to" "$work/monthly.err"' ||
  fail "the feeds of the split files did not start: $(cat "$work/yearly.err" "$work/monthly.err")"
split_line 271231_235955 K3AAA >>"$yearly/2027-ALL.TXT"
split_line 271231_235955 K4AAA >>"$monthly/2027-12-ALL.TXT"
# The year's last slots; sent before midnight unless the machine was slow to start the feed, and
# the log's day is the same either way.
send_decode "$port" 86385 K1AAA
send_decode "$port" 86390 K1BBB
wait_for 20 eval '[ "$(record_count heard.txt)" = 2 ]' || fail "the first two decodes gave: $(records heard.txt)"
wait_for 60 eval '[ "$(date -u +%Y-%m-%d)" = 2028-01-01 ]' || fail "the moved clock did not pass midnight: $(date -u)"
# WSJT-X's clock a little behind: the old year's (and month's) last line after midnight, then the
# new file.
split_line 271231_235959 K3BBB >>"$yearly/2027-ALL.TXT"
split_line 280101_000000 K3CCC >"$yearly/2028-ALL.TXT"
split_line 271231_235959 K4BBB >>"$monthly/2027-12-ALL.TXT"
split_line 280101_000000 K4CCC >"$monthly/2028-01-ALL.TXT"
send_decode "$port" 86395 K1CCC  # the last slot, handed over after midnight
wait_for 20 eval '[ "$(record_count heard.txt)" = 3 ]' || fail "the last slot handed over after midnight gave: $(records heard.txt)"
send_decode "$port" 0 K1DDD      # the new day's first
wait_for 20 test -f heard-2027-12-31.txt || fail "the first decode of 2028 did not move the log aside: $(ls)"
wait_for 20 eval '[ "$(record_count heard.txt)" = 1 ]'
send_decode "$port" 86398 K1EEE  # late, after the move
wait_for 20 eval 'kill -USR1 $feed_pid; sleep 0.1; grep -q "^decodes received: 5$" "$work/udp.err"' ||
  fail "the feed says: $(tr '\n' '|' <"$work/udp.err")"
stop_feed "UDP"
header_of heard-2027-12-31.txt
header_of heard.txt
[ "$(records heard-2027-12-31.txt)" = "$(record K1AAA 23:59:45; echo; record K1BBB 23:59:50; echo; record K1CCC 23:59:55)" ] ||
  fail "the log of 2027-12-31 holds: $(records heard-2027-12-31.txt | cat -A)"
[ "$(records heard.txt)" = "$(record K1DDD 00:00:00)" ] || fail "the log of 2028-01-01 holds: $(records heard.txt | cat -A)"
grep -q "^passed over, decodes of a day before the log's: 1$" "$work/udp.err" ||
  fail "the late decode: the feed says $(tr '\n' '|' <"$work/udp.err")"
[ "$(ls heard*.txt | wc -l)" = 2 ] || fail "logs written: $(ls heard*.txt)"

# The split files' lines, each once and in order, and the new files followed on.
split_record() { printf '%s,CQ %s FN42,%s,1500,-13,FT8\r\n' "$1" "$1" "$2"; }
for kind in yearly monthly; do
  [ $kind = yearly ] && call=K3 || call=K4
  expected="$(split_record ${call}AAA 23:59:55)$(split_record ${call}BBB 23:59:59)$(split_record ${call}CCC 00:00:00)"
  wait_for 20 eval '[ "$(records $work/$kind.txt | grep -c .)" -ge 3 ]' || fail "the $kind split files gave: $(records "$work/$kind.txt")"
  [ "$(records "$work/$kind.txt" | tr -d '\n')" = "$(tr -d '\n' <<<"$expected")" ] ||
    fail "the $kind split files gave: $(records "$work/$kind.txt" | cat -A)"
done
split_line 280101_000015 K3DDD >>"$yearly/2028-ALL.TXT"
wait_for 20 grep -q "^K3DDD," "$work/yearly.txt" || fail "the new year's file is not followed: $(records "$work/yearly.txt")"
for pid in "${split_pids[@]}"; do kill -TERM "$pid"; done
split_pids=()

# ALL.TXT read from the start of the new day (UTC): yesterday's last slot is passed over.
mkdir "$work/since"
printf '%s\n' "271231_235945    14.074 Rx FT8    -13  0.0 1500 CQ W1AAA FN42" \
  "280101_000000    14.074 Rx FT8     -5  0.0 1500 CQ W1BBB FN42" >"$work/since/ALL.TXT"
"$build/hearmap-feed" --follow "$work/since/ALL.TXT" --since today --log "$work/since/heard.txt" --stats \
  2>"$work/since.err" &
feed_pid=$!
wait_for 20 eval '[ "$(record_count "$work/since/heard.txt")" -ge 1 ]' || fail "--since today wrote nothing: $(cat "$work/since.err")"
stop_feed "--since today"
[ "$(records "$work/since/heard.txt")" = "$(printf 'W1BBB,CQ W1BBB FN42,00:00:00,1500,-5,FT8\r')" ] ||
  fail "--since today wrote: $(records "$work/since/heard.txt" | cat -A)"
grep -q "^passed over, decodes of a day before --since: 1$" "$work/since.err" ||
  fail "--since today: the feed says $(tr '\n' '|' <"$work/since.err")"
finish

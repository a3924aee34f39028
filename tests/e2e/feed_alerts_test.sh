#!/usr/bin/env bash
# hearmap-feed --alert with the real servers of a desktop, all private to the test: a session D-Bus,
# dunst (a notification server) on Xvfb, and a PulseAudio whose one output is a null sink, recorded
# from its monitor. Decodes come as WSJT-X's datagrams.
#   - a watched call of Hearmap.SET: one notification, "K1JT heard" with its details, and the tone
#     on the null sink within a second; the same call again within the quiet time: none;
#   - a message to the own call: "W9XYZ calls you"; a hashed call in it escaped for dunst, which
#     reads markup in a body;
#   - an unwatched call, a replay and a decode of a recording: no notification, silence;
#   - a call added to Hearmap.SET while the feed runs: its next decode alerts;
#   - dunst started after the feed: the next alert is shown (its body escaped, as dunst reads markup);
#   - the notification server frozen (SIGSTOP), the sound server frozen, no session bus, no sound
#     server: every record is written at once and in order, and the feed says once why alerts are
#     not shown or heard (and when they are again).
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" "$1" "$2"
source "$source_dir/tests/e2e/alert-servers.sh"
feed_pid=""
trap '[ -n "$feed_pid" ] && kill "$feed_pid" 2>/dev/null; stop_alert_servers; cleanup' EXIT

start_x
start_session_bus
start_dunst
start_pulse

station=$work/station
mkdir -p "$station"
settings() {  # watched call...: Hearmap.SET with the own call DK0XX and these watched calls
  printf 'heard.log\r\nY\r\nDK0XX\r\n' >"$station/Hearmap.SET"
  local k
  for k in 1 2 3 4 5 6; do printf '%s\r\n' "${!k:-}" >>"$station/Hearmap.SET"; done
}
settings K1JT VK2XYZ "" "" "" ""

records() { [ -f "$1" ] && echo $(($(wc -l <"$1") - 1)) || echo 0; }
send() {  # message [old|off-air]: a decode at 12:00:15, -5 dB, 1500 Hz, FT8
  python3 "$source_dir/tools/feed_load.py" decode "$port" 12:00:15 -5 1500 '~' "$@"
}
# Sends a decode and waits until its record is written (the records before it too).
send_and_wait_record() {  # log, message [old|off-air]
  local log=$1 before
  shift
  before=$(records "$log")
  send "$@"
  wait_for 5 eval '[ $(records "$log") -gt $before ]' || fail "no record for '$1' (the log: $(tail -n 3 "$log" | tr '\r\n' '  '))"
}
start_feed() {  # log, feed.err, option...
  local log=$1 err=$2
  shift 2
  port=$(free_udp_port)
  (cd "$station" && exec "$build/hearmap-feed" --udp "127.0.0.1:$port" --log "$log" --no-rotate --alert "$@" 2>"$err") &
  feed_pid=$!
  wait_for 10 grep -q "appending to" "$err" || { fail "the feed did not start: $(cat "$err")"; finish; }
}

# --- a watched call: a notification and the tone within a second ------------------------------------
start_recording
start_feed heard.log "$work/feed.err"
mark=$(recorded)
sent=$(date +%s%N)
send "CQ K1JT FN20"
wait_for 5 audible_since "$mark" || fail "no tone on the null sink"
heard_ms=$((($(date +%s%N) - sent) / 1000000))
[ $heard_ms -le 1000 ] && echo "the tone came $heard_ms ms after the decode was sent" || fail "the tone came after $heard_ms ms"
wait_for 5 eval '[ "$(notification_count)" -ge 1 ]' || fail "no notification for a watched call: $(cat "$work/feed.err")"
expected="K1JT heard|12:00:15 UTC  -5 dB  1500 Hz  FT8\nCQ K1JT FN20"
got=$(shown_notifications)
[ "$got" = "$expected" ] || fail "the notification: '$got', not '$expected'"

# --- nothing that should stay quiet alerts; the sink stays silent ------------------------------------
sleep 0.3  # the tone's end
mark=$(recorded)
send_and_wait_record "$station/heard.log" "CQ K1JT FN20"            # within the quiet time
send_and_wait_record "$station/heard.log" "CQ W1AW FN31"            # not watched
send "CQ VK2XYZ QF56" old                                           # a replay (not written)
send_and_wait_record "$station/heard.log" "CQ VK2XYZ QF56" off-air  # a recording opened in the decoder
send_and_wait_record "$station/heard.log" "K1ABC DK0XX -05"         # the own call sending
# Nothing is waited for that comes: what an alert would have played starts within a few ms of its
# record; half a second is room enough to hear it.
sleep 0.5
audible_since "$mark" && fail "the null sink played something when nothing alerted (max amplitude $(loudness_since "$mark"))"

# --- calling the own call; a hashed call; a call added to Hearmap.SET ---------------------------------
send "DK0XX W9XYZ -05"
send "DK0XX <PJ4/K1ABC> R-07"
settings K1JT VK2XYZ W1AW "" "" ""
send_and_wait_record "$station/heard.log" "CQ W1AW FN31"
wait_for 5 eval '[ "$(notification_count)" -ge 4 ]' || fail "$(notification_count) notifications for three alerts"
expected=$(printf '%s\n' \
  "W9XYZ calls you|12:00:15 UTC  -5 dB  1500 Hz  FT8\nDK0XX W9XYZ -05" \
  "PJ4/K1ABC calls you|12:00:15 UTC  -5 dB  1500 Hz  FT8\nDK0XX &lt;PJ4/K1ABC&gt; R-07" \
  "W1AW heard|12:00:15 UTC  -5 dB  1500 Hz  FT8\nCQ W1AW FN31")
got=$(shown_notifications | tail -n +2)
[ "$got" = "$expected" ] || fail "the notifications: '$got', not '$expected'"

# --- the notification server frozen: records at once and in order; said once ------------------------
kill -STOP "$dunst_pid"
for call in W1AAA W1BBB W1CCC; do settings K1JT VK2XYZ W1AW "$call" "" ""; send_and_wait_record "$station/heard.log" "CQ $call FN31"; done
wait_for 10 grep -q "alerts are not shown: .*did not answer" "$work/feed.err" ||
  fail "the feed does not say that the notification server does not answer: $(cat "$work/feed.err")"
[ "$(tail -n 3 "$station/heard.log" | cut -d, -f1 | tr -d '\r' | tr '\n' ' ')" = "W1AAA W1BBB W1CCC " ] ||
  fail "the records while the server was frozen: $(tail -n 3 "$station/heard.log" | tr '\r\n' '  ')"
kill -CONT "$dunst_pid"

# --- the sound server frozen: its calls have no time limit; the next alert says that it waits --------
kill -STOP "$pulse_pid"
n=0
until grep -q "alert sounds are not played: no answer" "$work/feed.err" || [ $n -ge 20 ]; do
  n=$((n + 1))
  settings K1JT VK2XYZ W1AW "W2A${n}A" "" ""
  send_and_wait_record "$station/heard.log" "CQ W2A${n}A FN31"
  sleep 0.5  # the next decode of a period
done
grep -q "alert sounds are not played: no answer" "$work/feed.err" ||
  fail "the feed does not say that the sound server does not answer: $(cat "$work/feed.err")"
kill -CONT "$pulse_pid"
wait_for 10 grep -q "alert sounds are played again" "$work/feed.err" ||
  fail "the feed does not say that the sound server answers again: $(cat "$work/feed.err")"
stop_feed "the first feed"
[ "$(grep -c "alerts are not shown" "$work/feed.err")" = 1 ] && [ "$(grep -c "alert sounds are not played" "$work/feed.err")" = 1 ] ||
  fail "the feed said more than once: $(cat "$work/feed.err")"
[ "$(records "$station/heard.log")" = $((11 + n)) ] || fail "$(records "$station/heard.log") records for $((11 + n)) decodes written"
[ "$(tail -n $((n + 3)) "$station/heard.log" | cut -d, -f1 | tr '\r\n' '  ' | tr -s ' ')" = "W1AAA W1BBB W1CCC $(seq -f 'W2A%gA' 1 $n | tr '\n' ' ')" ] ||
  fail "the records are not in order: $(tail -n $((n + 3)) "$station/heard.log" | cut -d, -f1 | tr '\r\n' '  ')"
sed 's/^/  /' "$work/feed.err"

# --- the notification server comes up after the feed: the next alert is shown, markup and all -------
kill "$dunst_pid"
wait "$dunst_pid" 2>/dev/null
dunst_pid=""
start_feed later.log "$work/later.err" --alert-quiet 0 --alert-sound off
send_and_wait_record "$station/later.log" "DK0XX <PJ4/K1ABC> R-07"
wait_for 10 grep -q "alerts are not shown: no notification service" "$work/later.err" ||
  fail "without a notification server the feed says: $(cat "$work/later.err")"
start_dunst
send_and_wait_record "$station/later.log" "DK0XX <PJ4/K1ABC> RR73"
wait_for 5 eval '[ "$(notification_count)" -ge 1 ]' || fail "no notification once dunst is there: $(cat "$work/later.err")"
got=$(shown_notifications)
[ "$got" = "PJ4/K1ABC calls you|12:00:15 UTC  -5 dB  1500 Hz  FT8\nDK0XX &lt;PJ4/K1ABC&gt; RR73" ] ||
  fail "the notification once dunst is there: '$got'"
grep -q "alerts are shown again" "$work/later.err" || fail "the feed does not say that alerts are shown again: $(cat "$work/later.err")"
stop_feed "the feed started before dunst"

# --- no session bus and no sound server: every record, and the feed says why once ---------------------
(
  unset DBUS_SESSION_BUS_ADDRESS
  mkdir -p "$work/no-bus"
  export XDG_RUNTIME_DIR="$work/no-bus" PULSE_SERVER="unix:$work/no-such-server"
  start_feed none.log "$work/none.err"
  send_and_wait_record "$station/none.log" "CQ K1JT FN20"
  send_and_wait_record "$station/none.log" "DK0XX W9XYZ -05"
  wait_for 10 eval 'grep -q "alerts are not shown: no session bus" "$work/none.err" &&
                    grep -q "alert sounds are not played: no sound server" "$work/none.err"' ||
    fail "without a bus or a sound server the feed says: $(cat "$work/none.err")"
  send_and_wait_record "$station/none.log" "CQ VK2XYZ QF56"
  stop_feed "the feed without a bus"
  [ "$(grep -c "alerts are not shown" "$work/none.err")" = 1 ] && [ "$(grep -c "alert sounds are not played" "$work/none.err")" = 1 ] ||
    fail "not said once: $(cat "$work/none.err")"
  [ "$(records "$station/none.log")" = 3 ] || fail "$(records "$station/none.log") records for 3 decodes"
  exit $failures
) || failures=$((failures + 1))
cat "$work/none.err" | sed 's/^/  /'
finish

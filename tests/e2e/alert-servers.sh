# The servers an alert meets on a desktop, private to a test (sourced after lib.sh, with its $work):
# a session D-Bus, the notification server dunst on the test's X server, and a PulseAudio whose
# only output is a null sink ("alerts"), recorded from its monitor and measured with sox.
bus_pid="" dunst_pid="" pulse_pid="" recorder_pid=""

stop_alert_servers() {
  local pid
  for pid in "$recorder_pid" "$dunst_pid" "$pulse_pid" "$bus_pid"; do
    [ -n "$pid" ] && kill -CONT "$pid" 2>/dev/null && kill "$pid" 2>/dev/null
  done
  recorder_pid="" dunst_pid="" pulse_pid="" bus_pid=""
}

# A session bus of its own (no services to activate), in DBUS_SESSION_BUS_ADDRESS.
start_session_bus() {
  mkdir -p "$work/bus"
  cat >"$work/bus/session.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$work/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
  dbus-daemon --config-file="$work/bus/session.conf" --fork --print-address=3 --print-pid=4 \
    3>"$work/bus/address" 4>"$work/bus/pid" || { echo "FAIL: cannot start dbus-daemon"; exit 1; }
  DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus/address")
  export DBUS_SESSION_BUS_ADDRESS
  bus_pid=$(head -n 1 "$work/bus/pid")
}

# dunst on $DISPLAY with Debian's stock settings, once it owns the notifications' name.
start_dunst() {
  XDG_CONFIG_HOME="$work/dunst-config" dunst >"$work/dunst.log" 2>&1 &
  dunst_pid=$!
  wait_for 10 eval 'dunstctl count displayed >/dev/null 2>&1' ||
    { echo "FAIL: dunst did not start: $(cat "$work/dunst.log")"; exit 1; }
}

# What dunst has shown, as "summary|body" a notification (the body's line break as \n), oldest
# first: every notification is closed into its history, which is read.
shown_notifications() {
  dunstctl close-all
  dunstctl history | /usr/bin/python3 -c '
import json, sys
for item in reversed(json.load(sys.stdin)["data"][0]):
    print(item["summary"]["data"] + "|" + item["body"]["data"].replace("\n", "\\n"))'
}
# How many notifications dunst has taken so far (shown now, waiting or in its history).
notification_count() {
  echo $(($(dunstctl count displayed) + $(dunstctl count waiting) + $(dunstctl count history)))
}

# A PulseAudio of its own whose one output is the null sink "alerts", in PULSE_SERVER.
start_pulse() {
  mkdir -p "$work/pulse/home" "$work/pulse/runtime"
  chmod 700 "$work/pulse/runtime"
  HOME="$work/pulse/home" XDG_RUNTIME_DIR="$work/pulse/runtime" \
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --system=no \
    -L "module-native-protocol-unix socket=$work/pulse/native auth-anonymous=1" \
    -L "module-null-sink sink_name=alerts" >"$work/pulse.log" 2>&1 &
  pulse_pid=$!
  export PULSE_SERVER="unix:$work/pulse/native"
  wait_for 10 eval 'pactl info >/dev/null 2>&1' || { echo "FAIL: pulseaudio did not start: $(cat "$work/pulse.log")"; exit 1; }
}

# Records what the null sink plays into $work/sink.raw (44.1 kHz, 16 bits, one channel) until
# stop_recording. It returns once the recording flows: before that the null sink renders in blocks
# of two seconds, and a sound would come late.
start_recording() {
  parec --latency-msec=20 --device=alerts.monitor --format=s16le --rate=44100 --channels=1 >"$work/sink.raw" &
  recorder_pid=$!
  wait_for 10 eval '[ "$(recorded)" -ge 8820 ]' || fail "parec does not record: $(pactl list short source-outputs 2>&1)"
}
stop_recording() {
  kill -INT "$recorder_pid" 2>/dev/null
  wait "$recorder_pid" 2>/dev/null
  recorder_pid=""
}
# How many bytes are recorded so far (a whole number of samples): a mark to measure from.
recorded() { local size; size=$(stat -c %s "$work/sink.raw" 2>/dev/null || echo 0); echo $((size / 2 * 2)); }
# The largest amplitude recorded since the mark, 0 to 1 (0 for silence or nothing).
loudness_since() {  # mark
  local level
  level=$(tail -c +$(($1 + 1)) "$work/sink.raw" | head -c $(($(recorded) - $1)) |
    sox -t raw -r 44100 -e signed -b 16 -c 1 - -n stat 2>&1 | awk '/^Maximum amplitude/ { print $3 }')
  echo "${level:-0}"
}
audible_since() { awk -v level="$(loudness_since "$1")" 'BEGIN { exit !(level > 0.1) }'; }  # mark

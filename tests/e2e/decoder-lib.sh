# Helpers of the tests that drive a real decoder, WSJT-X or JTDX, as its user does (sourced after
# lib.sh): a scratch home with a recording made by ft8sim, the decoder started there and ended
# with its helpers, and a recording opened through File > Open.
decoder_pid=""

# The tools the test needs, or the test fails saying where they come from.
need_tools() {  # tool...
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null ||
      { echo "FAIL: $tool is missing (Debian's wsjtx and jtdx; scripts/setup.sh test installs them)"; exit 1; }
  done
}

# A recording of MESSAGE at 1500 Hz and -12 dB, made by ft8sim, in $work/wav/NAME; its name
# (YYMMDD_HHMMSS.wav) gives the decode its time.
make_recording() {  # message, name
  mkdir -p "$work/wav"
  (cd "$work/wav" && ft8sim "$1" 1500 0 0 0 1 -12 >/dev/null && mv 000000_000001.wav "$2") ||
    { echo "FAIL: ft8sim could not make the recording $2"; exit 1; }
}

# $home, the decoder's scratch home (its settings go into $home/.config), and
# $work/wav/261216_120000.wav: "CQ K1ABC FN42", its decode at 12:00:00.
make_decoder_home() {
  home="$work/home"
  mkdir -p "$home/.config" "$work/tmp" "$work/runtime"
  chmod 700 "$work/runtime"
  make_recording "CQ K1ABC FN42" "$recording"
}
recording="261216_120000.wav"

# Starts the decoder with a home, temporary folder (its lock and shared memory) and runtime folder
# of its own, so that it neither meets nor disturbs another WSJT-X or JTDX on this machine. Its
# output goes to $work/PROGRAM.out.
start_decoder() {  # program
  (cd "$work" && HOME="$home" TMPDIR="$work/tmp" XDG_RUNTIME_DIR="$work/runtime" exec "$1" >"$work/$1.out" 2>&1) &
  decoder_pid=$!
}

# The decoder's main window, in $main. Its first start on a new machine, beside the Windows
# installs, once took over a minute; when no window comes, the test says what windows there are
# (and keeps a screenshot).
wait_for_main_window() {  # program, caption pattern
  main=$(find_window "$2" 180)
  [ -n "$main" ] && return 0
  screenshot root "$work/$1-start.png" && keep_shot "$work/$1-start.png" "feed-$1-no-window.png"
  echo "FAIL: $1's main window did not appear; windows: $(window_names); output: $(head -c 300 "$work/$1.out")"
  exit 1
}

# Ends the decoder and its decoder process jt9, which runs on when the decoder is ended with a signal.
stop_decoder() {
  [ -n "$decoder_pid" ] || return 0
  local helpers
  helpers=$(ps -o pid= --ppid "$decoder_pid")
  kill "$decoder_pid" 2>/dev/null
  [ -n "$helpers" ] && kill $helpers 2>/dev/null
  decoder_pid=""
}

# File > Open (Ctrl+O): the recording's path typed into the dialog, then Return. The main window
# takes keys once it has been clicked, at a place where a click does nothing else.
open_recording() {  # main window, x, y[, recording in $work/wav; $recording when not given]
  local dialog="" attempt
  for attempt in 1 2 3 4 5; do
    xdotool windowactivate --sync "$1" 2>/dev/null
    xdotool mousemove --window "$1" "$2" "$3" click 1
    xdotool key --window "$1" ctrl+o
    dialog=$(find_window '^Open File$' 20)
    [ -n "$dialog" ] && break
  done
  [ -n "$dialog" ] || { echo "FAIL: Ctrl+O opened no file dialog"; exit 1; }
  xdotool windowactivate --sync "$dialog" 2>/dev/null
  xdotool type --delay 5 "$work/wav/${4:-$recording}"
  xdotool key Return
}

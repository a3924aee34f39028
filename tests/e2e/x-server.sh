# A private X server for the tests (sourced): start_x and stop_x. They keep the server's display
# number and log in $work, and its process in xvfb_pid (a window manager started on it, in wm_pid).
xvfb_pid=${xvfb_pid:-}
wm_pid=${wm_pid:-}

# Starts an X server of our own on a free display number; no window manager is needed (one can
# be started with start_window_manager). The screen is 1024 x 768 at 24 bits unless a size (and
# depth) is given; further Xvfb options follow it (-extension NAME takes one away). With
# "-listen tcp" among them the program reaches the server over TCP (127.0.0.1:N), as a display
# forwarded over ssh is reached; with "-auth FILE" it asks its clients for a cookie of FILE.
start_x() {  # [WIDTHxHEIGHT[xDEPTH]] [Xvfb option...]
  local screen=${1:-1024x768} listen=(-nolisten tcp) tcp=no
  [ $# -gt 0 ] && shift
  [[ $screen == *x*x* ]] || screen+=x24
  [[ " $* " == *" -listen tcp "* ]] && listen=() tcp=yes
  exec 5>"$work/display"
  # -noreset: a server whose last client left would reset itself and refuse connections meanwhile.
  Xvfb -displayfd 5 -screen 0 "$screen" "${listen[@]}" -noreset "$@" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.05
  done
  exec 5>&-
  if [ $tcp = yes ]; then
    export DISPLAY="127.0.0.1:$(head -n 1 "$work/display")"
  else
    export DISPLAY=":$(head -n 1 "$work/display")"
  fi
  unset XAUTHORITY
  # A server given -auth FILE lets in only the clients with a cookie of FILE: the file's first
  # cookie is written for this display too, and the clients of the test read it there.
  local previous=""
  for option in "$@"; do
    if [ "$previous" = -auth ]; then
      export XAUTHORITY=$option
      xauth -q add "$DISPLAY" . "$(xauth list | awk 'NR == 1 { print $3 }')"
    fi
    previous=$option
  done
  xdpyinfo >/dev/null 2>&1 || { echo "cannot start Xvfb: $(cat "$work/xvfb.log")"; exit 1; }
}

# Stops the X server start_x started (and the window manager on it), so that another can start.
stop_x() {
  [ -n "${wm_pid:-}" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  wm_pid="" xvfb_pid=""
}

# A private X server for the tests (sourced): start_x and stop_x. They keep the server's display
# number and log in $work, and its process in xvfb_pid (a window manager started on it, in wm_pid).
# The words of xvfb_prefix, when set, run the server (`unshare --ipc ...`): it execs Xvfb.
xvfb_pid=${xvfb_pid:-}
wm_pid=${wm_pid:-}
xvfb_prefix=()
proxy_pid=${proxy_pid:-}
proxy_lock=${proxy_lock:-}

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
  "${xvfb_prefix[@]}" Xvfb -displayfd 5 -screen 0 "$screen" "${listen[@]}" -noreset "$@" >"$work/xvfb.log" 2>&1 &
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

# Stops the X server start_x started (and the window manager and proxy on it), so that another
# can start.
stop_x() {
  stop_socket_proxy
  [ -n "${wm_pid:-}" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  wm_pid="" xvfb_pid=""
}

# A proxy in front of the server's Unix socket that copies the bytes and passes no file
# descriptors (socat), as a sandbox's X proxy may: the server's display is also reached as
# :$proxy_display. The number is held with a lock file as X servers hold theirs, so that no other
# server takes it meanwhile.
start_socket_proxy() {
  local number server=${DISPLAY#:}
  command -v socat >/dev/null || { echo "FAIL: socat is missing (scripts/setup.sh test installs it)"; exit 1; }
  for number in $(seq 400 499); do
    [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ] && continue
    (set -o noclobber; printf '%10d\n' $$ >"/tmp/.X$number-lock") 2>/dev/null || continue
    proxy_lock=/tmp/.X$number-lock
    socat "ABSTRACT-LISTEN:/tmp/.X11-unix/X$number,fork" "UNIX-CONNECT:/tmp/.X11-unix/X${server%%.*}" \
      2>"$work/proxy.log" &
    proxy_pid=$!
    proxy_display=$number
    for _ in $(seq 100); do
      DISPLAY=:$number xdpyinfo >/dev/null 2>&1 && return 0
      sleep 0.05
    done
    echo "FAIL: the socket proxy did not start: $(cat "$work/proxy.log")"
    exit 1
  done
  echo "FAIL: no display number free for the socket proxy"
  exit 1
}
stop_socket_proxy() {
  [ -n "${proxy_pid:-}" ] && kill "$proxy_pid" 2>/dev/null && wait "$proxy_pid" 2>/dev/null
  [ -n "${proxy_lock:-}" ] && rm -f "$proxy_lock"
  proxy_pid="" proxy_lock=""
}

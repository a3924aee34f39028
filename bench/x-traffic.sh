#!/usr/bin/env bash
# What the window sends to the X server, as an operator who looks at the chart from elsewhere
# meets it: Hearmap runs on the demo log through a real `ssh -X` on the loopback (OpenSSH's sshd
# started for the run, a private 24-bit Xvfb that asks for a cookie), and prints, each a mean over
# the refreshes of the phase:
#   growing     the log grows by one decode every 0.75 s (a busy FT8 band): 13 or 14 new records
#               a refresh
#   unchanged   nothing is appended
#   expose      the window covered by another and uncovered again (a figure for each time)
# and for each the bytes the program wrote (its X requests: all it writes), the bytes the ssh
# client wrote (the requests to the X server, the replies and events back to the program) and the
# CPU time of the window thread (the program's main thread) a refresh. Then the same program on
# the local server (shared memory where it can), the window thread's CPU a refresh there. With two
# builds it prints the ratios second / first.
#
#   bench/x-traffic.sh BUILD_DIR [OTHER_BUILD_DIR]
#
# GROWING_SECONDS (default 60) and UNCHANGED_SECONDS (default 30) set how long each phase lasts.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
growing_seconds=${GROWING_SECONDS:-60}
unchanged_seconds=${UNCHANGED_SECONDS:-30}
builds=()
for build in "$@"; do builds+=("$(cd "$build" && pwd)"); done
[ ${#builds[@]} -ge 1 ] || { echo "usage: bench/x-traffic.sh BUILD_DIR [OTHER_BUILD_DIR]" >&2; exit 2; }
for build in "${builds[@]}"; do
  [ -x "$build/hearmap" ] || { echo "no $build/hearmap: build it first" >&2; exit 1; }
done
for tool in Xvfb xauth mcookie ssh /usr/sbin/sshd xlogo xdotool python3; do
  command -v "$tool" >/dev/null ||
    { echo "x-traffic: $tool is needed (Debian: xvfb, xauth, openssh-server, x11-apps, xdotool)" >&2; exit 1; }
done

source "$top/tests/e2e/lib.sh" "${builds[0]}" "$top"
source "$top/tests/e2e/ssh-x.sh"
appender=""
trap 'set +e; [ -n "$appender" ] && kill "$appender"; stop_forwarding_sshd; cleanup' EXIT
start_x_with_cookie
start_forwarding_sshd

# One decode every 0.75 s, each written in one go as a decoder appends it: new calls through the
# afternoon, their SNR across the scale.
start_appender() {  # log
  python3 - "$1" <<'PYTHON' &
import sys, time
n = 0
with open(sys.argv[1], "ab", buffering=0) as log:
    while True:
        seconds = 12 * 3600 + 15 * n
        log.write(b"N%dXT,FN%02d,%02d:%02d:%02d,14.074,%d,FT8\r\n" % (n, n % 100, seconds // 3600 % 24,
                  seconds // 60 % 60, seconds % 60, n * 7 % 34 - 9))
        n += 1
        time.sleep(0.75)
PYTHON
  appender=$!
}
stop_appender() { kill "$appender"; wait "$appender" 2>/dev/null || true; appender=""; }

window_cpu_ns() { awk '{ print $1 }' "/proc/$1/task/$1/schedstat"; }  # pid: its main thread

# Watches the program for a number of seconds and counts its refreshes: each reads the whole log
# again, a jump of what it has read by more than half the log.
refreshes=0
watch_refreshes() {  # pid, seconds, log
  local end=$(($(date +%s%N) + $2 * 1000000000)) last now
  last=$(bytes_read "$1")
  refreshes=0
  while [ "$(date +%s%N)" -lt $end ]; do
    sleep 0.1
    now=$(bytes_read "$1")
    [ $((now - last)) -gt $(($(stat -c %s "$3") / 2)) ] && refreshes=$((refreshes + 1))
    last=$now
  done
}
next_refresh() {  # pid, log
  wait_for_refresh "$1" "$2" 30 || { echo "x-traffic: no refresh within 30 s" >&2; exit 1; }
}

declare -A result
names=(growing_program_bytes growing_ssh_bytes growing_window_cpu_ms unchanged_program_bytes unchanged_ssh_bytes
       expose_program_bytes expose_ssh_bytes local_growing_window_cpu_ms)
per_refresh() { awk -v total="$1" -v n="$2" 'BEGIN { if (n > 0) printf "%.0f", total / n; else print "-" }'; }
per_refresh_ms() { awk -v total="$1" -v n="$2" 'BEGIN { if (n > 0) printf "%.3f", total / n / 1e6; else print "-" }'; }

for index in "${!builds[@]}"; do
  build=${builds[$index]}
  log=$work/run/heard.log

  start_program_over_ssh "$top/demo"
  id=$(find_window "$caption_pattern" 30)
  [ -n "$id" ] || { echo "x-traffic: no window over ssh ($(cat "$work/program.err"))" >&2; exit 1; }
  next_refresh "$remote_pid" "$log"
  start_appender "$log"
  next_refresh "$remote_pid" "$log"
  program_before=$(bytes_written "$remote_pid") ssh_before=$(bytes_written "$program_pid") cpu_before=$(window_cpu_ns "$remote_pid")
  watch_refreshes "$remote_pid" "$growing_seconds" "$log"
  result[$index.growing_program_bytes]=$(per_refresh $(($(bytes_written "$remote_pid") - program_before)) $refreshes)
  result[$index.growing_ssh_bytes]=$(per_refresh $(($(bytes_written "$program_pid") - ssh_before)) $refreshes)
  result[$index.growing_window_cpu_ms]=$(per_refresh_ms $(($(window_cpu_ns "$remote_pid") - cpu_before)) $refreshes)
  growing_refreshes=$refreshes
  stop_appender

  next_refresh "$remote_pid" "$log"
  program_before=$(bytes_written "$remote_pid") ssh_before=$(bytes_written "$program_pid")
  watch_refreshes "$remote_pid" "$unchanged_seconds" "$log"
  result[$index.unchanged_program_bytes]=$(per_refresh $(($(bytes_written "$remote_pid") - program_before)) $refreshes)
  result[$index.unchanged_ssh_bytes]=$(per_refresh $(($(bytes_written "$program_pid") - ssh_before)) $refreshes)

  # Covered whole by another window, which then goes: the server asks for the whole window again.
  program_before=$(bytes_written "$remote_pid") ssh_before=$(bytes_written "$program_pid")
  for _ in 1 2 3 4 5; do
    xlogo -geometry 1000x700+0+0 &
    cover=$!
    wait_for 10 windows_named '^xlogo$' >/dev/null
    sleep 0.5
    kill "$cover"
    wait "$cover" 2>/dev/null || true
    sleep 0.5
  done
  result[$index.expose_program_bytes]=$(per_refresh $(($(bytes_written "$remote_pid") - program_before)) 5)
  result[$index.expose_ssh_bytes]=$(per_refresh $(($(bytes_written "$program_pid") - ssh_before)) 5)
  kill "$program_pid"
  wait_exit 10 || :

  # The local server: the window thread's CPU while the log grows.
  start_program "$top/demo"
  find_window "$caption_pattern" 30 >/dev/null
  next_refresh "$program_pid" "$log"
  start_appender "$log"
  next_refresh "$program_pid" "$log"
  cpu_before=$(window_cpu_ns "$program_pid")
  watch_refreshes "$program_pid" "$growing_seconds" "$log"
  result[$index.local_growing_window_cpu_ms]=$(per_refresh_ms $(($(window_cpu_ns "$program_pid") - cpu_before)) $refreshes)
  stop_appender
  kill "$program_pid"
  wait_exit 10 || :

  echo "$build ($(git -C "$build" rev-parse --short HEAD 2>/dev/null || echo ?)), $growing_refreshes refreshes of a growing log:"
  for name in "${names[@]}"; do printf '  %-28s %s\n' "$name" "${result[$index.$name]}"; done
done
if [ ${#builds[@]} -ge 2 ]; then
  echo "ratios (second / first):"
  for name in "${names[@]}"; do
    awk -v a="${result[0.$name]}" -v b="${result[1.$name]}" -v n="$name" \
      'BEGIN { if (a > 0) printf "  %-28s %.4f\n", n, b / a; else printf "  %-28s -\n", n }'
  done
fi

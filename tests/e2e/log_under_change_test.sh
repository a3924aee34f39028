#!/usr/bin/env bash
# hearmap-render runs again and again, five refreshes each time, while other processes work on its
# heard log: a writer appends records at full speed (each in two writes, so records are often half
# written), and in turn nothing else happens, or the log is truncated, replaced by a new file
# (rotation), deleted, or made unreadable, every few milliseconds, between and during scans. Every
# run must end by itself, without a crash, with only the reports the rules give for what it met,
# and with a bounded peak memory.
set -u
build=$1
render="$build/hearmap-render"
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

run=$work/run
mkdir -p "$run" "$work/out"
printf 'heard.log\nY\nG4OWN\nK1\nK2\nK3\nK4\nK5\nK6\n' >"$run/Hearmap.SET"

# The decoder's stand-in: appends records for the given seconds, reopening the log by its name
# every 200 records, as a decoder that opens its log per batch does (so it follows a rotation and
# recreates a deleted log). It writes at full speed while the log is below 1 MB, and slowly above,
# so that a scan stays short.
cat >"$work/writer.py" <<'PY'
import os, sys, time
path, seconds = sys.argv[1], float(sys.argv[2])
end = time.monotonic() + seconds
i = 0
while time.monotonic() < end:
    try:
        fd = os.open(path, os.O_WRONLY | os.O_APPEND | os.O_CREAT, 0o644)
    except OSError:
        continue
    if os.fstat(fd).st_size > 1000000:
        time.sleep(0.005)
    for _ in range(200):
        record = b"K%d,m,%02d:%02d:%02d,x,%d,y\n" % (i % 5000, i // 3600 % 24, i // 60 % 60, i % 60, i % 41 - 20)
        split = 1 + i % (len(record) - 1)
        try:
            os.write(fd, record[:split])
            os.write(fd, record[split:])
        except OSError:
            break
        i += 1
    os.close(fd)
PY

# Changes the log every few milliseconds for the given seconds, in the way named.
mutate() {  # how, seconds
  local how=$1 until=$(($(date +%s%N) + $2 * 1000000000)) n=0
  while [ "$(date +%s%N)" -lt $until ]; do
    case $how in
      truncate) : >"$run/heard.log" ;;
      rotate)
        printf 'HEARD\nR%d,m,12:00:00,x,5,y\nR%d,m,12:00:05,x,6,y\n' $n $n >"$run/new.log"
        mv -f "$run/new.log" "$run/heard.log" ;;
      delete) rm -f "$run/heard.log" ;;
      unreadable) chmod 000 "$run/heard.log" 2>/dev/null; sleep 0.01; chmod 644 "$run/heard.log" 2>/dev/null ;;
    esac
    n=$((n + 1))
    sleep 0.01
  done
}

# When the tests run as root, chmod does not stop reads: the renderer then runs as the user nobody,
# from a copy in the scratch directory (the build directory may be closed to nobody).
as_reader=()
if [ "$(id -u)" -eq 0 ]; then
  if command -v setpriv >/dev/null && id nobody >/dev/null 2>&1; then
    as_reader=(setpriv --reuid="$(id -u nobody)" --regid="$(id -g nobody)" --clear-groups)
    cp "$render" "$work/hearmap-render"
    render=$work/hearmap-render
    chmod 755 "$work" "$run" "$render"
    chmod 777 "$work/out"
    "${as_reader[@]}" "$render" --version >/dev/null || fail "the renderer cannot run as nobody"
  fi
fi

# One run of five refreshes (20 reports answered Yes at most). Checks that it ended by itself
# without a crash, that its reports all match `allowed` (an extended regular expression) and that
# its peak memory stayed small. Sets $status and $reports.
render_run() {  # name, allowed
  local name=$1 allowed=$2
  timeout 60 /usr/bin/time -f %M -o "$work/rss" "${as_reader[@]}" "$render" --refreshes 5 \
    --max-failures 20 "$run" "$work/out/$name.png" 2>"$work/err" >/dev/null
  status=$?
  grep -v '^Command exited' "$work/err" >"$work/reports"
  reports=$(wc -l <"$work/reports")
  local rss=$(tail -n 1 "$work/rss")
  [ $status -le 1 ] || fail "$name: status $status (124 is a hang): $(tail -n 3 "$work/err")"
  local unexpected=$(grep -Ev "^($allowed)\$" "$work/reports" | head -n 3)
  [ -z "$unexpected" ] || fail "$name: reports the rules do not give here: $unexpected"
  [ "${rss:-999999}" -lt 100000 ] 2>/dev/null || fail "$name: peak memory ${rss:-?} KB"
  [ "${rss:-0}" -gt "$peak" ] 2>/dev/null && peak=$rss
}

# One scenario: the writer and the mutator work for `seconds` while the renderer runs again and
# again; then, with everything still, one more run.
scenario() {  # name, seconds, allowed
  local name=$1 seconds=$2 allowed=$3
  printf 'HEARD\n' >"$run/heard.log"
  chmod 666 "$run/heard.log"
  /usr/bin/python3 "$work/writer.py" "$run/heard.log" "$seconds" &
  pids=($!)
  if [ "$name" != append ]; then
    mutate "$name" "$seconds" &
    pids+=($!)
  fi
  local runs=0 with_reports=0 start=$(date +%s%N)
  peak=0
  while kill -0 "${pids[0]}" 2>/dev/null; do
    render_run "$name" "$allowed"
    runs=$((runs + 1))
    [ "$reports" -gt 0 ] && with_reports=$((with_reports + 1))
  done
  wait "${pids[@]}" 2>/dev/null
  pids=()
  [ -f "$run/heard.log" ] || printf 'HEARD\n' >"$run/heard.log"
  chmod 644 "$run/heard.log"
  render_run "$name, still" "$allowed"
  runs=$((runs + 1))
  echo "$name: $runs runs in $((($(date +%s%N) - start) / 1000000)) ms, $with_reports of them with reports, peak $peak KB"
}

# A scan that meets a half-written record reports code 62 on the item that met the end of the
# log; a log that cannot be opened gives its open code and then 52 at every later step.
half="Unhandled Error #62 Line:26[236] Input past end of file"
closed="Unhandled Error #52 Line:26[2346] Bad file name or number"
scenario append 3 "$half"
# Once the writer is done its log ends with a whole record: the last run reads it cleanly.
[ "$reports" -eq 0 ] && [ $status -eq 0 ] || fail "append: the run after the writer reported: $(head -n 3 "$work/reports")"
scenario truncate 2 "$half"
scenario rotate 2 "$half"
scenario delete 2 "$half|Unhandled Error #53 Line:261 File not found|$closed"
if [ "$(id -u)" -ne 0 ] || [ ${#as_reader[@]} -gt 0 ]; then
  scenario unreadable 2 "$half|Unhandled Error #70 Line:261 Permission denied|$closed"
else
  echo "unreadable: skipped (running as root without setpriv, chmod does not stop reads)"
fi

[ $failures -eq 0 ] && echo "all log-under-change checks passed"
exit $((failures > 0))

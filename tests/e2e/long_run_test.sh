#!/usr/bin/env bash
# A long run: thousands of refreshes one after the other must not make the program grow. The peak
# memory of 3000 refreshes of the demo log is that of 100; and 2000 refreshes of a log that a
# writer keeps appending to (records of a fixed set of calls, so the other-calls list cannot grow)
# peak no higher than 100 refreshes of the log as it ends up.
set -u
build=$1 source=$2
render="$build/hearmap-render"
work=$(mktemp -d)
writer=""
trap '[ -n "$writer" ] && kill $writer 2>/dev/null; rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Sets $peak to the peak resident KB of a run. Its only reports may be of a record that the writer
# was still writing (code 62).
peak_of() {  # refreshes, directory
  /usr/bin/time -f %M -o "$work/rss" "$render" --refreshes "$1" "$2" "$work/out.png" 2>"$work/err" >/dev/null
  local status=$? unexpected
  unexpected=$(grep -v '^Command exited' "$work/err" | grep -Ev '^Unhandled Error #62 Line:26[236] ' | head -n 3)
  [ $status -le 1 ] && [ -z "$unexpected" ] || fail "$1 refreshes of $2: status $status: $unexpected"
  peak=$(tail -n 1 "$work/rss")
}
# Nearly equal: within 1 MB (the allocator may round a little differently).
flat() {  # what, short peak, long peak
  echo "$1: peak $2 KB after the short run, $3 KB after the long one"
  [ "$3" -le $(($2 + 1024)) ] || fail "$1: memory grew from $2 KB to $3 KB"
}

mkdir "$work/demo"
cp "$source/demo/Hearmap.SET" "$source/demo/heard.log" "$work/demo/"
peak_of 100 "$work/demo"
short=$peak
peak_of 3000 "$work/demo"
flat "demo log" "$short" "$peak"

mkdir "$work/growing"
printf 'heard.log\nY\nG4OWN\nK1\nK2\nK3\nK4\nK5\nK6\n' >"$work/growing/Hearmap.SET"
printf 'HEARD\n' >"$work/growing/heard.log"
# The writer starts from 2000 records and appends 10 more every 10 ms, one write per batch.
/usr/bin/python3 - "$work/growing/heard.log" <<'PY' &
import os, sys, time
record = lambda i: b"C%d,m,%02d:%02d:%02d,x,%d,y\n" % (i % 50, i // 3600 % 24, i // 60 % 60, i % 60, i % 41 - 20)
fd = os.open(sys.argv[1], os.O_WRONLY | os.O_APPEND)
os.write(fd, b"".join(record(i) for i in range(2000)))
i = 2000
while True:
    os.write(fd, b"".join(record(i + k) for k in range(10)))
    i += 10
    time.sleep(0.01)
PY
writer=$!
sleep 0.2
peak_of 2000 "$work/growing"
long=$peak
kill $writer
wait $writer 2>/dev/null
writer=""
echo "growing log: $(wc -l <"$work/growing/heard.log") lines at the end"
peak_of 100 "$work/growing"
flat "growing log" "$peak" "$long"

[ $failures -eq 0 ] && echo "all long-run checks passed"
exit $((failures > 0))

#!/usr/bin/env bash
# hearmap-render on hostile files: a 100 MB item without any separator (as the whole log, as an
# unused item of a record, as the log path in the settings file), a 270 MB one (beyond what the
# reader holds) and a 20 MB call, with peak memory bounded by the texts the program keeps; bells
# and other control bytes by the thousand in calls (the renderer never pauses); settings files and
# logs of random bytes. The big files are made here and removed again.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" "$1" "$2"
render="$build/hearmap-render"

run=$work/run
mkdir "$run"
settings() { printf '%s\nY\nG4OWN\nK1\nK2\nK3\nK4\nK5\nK6\n' "$1" >"$run/Hearmap.SET"; }
a_run_of() { head -c "$1" /dev/zero | tr '\0' "$2"; }  # bytes, the byte repeated

# Runs the renderer with a time limit; sets $status, $rss (peak KB), $ms and $lines (the reports).
render_run() {  # max-failures
  local start=$(date +%s%N)
  timeout 120 /usr/bin/time -f %M -o "$work/rss" "$render" --max-failures "$1" "$run" "$work/out.png" \
    2>"$work/err" >/dev/null
  status=$?
  ms=$((($(date +%s%N) - start) / 1000000))
  rss=$(tail -n 1 "$work/rss")
  lines=$(grep -v '^Command exited' "$work/err")
}
expect() {  # description, status, reports, peak KB at most
  [ "$status" -eq "$2" ] || fail "$1: status $status, expected $2"
  [ "$lines" = "$3" ] || fail "$1: reports were: $(echo "$lines" | head -n 12)"
  [ "${rss:-999999999}" -le "$4" ] 2>/dev/null || fail "$1: peak memory ${rss:-?} KB, at most $4 KB expected"
  echo "$1: status $status in $ms ms, peak $rss KB"
}

# The whole log one item of 100 MB: it is read whole as the leading item and dropped; the first
# record meets the end of the file. The reader keeps one item, so the peak stays near 100 MB.
settings heard.log
a_run_of 100000000 A >"$run/heard.log"
render_run 100
expect "100 MB log without a separator" 1 "Unhandled Error #62 Line:263 Input past end of file" 160000

# An item beyond what the reader holds (256 MiB): the whole log one item of 270 MB. Its read fails
# with 75 instead of taking more and more memory, and the first record meets the end of the file.
a_run_of 270000000 A >"$run/heard.log"
render_run 100
expect "270 MB log without a separator" 1 "Unhandled Error #75 Line:262 Path/File access error
Unhandled Error #62 Line:263 Input past end of file" 420000
rm -f "$run/heard.log"

# A record whose unused fourth item is 100 MB: read, kept until the next record, never shown.
{ printf 'HEARD\nZ9ZZ,m,00:00:00,x,0,y\nK1ABC,m,12:00:00,'; a_run_of 100000000 x; printf ',5,y\n'; } >"$run/heard.log"
render_run 100
expect "100 MB fourth item" 0 "" 160000

# The log path is the settings file's first item, 100 MB long, and the file ends after the second
# item: seven reports of the missing items, then the log cannot be opened.
{ a_run_of 100000000 L; printf '\nY\n'; } >"$run/Hearmap.SET"
render_run 9
expect "100 MB log path" 1 "Unhandled Error #62 Line:155 Input past end of file
Unhandled Error #62 Line:156 Input past end of file
Unhandled Error #62 Line:157 Input past end of file
Unhandled Error #62 Line:158 Input past end of file
Unhandled Error #62 Line:159 Input past end of file
Unhandled Error #62 Line:160 Input past end of file
Unhandled Error #62 Line:161 Input past end of file
Unhandled Error #53 Line:261 File not found
Unhandled Error #52 Line:262 Bad file name or number
Unhandled Error #52 Line:263 Bad file name or number" 160000

# A 20 MB call: the program keeps it three times (the record, the previous call, the other-calls
# list) and prints it on the latest-spot line, scrolling the whole screen many times over.
settings heard.log
{ printf 'HEARD\nZ9ZZ,m,00:00:00,x,0,y\n'; a_run_of 20000000 C; printf ',m,12:00:00,x,5,y\n'; } >"$run/heard.log"
render_run 100
expect "20 MB call" 0 "" 90000
rm -f "$run/heard.log"

# Bells: by the rules each pauses the program a quarter of a second (here 2 x 10000 of them plus
# the other-calls rows, over 40 minutes); the renderer never waits.
{ printf 'HEARD\nZ9ZZ,m,00:00:00,x,0,y\n'
  for call in 1 2; do a_run_of 10000 '\a'; printf '%s,m,12:00:0%s,x,5,y\n' $call $call; done; } >"$run/heard.log"
render_run 100
expect "20000 bells" 0 "" 60000
[ "$ms" -lt 20000 ] || fail "20000 bells took $ms ms"

# Thousands of control bytes of every kind in quoted calls: form feeds, line feeds that scroll,
# tabs, cursor moves, bytes 0 and 255.
/usr/bin/python3 - "$run/heard.log" <<'PY'
import random, sys
random.seed(3)
controls = b"\t\n\r\x0b\x0c\x1c\x1d\x1e\x1f\x00\xff"
with open(sys.argv[1], "wb") as log:
    log.write(b"HEARD\nZ9ZZ,m,00:00:00,x,0,y\n")
    for n in range(20):
        call = bytes(random.choice(controls) for _ in range(5000)) + b"K%d" % n
        log.write(b'"' + call + b'",m,12:%02d:00,x,%d,y\n' % (n, n - 10))
PY
render_run 100
expect "control bytes in calls" 0 "" 60000

# Random bytes as the settings file and as the log: every report is one the rules give at its
# step, and the run ends by itself.
allowed='Unhandled Error #(53|68|70|75|76) Line:(152|261) .*|Unhandled Error #(52|62|70|75) Line:(15[3-9]|16[01]|26[2-6]) .*|Unhandled Error #6 Line:26[36] Overflow'
for seed in 1 2 3 4 5 6; do
  /usr/bin/python3 - "$run" "$seed" <<'PY'
import random, sys
run, seed = sys.argv[1], int(sys.argv[2])
random.seed(seed)
noise = lambda n: bytes(random.getrandbits(8) for _ in range(n))
if seed % 2:
    open(run + "/Hearmap.SET", "wb").write(noise(4096))
else:
    open(run + "/Hearmap.SET", "wb").write(b"heard.log\nY\nG4OWN\nK1\nK2\nK3\nK4\nK5\nK6\n")
    open(run + "/heard.log", "wb").write(noise(1 << 20))
PY
  render_run 50
  [ "$status" -le 1 ] || fail "random bytes, seed $seed: status $status"
  unexpected=$(echo "$lines" | grep -Ev "^($allowed)\$" | grep -v '^$' | head -n 3)
  [ -z "$unexpected" ] || fail "random bytes, seed $seed: reports the rules do not give: $unexpected"
done
echo "random settings files and logs: checked"

[ $failures -eq 0 ] && echo "all hostile content checks passed"
exit $((failures > 0))

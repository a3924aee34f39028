#!/usr/bin/env bash
# hearmap-render as a user meets it: usage, exit statuses, failure lines, the PNG it writes.
set -u
build=$1 source=$2
render="$build/hearmap-render"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
expect_status() {  # expected, description, command...
  local expected=$1 what=$2; shift 2
  "$@" >"$work/out" 2>"$work/err"
  local status=$?
  [ "$status" -eq "$expected" ] || fail "$what: status $status, expected $expected ($(head -c 300 "$work/err"))"
}

# Usage errors and information.
expect_status 0 "--help" "$render" --help
grep -q -- "--max-failures N" "$work/out" || fail "--help does not explain --max-failures"
grep -q "Exit status" "$work/out" || fail "--help does not explain the exit status"
expect_status 0 "--version" "$render" --version
grep -q "^hearmap-render [0-9]" "$work/out" || fail "--version prints '$(cat "$work/out")'"
expect_status 2 "no arguments" "$render"
expect_status 2 "one argument" "$render" "$source/demo"
expect_status 2 "three arguments" "$render" "$source/demo" a.png b.png
expect_status 2 "unknown option" "$render" --frobnicate "$source/demo" "$work/x.png"
expect_status 2 "bad count" "$render" --refreshes -1 "$source/demo" "$work/x.png"
expect_status 2 "count missing" "$render" "$source/demo" "$work/x.png" --refreshes
expect_status 2 "missing directory" "$render" "$work/nowhere" "$work/x.png"
grep -q "nowhere" "$work/err" || fail "missing directory not named in the message"
expect_status 2 "unwritable output" "$render" "$source/demo" "$work/no/such/dir/x.png"
grep -q "cannot write" "$work/err" || fail "unwritable output not explained"

# The demo renders cleanly, with a relative output path taken from where we stand.
(cd "$work" && "$render" "$source/demo" demo.png 2>"$work/err")
status=$?
[ $status -eq 0 ] || fail "demo: status $status: $(cat "$work/err")"
[ -s "$work/err" ] && fail "demo wrote to stderr: $(cat "$work/err")"
file "$work/demo.png" | grep -q "640 x 480, 4-bit colormap" || fail "demo.png is $(file "$work/demo.png")"
ls "$work" | grep -q XXXX && fail "a temporary file was left behind"

# A directory without settings: each report is one line on stderr, answered Yes up to the limit,
# then No; the picture is still written and the status is 1.
mkdir "$work/empty"
expect_status 1 "no settings" "$render" --max-failures 3 "$work/empty" "$work/empty.png"
cat >"$work/expected" <<'LINES'
Unhandled Error #53 Line:152 File not found
Unhandled Error #52 Line:153 Bad file name or number
Unhandled Error #52 Line:154 Bad file name or number
Unhandled Error #52 Line:155 Bad file name or number
LINES
diff "$work/expected" "$work/err" >/dev/null || fail "no settings: reports were: $(cat "$work/err")"
[ -s "$work/empty.png" ] || fail "no settings: no picture written"

# A log that cannot be opened: four reports, then the failing end test ends the scan.
printf 'missing.log\nY\nG4OWN\n\n\n\n\n\n\n' >"$work/empty/hearmap.set"
expect_status 1 "unopenable log" timeout 20 "$render" "$work/empty" "$work/empty.png"
cat >"$work/expected" <<'LINES'
Unhandled Error #53 Line:261 File not found
Unhandled Error #52 Line:262 Bad file name or number
Unhandled Error #52 Line:263 Bad file name or number
Unhandled Error #52 Line:264 Bad file name or number
LINES
diff "$work/expected" "$work/err" >/dev/null || fail "unopenable log: reports were: $(cat "$work/err")"

# Several refreshes carry state: the picture of two refreshes of an unchanging log is the same.
"$render" --refreshes 3 "$source/demo" "$work/three.png" || fail "three refreshes failed"
cmp -s <(convert "$work/three.png" rgb:-) <(convert "$work/demo.png" rgb:-) || fail "three refreshes differ from one"

[ $failures -eq 0 ] && echo "all render checks passed"
exit $((failures > 0))

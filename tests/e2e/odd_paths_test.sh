#!/usr/bin/env bash
# Paths that are not regular files, named as the heard log and as the settings file: a directory,
# a FIFO without a writer and with one, character devices, a socket, symbolic links that lead
# nowhere, in a loop or to such things. None may hang or be read for ever: each open is refused at
# once with its report, and the run goes on by the rules of a file that cannot be opened.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" "$1" "$2"
render="$build/hearmap-render"

run=$work/run
mkdir "$run" "$run/dir"
printf 'HEARD\n' >"$run/plain"
mkfifo "$run/fifo" "$run/held-fifo"
# A FIFO that has a writer: this shell holds it open for reading and writing, and never writes.
exec 7<>"$run/held-fifo"
ln -s nowhere "$run/dangling"
ln -s loop-b "$run/loop-a"
ln -s loop-a "$run/loop-b"
ln -s dir "$run/link-to-dir"
ln -s /dev/zero "$run/link-to-zero"
/usr/bin/python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' "$run/socket"

# Runs the renderer on $run with a time limit; sets $status and $lines (the report lines).
render_run() {  # max-failures
  timeout 20 "$render" --max-failures "$1" "$run" "$work/out.png" 2>"$work/err" >/dev/null
  status=$?
  lines=$(cat "$work/err")
}

# As the heard log: the open is refused, then the scan goes on without an open file (52) until the
# end test, which finds nothing to read and ends it: four reports, all answered Yes.
as_log() {  # path, code, message
  local path=$1 code=$2 message=$3
  printf '%s\nY\nG4OWN\nW1\nW2\nW3\nW4\nW5\nW6\n' "$path" >"$run/Hearmap.SET"
  render_run 10
  local expected="Unhandled Error #$code Line:261 $message
Unhandled Error #52 Line:262 Bad file name or number
Unhandled Error #52 Line:263 Bad file name or number
Unhandled Error #52 Line:264 Bad file name or number"
  [ $status -eq 1 ] || fail "log $path: status $status (124 is a hang)"
  [ "$lines" = "$expected" ] || fail "log $path: reports were: $lines"
}

as_log dir 70 "Permission denied"
as_log link-to-dir 70 "Permission denied"
as_log fifo 75 "Path/File access error"
as_log held-fifo 75 "Path/File access error"
as_log /dev/zero 75 "Path/File access error"
as_log /dev/urandom 75 "Path/File access error"
as_log /dev/null 75 "Path/File access error"
as_log link-to-zero 75 "Path/File access error"
as_log socket 75 "Path/File access error"
as_log dangling 53 "File not found"
as_log loop-a 53 "File not found"
as_log plain/heard.log 76 "Path not found"
as_log nodir/heard.log 76 "Path not found"

# As the settings file: the open is refused, then every one of the nine items finds no open file.
as_settings() {  # how to make Hearmap.SET, code, message
  rm -rf "$run/Hearmap.SET" "$run/hearmap.set"
  eval "$1"
  render_run 3
  local expected="Unhandled Error #$2 Line:152 $3
Unhandled Error #52 Line:153 Bad file name or number
Unhandled Error #52 Line:154 Bad file name or number
Unhandled Error #52 Line:155 Bad file name or number"
  [ $status -eq 1 ] || fail "settings ($1): status $status (124 is a hang)"
  [ "$lines" = "$expected" ] || fail "settings ($1): reports were: $lines"
}

as_settings 'mkdir "$run/Hearmap.SET"' 70 "Permission denied"
as_settings 'mkfifo "$run/Hearmap.SET"' 75 "Path/File access error"
as_settings 'ln -s /dev/urandom "$run/Hearmap.SET"' 75 "Path/File access error"
as_settings 'ln -s /dev/zero "$run/hearmap.set"' 75 "Path/File access error"
as_settings 'ln -s nowhere "$run/Hearmap.SET"' 53 "File not found"

[ $failures -eq 0 ] && echo "all odd path checks passed"
exit $((failures > 0))

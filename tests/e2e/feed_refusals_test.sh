#!/usr/bin/env bash
# The files hearmap-feed will not write into, as a user names them (--log, or the first line of
# Hearmap.SET as the first-start box asks): a file that does not begin with a heard log's header
# line, WSJT-X's ALL.TXT (there and not there yet), a JTDX month file, a file the feed also
# follows, a folder, and a link at the log's name (the .bashrc planted in a shared folder); with a
# log per band, a band's log of the same kinds. Each
# ends the feed with status 2 and a message that says why and what to write instead, and leaves
# the file as it was, byte for byte (or not there).
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" "$1" "$2"

home="$work/home"
wsjtx="$home/.local/share/WSJT-X"
mkdir -p "$wsjtx" "$home/.local/share/JTDX" "$work/run/a folder" "$work/run/shared"
printf '%s\n' "261216_120000    14.074 Rx FT8    -13  0.0 1500 CQ K1ABC FN42" >"$wsjtx/ALL.TXT"
printf '%s\n' "20261216_120000  -13  0.0 1500 ~ CQ K1ABC FN42        *" >"$home/.local/share/JTDX/202612_ALL.TXT"
printf 'Old notes\r\nA,B,C,D,1,F\r\n' >"$work/run/notes.txt"
printf 'Hearmap heard log 0.9.0,call,message,time,frequency,snr,mode\r\nK1ABC,CQ K1ABC FN42,12:00:00,1500,-13,FT8\r\n' \
  >"$work/run/heard.txt"
printf 'alias ls=ls\n' >"$home/.bashrc"
ln -s ../../home/.bashrc "$work/run/shared/heard.log"

# Runs the feed in $work/run with HOME=$home and the options given; it must end at once with
# status 2, say `why` and `instead`, and leave `file` as it was (or not there).
refused() {  # what, file, why, instead, options...
  local what=$1 file=$2 why=$3 instead=$4 before status
  shift 4
  before=$( [ -e "$file" ] && { [ -d "$file" ] && ls -A "$file" || sha256sum <"$file"; } || echo "not there")
  (cd "$work/run" && HOME=$home XDG_DATA_HOME= timeout 10 "$build/hearmap-feed" --udp "127.0.0.1:$(free_udp_port)" "$@" \
    >"$work/out" 2>"$work/err")
  status=$?
  [ "$status" = 2 ] || fail "$what: status $status (for 2): $(cat "$work/err")"
  grep -qF -- "$why" "$work/err" || fail "$what: the feed does not say why ($why): $(cat "$work/err")"
  grep -qF -- "$instead" "$work/err" || fail "$what: the feed does not say what to write instead: $(cat "$work/err")"
  [ "$(wc -l <"$work/err")" = 1 ] || fail "$what: more than one line: $(cat "$work/err")"
  [ "$before" = "$( [ -e "$file" ] && { [ -d "$file" ] && ls -A "$file" || sha256sum <"$file"; } || echo "not there")" ] ||
    fail "$what: $file changed"
}
settings() { printf '%s\r\nY\r\nK1ABC\r\n\r\n\r\n\r\n\r\n\r\n\r\n' "$1" >"$work/run/Hearmap.SET"; }
on_line_1="on the first line of Hearmap.SET"
to_log="give --log the name of a heard log of its own, such as heard.log"

settings "$wsjtx/ALL.TXT"  # as the first-start box asked, the decoder's file
refused "WSJT-X's ALL.TXT named in Hearmap.SET" "$wsjtx/ALL.TXT" "it is WSJT-X's ALL.TXT, the decoder's own file" "$on_line_1"
refused "WSJT-X's ALL.TXT, followed too" "$wsjtx/ALL.TXT" "it is WSJT-X's ALL.TXT" "$on_line_1" --follow wsjtx
rm "$wsjtx/ALL.TXT"
refused "WSJT-X's ALL.TXT not there yet" "$wsjtx/ALL.TXT" "it is WSJT-X's ALL.TXT" "$on_line_1"
refused "WSJT-X's ALL.TXT of a month" "$wsjtx/2026-12-ALL.TXT" "it is WSJT-X's ALL.TXT of a month" "$to_log" \
  --log "$wsjtx/2026-12-ALL.TXT"
refused "a JTDX month file" "$home/.local/share/JTDX/202612_ALL.TXT" "it is JTDX's month file" "$to_log" \
  --log "$home/.local/share/JTDX/202612_ALL.TXT"
refused "no header" "$work/run/notes.txt" "it does not begin with the header line of a heard log" "$to_log" --log notes.txt
refused "a followed file" "$work/run/heard.txt" "it is also a file that the feed follows" "$to_log" \
  --log heard.txt --follow heard.txt --from-start
refused "a folder" "$work/run/a folder" "a folder: it is a folder" "$to_log" --log "a folder"
refused "a link at the log's name" "$home/.bashrc" "it is a symbolic link" "give --log-link when the link is yours" \
  --log shared/heard.log
# A link named on purpose leads to a file that is no heard log: refused all the same.
refused "a link named with --log-link to a file that is no heard log" "$home/.bashrc" \
  "home/.bashrc: it does not begin with the header line" "$to_log" \
  --log shared/heard.log --log-link
[ ! -e "$wsjtx/ALL.TXT" ] || fail "an ALL.TXT was made"
# With a log per band, a band's log that is there must be a heard log too; its name is the heard
# log's with the band: another file there is the user's, and so is a link.
cp "$work/run/notes.txt" "$work/run/heard-40m.txt"
band_instead="the band logs of --log-per-band are named after the heard log heard.txt"
refused "a band's log that is no heard log" "$work/run/heard-40m.txt" "heard-40m.txt: it does not begin with the header line" \
  "$band_instead" --log heard.txt --log-per-band
ln -s ../home/.bashrc "$work/run/heard-6m.txt"
refused "a link at a band's log's name" "$home/.bashrc" "heard-6m.txt: it is a symbolic link" "a band's log is written through no link" \
  --log heard.txt --log-per-band --band 6m,40M
rm "$work/run/heard-40m.txt" "$work/run/heard-6m.txt"
mkdir "$work/run/heard-6m.txt"
refused "a band's log that is a folder" "$work/run/heard-6m.txt" "heard-6m.txt: it is a folder" "$band_instead" \
  --log heard.txt --log-per-band --band 6m
rmdir "$work/run/heard-6m.txt"

# What the messages name instead is taken: heard.log on line 1, and the feed starts.
settings heard.log
port=$(free_udp_port)
(cd "$work/run" && HOME=$home timeout -s INT 2 "$build/hearmap-feed" --udp "127.0.0.1:$port" 2>"$work/err")
grep -q "^hearmap-feed: appending to \(.*/\)\?heard.log the decodes of UDP 127.0.0.1:$port$" "$work/err" ||
  fail "heard.log on line 1: $(cat "$work/err")"
finish

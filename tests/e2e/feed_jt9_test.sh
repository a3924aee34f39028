#!/usr/bin/env bash
# The skimmer's way, with the real decoder: WSJT-X's simulator ft8sim makes a recording of each of
# a day's transmissions (watched calls, the own call, an echo, a compound call, free text, other
# calls), jt9 decodes them and its lines go through `hearmap-feed -` into the heard log that
# Hearmap.SET names. The log must hold the records of those decodes, and hearmap-render's chart of
# it must equal the chart of the same records written by hand, with each marker at its time's
# column and its SNR's row in its colour.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" "$1" "$2"
for tool in ft8sim jt9; do
  command -v $tool >/dev/null || { echo "FAIL: $tool is missing (Debian's wsjtx; scripts/setup.sh test installs it)"; exit 1; }
done

# time, message, audio frequency, SNR of the simulation, and the record's call ("" for none).
transmissions=(
  "030000|CQ K1ABC FN42|1500|-8|K1ABC"
  "030015|CQ K1ABC FN42|1500|-4|K1ABC"            # the same again 15 s later: an echo
  "060000|K1ABC W9XYZ EN37|1200|5|W9XYZ"
  "090000|W9XYZ G4HMP IO91|900|12|G4HMP"          # the own call
  "120000|CQ DX JA1XYZ PM95|2000|20|JA1XYZ"
  "130000|TNX BOB 73 GL|1000|0|"                  # free text: no sending call, no record
  "150000|CQ EA8ABC IL18|700|0|EA8ABC"
  "160000|CQ PJ4/K1ABC|2200|-2|PJ4/K1ABC"
  "180000|WA9XYZ/R KA1ABC/R FN42|1800|8|KA1ABC/R"
  "210000|CQ OH8XYZ KP20|2400|16|OH8XYZ"           # the last: the latest spot
)
settings='heard.log\r\nY\r\nG4HMP\r\nK1ABC\r\nW9XYZ\r\nJA1XYZ\r\nVK2DEF\r\nDL1ABC\r\nPY2GHI\r\n'

mkdir -p "$work/wav" "$work/run" "$work/expected"
printf "$settings" >"$work/run/Hearmap.SET"
printf "$settings" >"$work/expected/Hearmap.SET"
wavs=()
for entry in "${transmissions[@]}"; do
  IFS='|' read -r time message frequency snr call <<<"$entry"
  # ft8sim names its recording 000000_000001.wav; the name's time is the decode's time.
  (cd "$work/wav" && ft8sim "$message" "$frequency" 0 0 0 1 "$snr" >/dev/null && mv 000000_000001.wav "261216_$time.wav") ||
    fail "ft8sim could not make '$message'"
  wavs+=("$work/wav/261216_$time.wav")
done

# jt9 writes its own files where it runs.
(cd "$work/wav" && jt9 -8 "${wavs[@]}") >"$work/jt9.out" 2>"$work/jt9.err" || fail "jt9 failed: $(head -c 300 "$work/jt9.err")"
(cd "$work/run" && "$build/hearmap-feed" --no-rotate --stats - <"$work/jt9.out" >"$work/feed.out" 2>"$work/feed.err")
status=$?
[ $status -eq 0 ] || fail "hearmap-feed -: status $status ($(head -c 300 "$work/feed.err"))"

# The decodes, as jt9 printed them: every transmission once, at its time, its SNR within 2 dB of
# the simulation's (the noise is random) and its frequency within 2 Hz. The records expected are
# written from the table, with the SNR and frequency that jt9 measured.
printf 'Written by hand,call,message,time,frequency,snr,mode\r\n' >"$work/expected/heard.log"
records=0
probes=()
for entry in "${transmissions[@]}"; do
  IFS='|' read -r time message frequency snr call <<<"$entry"
  line=$(awk -v t="$time" -v m="$message" '$1 == t { text = $6; for (i = 7; i <= NF; ++i) text = text " " $i
                                                     if (text == m) print }' "$work/jt9.out")
  if [ "$(printf '%s' "$line" | grep -c .)" != 1 ]; then
    fail "jt9 did not decode '$message' at $time once: $(tr '\n' '|' <"$work/jt9.out" | head -c 400)"
    continue
  fi
  read -r _ measured_snr _ measured_frequency _ <<<"$line"
  [ $((measured_snr - snr)) -ge -2 ] && [ $((measured_snr - snr)) -le 2 ] || fail "jt9 measured $measured_snr dB for $snr dB: $line"
  [ $((measured_frequency - frequency)) -ge -2 ] && [ $((measured_frequency - frequency)) -le 2 ] ||
    fail "jt9 measured $measured_frequency Hz for $frequency Hz: $line"
  [ -n "$call" ] || continue
  printf '%s,%s,%s:%s:%s,%s,%s,FT8\r\n' "$call" "$message" "${time:0:2}" "${time:2:2}" "${time:4:2}" \
    "$measured_frequency" "$measured_snr" >>"$work/expected/heard.log"
  records=$((records + 1))
  # Where the marker goes: 24 pixels an hour across from x 32, 6.4 pixels a dB up from y 215.
  probes+=("$call $((32 + 10#${time:0:2} * 24)) $((280 - ($measured_snr * 64 + 650 + 5) / 10))")
done

# The log: a header line of seven items, then the records.
log="$work/run/heard.log"
[ -f "$log" ] || fail "no heard log was written"
head -n 1 "$log" | grep -q $'^Hearmap heard log [0-9][^,]*,call,message,time,frequency,snr,mode\r$' ||
  fail "the log's first line is '$(head -n 1 "$log" | head -c 200)'"
cmp -s <(tail -n +2 "$log") <(tail -n +2 "$work/expected/heard.log") ||
  fail "the records differ from the expected ones: $(diff <(tail -n +2 "$work/expected/heard.log") <(tail -n +2 "$log") | head -20)"
grep -q "^records written: $records$" "$work/feed.err" || fail "--stats says: $(tr '\n' '|' <"$work/feed.err")"
grep -q "^decodes received: ${#transmissions[@]}$" "$work/feed.err" || fail "--stats says: $(tr '\n' '|' <"$work/feed.err")"

# The chart of the feed's log is the chart of the records written by hand: the legend, the
# markers, the other calls, the latest spot and the echo line. The header line is read as the
# leading item and a first record that is never drawn, as the hand-written one is.
"$build/hearmap-render" "$work/run" "$work/feed.png" 2>"$work/render.err" || fail "render of the feed's log: $(head -c 300 "$work/render.err")"
"$build/hearmap-render" "$work/expected" "$work/expected.png" 2>"$work/render.err" || fail "render of the expected log: $(head -c 300 "$work/render.err")"
cmp -s "$work/feed.png" "$work/expected.png" || fail "the chart of the feed's log differs from the chart of the expected records"
keep_shot "$work/feed.png" feed-jt9-chart.png

# Pixel probes of the feed's chart: each marker at its column and SNR's row, in the colour of its
# kind (watched calls 2, 12, 7 in the legend's order; the own call and the echo 15, with rings of
# radius 6 in 12 for the own call and in 15 for the echo; other calls a single pixel of 15, on a
# grid line where the SNR is a multiple of 5 dB).
palette=$(identify -verbose "$work/feed.png" | awk '/^  Colormap:/ { on = 1; next } on && /^ +[0-9]+:/ { sub(":", "", $1); print $1, $2; next } on { exit }')
colour_at() { convert "$work/feed.png" -crop "1x1+$1+$2" +repage -depth 8 txt:- | awk 'NR == 2 { print $2 }' | tr -d ' '; }
index_colour() { awk -v i="$1" '$1 == i { print $2 }' <<<"$palette"; }
probe() {  # what, x, y, palette index
  local got
  got=$(colour_at "$2" "$3")
  [ "$got" = "$(index_colour "$4")" ] || fail "$1: pixel ($2, $3) is $got, expected palette index $4 $(index_colour "$4")"
}
for entry in "${probes[@]}"; do
  read -r call x y <<<"$entry"
  case "$call" in
    K1ABC)  # the first K1ABC in watched colour 2; its echo (the second) in 15 with rings of 15
      if [ -z "${seen_k1abc:-}" ]; then probe "K1ABC" "$x" "$y" 2; seen_k1abc=yes
      else probe "K1ABC's echo" "$x" "$y" 15; probe "K1ABC's echo ring" $((x + 6)) "$y" 15; fi ;;
    W9XYZ)  probe "W9XYZ" "$x" "$y" 12 ;;
    JA1XYZ) probe "JA1XYZ" "$x" "$y" 7 ;;
    G4HMP)  probe "the own call" "$x" "$y" 15; probe "the own call's ring" $((x + 6)) "$y" 12 ;;
    *)      probe "$call" "$x" "$y" 15
            [ "$(colour_at $((x + 2)) "$y")" != "$(index_colour 15)" ] || fail "$call is drawn as more than a pixel" ;;
  esac
done
finish

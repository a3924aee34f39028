#!/usr/bin/env bash
# A disk that fails in the middle of the heard log (an ext4 image on a loop device, shrunk past
# the part of the log that was read): hearmap-render --watch and the window, each with the log
# read whole once, report the read error at their next refresh ("Path/File access error"), and
# stay responsive: SIGTERM ends the watch, the close box the window, each within a second.
# Needs root (a loop device, a mount); skipped with a message otherwise.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" "$1" "$2"
if [ "$(id -u)" != 0 ] || ! losetup -f >/dev/null 2>&1; then
  echo "SKIP: the failing disk needs root and a loop device"
  exit 0
fi
device="" mounted="" watch_pid=""
trap '[ -n "$watch_pid" ] && kill -9 "$watch_pid" 2>/dev/null; [ -n "$mounted" ] && umount -l "$mounted"
      [ -n "$device" ] && losetup -d "$device"; cleanup' EXIT
now_ms() { echo $(($(date +%s%N) / 1000000)); }

# A log of 5 MB (150,000 records) on a 16 MB ext4 image, kept aside whole for each part.
truncate -s 16M "$work/whole.img"
mkfs.ext4 -qF -b 4096 "$work/whole.img"
mkdir "$work/disk"
attach() {  # the image $work/disk.img, mounted on $work/disk
  device=$(losetup -f --show "$work/disk.img") && mount "$device" "$work/disk" && mounted=$work/disk
}
detach() {
  umount "$work/disk" && mounted=""
  losetup -d "$device" && device=""
}
cp "$work/whole.img" "$work/disk.img"
attach
python3 "$source_dir/tools/make_demo_log.py" --records 150000 "$work/disk/heard.log"
cp "$source_dir/demo/Hearmap.SET" "$work/disk/"
# The device is cut in the middle of the log's first piece on it (its first extent): the log's
# start stays readable, a part after it does not.
read -r first last < <(filefrag -sv "$work/disk/heard.log" | sed -n 's/^ *0: *[0-9]*\.\. *[0-9]*: *\([0-9]*\)\.\. *\([0-9]*\):.*/\1 \2/p')
[ -n "$first" ] && [ "$last" -gt "$first" ] || { echo "FAIL: the log's blocks: $(filefrag -v "$work/disk/heard.log")"; exit 1; }
cut_at=$(((first + last) / 2 * 4096))
detach
cp "$work/disk.img" "$work/whole.img"

# Drops what the system holds of the log and cuts the device short under it.
fail_the_disk() {
  python3 -c "import os, sys; f = os.open(sys.argv[1], os.O_RDONLY); os.posix_fadvise(f, 0, 0, os.POSIX_FADV_DONTNEED)" \
    "$work/disk/heard.log"
  truncate -s "$cut_at" "$work/disk.img"
  losetup -c "$device"
}

# --watch: one whole picture first, then the refreshes on the failing disk.
attach
(cd "$work" && exec env --default-signal=INT "$build/hearmap-render" --watch --interval 0.5 disk out.png 2>"$work/watch.err") &
watch_pid=$!
wait_for 60 test -s "$work/out.png" || fail "the watch drew no picture: $(cat "$work/watch.err")"
[ -s "$work/watch.err" ] && fail "the whole log gave reports: $(head -3 "$work/watch.err")"
fail_the_disk
wait_for 20 grep -q "Error #75 .*Path/File access error" "$work/watch.err" ||
  fail "the watch reported no read error: $(head -3 "$work/watch.err")"
started=$(now_ms)
kill -TERM "$watch_pid"
if wait_for 1 eval '! kill -0 $watch_pid 2>/dev/null'; then
  echo "the watch: ended $(($(now_ms) - started)) ms after SIGTERM"
else
  fail "the watch was still running a second after SIGTERM: $(ps -o stat,time -p "$watch_pid" | tail -1)"
fi
kill -9 "$watch_pid" 2>/dev/null
wait "$watch_pid" 2>/dev/null
watch_pid=""

# The window: the read error in its failure dialog at the next refresh (about ten seconds on);
# the close box asked for then ends the program at the dialog's answer.
detach
cp "$work/whole.img" "$work/disk.img"
attach
start_x
(cd "$work/disk" && exec "$build/hearmap" >"$work/program.out" 2>"$work/program.err") &
program_pid=$!
window=$(find_window "$caption_pattern" 20)
[ -n "$window" ] || { fail "no window: $(cat "$work/program.err")"; finish; }
sleep 3  # the first refresh, at once, reads the whole log
fail_the_disk
dialog=$(find_window '^Unhandled Error #75$' 30)
[ -n "$dialog" ] || fail "the window reported no read error ($(window_names)): $(ps -o stat,time -p "$program_pid" | tail -1)"
/usr/bin/python3 "$source_dir/tests/e2e/wm_ask.py" close "$window"
[ -n "$dialog" ] && xdotool key --window "$dialog" Return 2>/dev/null
started=$(now_ms)
wait_exit 1
if [ "$exit_status" = 0 ]; then
  echo "the window: ended $(($(now_ms) - started)) ms after the answer to the dialog, the close box asked for"
else
  fail "the window was still there a second after its close box and the answer ($exit_status)"
fi
finish

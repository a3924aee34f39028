#!/usr/bin/env bash
# hearmap-feed listening to a multicast group, in a network of the test's own (unshare -n, as
# root; skipped with a message otherwise): this machine with its loopback interface and a link to
# another host (a second network namespace at the other end of a veth pair). By default the feed
# joins the group on the loopback interface only: the decoder on this machine is written, a
# datagram from the other host's address is not. With --udp-interface naming the link, the other
# host's datagram is written too.
set -u
if [ -z "${HEARMAP_OWN_NETWORK:-}" ]; then
  if [ "$(id -u)" != 0 ] || ! unshare -n true 2>/dev/null || ! command -v ip >/dev/null; then
    echo "SKIP: a network of the test's own needs root, unshare -n and ip (iproute2)"
    exit 0
  fi
  HEARMAP_OWN_NETWORK=1 exec unshare -n bash "$0" "$@"
fi
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" "$1" "$2"
other_host="" feed_pid="" feeds=()
trap 'for p in "${feeds[@]}"; do kill "$p" 2>/dev/null; done; [ -n "$other_host" ] && kill "$other_host"; cleanup' EXIT
group=239.255.0.1 port=2237

# The other host: a network namespace of its own, 10.77.0.2, at the far end of the link v0-v1.
ip link set lo up
unshare -n sleep 600 &
other_host=$!
wait_for 5 eval '[ "$(readlink /proc/$other_host/ns/net)" != "$(readlink /proc/self/ns/net)" ]'
on_other() { nsenter -t "$other_host" -n "$@"; }
ip link add v0 type veth peer name v1
ip link set v1 netns "$other_host"
ip addr add 10.77.0.1/24 dev v0
ip link set v0 up
on_other ip addr add 10.77.0.2/24 dev v1
on_other ip link set v1 up
on_other ip link set lo up

# A Decode message of a CQ of `call`, sent to the group out of the interface that has `address`.
cat >"$work/send.py" <<'PYTHON'
import socket, struct, sys
address, call, group, port = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
def utf8(text):
    return struct.pack(">I", len(text)) + text.encode()
datagram = (struct.pack(">III", 0xADBCCBDA, 2, 2) + utf8("WSJT-X") + b"\x01" +
            struct.pack(">Iid", 43200000, -5, 0.1) + struct.pack(">I", 1500) + utf8("~") +
            utf8("CQ %s FN42" % call) + b"\x00\x00")
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_IF, socket.inet_aton(address))
s.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_LOOP, 1)
s.sendto(datagram, (group, port))
PYTHON
send_from() { python3 "$work/send.py" "$1" "$2" "$group" "$port"; }  # address, call
has_record() { grep -q "^$2,CQ $2 FN42," "$1" 2>/dev/null; }  # log, call
start_feed() {  # log, options...
  local log=$1
  shift
  "$build/hearmap-feed" --udp "$group:$port" --log "$log" --no-rotate "$@" 2>"$log.err" &
  feed_pid=$!
  feeds+=("$feed_pid")
  wait_for 10 grep -q "appending to" "$log.err" || fail "the feed did not start: $(cat "$log.err")"
}
# A listener of the group on the link, beside the feed (the port shared, as GridTracker shares
# it): it notes each datagram's call, so that the test knows when the other host's datagram has
# reached this machine.
/usr/bin/python3 - "$group" "$port" "$work/witness" <<'PYTHON' &
import socket, sys
group, port, notes = sys.argv[1], int(sys.argv[2]), sys.argv[3]
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind((group, port))
s.setsockopt(socket.IPPROTO_IP, socket.IP_ADD_MEMBERSHIP, socket.inet_aton(group) + socket.inet_aton("10.77.0.1"))
open(notes + ".ready", "w").close()
while True:
    datagram = s.recv(65536)
    with open(notes, "a") as f:
        f.write(datagram.split(b"CQ ")[1].split(b" ")[0].decode() + "\n")
PYTHON
feeds+=($!)
wait_for 10 test -e "$work/witness.ready" || fail "the listener on the link did not start"

# By default: the other host's datagram reaches this machine, and is not written; the local
# decoder's, after it, is.
start_feed "$work/default.log"
on_other python3 "$work/send.py" 10.77.0.2 K1OTHER "$group" "$port"
wait_for 10 grep -qx K1OTHER "$work/witness" || fail "the other host's datagram did not arrive"
send_from 127.0.0.1 K1LOCAL
wait_for 10 has_record "$work/default.log" K1LOCAL || fail "the local decoder's decode was not written"
has_record "$work/default.log" K1OTHER && fail "by default the other host's decode was written"
kill "$feed_pid"

# --udp-interface naming the link: the other host's decode is written.
start_feed "$work/link.log" --udp-interface v0
on_other python3 "$work/send.py" 10.77.0.2 K2OTHER "$group" "$port"
wait_for 10 has_record "$work/link.log" K2OTHER || fail "--udp-interface v0: the other host's decode was not written"
finish

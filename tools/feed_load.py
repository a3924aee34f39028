#!/usr/bin/env python3
"""A decoder's traffic at a steady rate, for hearmap-feed's load test and benchmark.

  feed_load.py udp PORT RATE SECONDS [FIRST]
      Sends RATE Decode messages a second (WSJT-X's UDP protocol, schema 2, New, each with a call
      of its own) to 127.0.0.1:PORT for SECONDS; prints how many were sent. RATE 0: as fast as
      it goes. The calls are numbered from FIRST (0), so that a second run sends other calls.
  feed_load.py all-txt FILE RATE SECONDS ROTATE_EVERY HEARD_LOG
      Appends RATE decode lines a second to FILE, an ALL.TXT in WSJT-X 2.x's format, for SECONDS.
      Every ROTATE_EVERY lines the file is rotated, by turns moved aside (FILE.1, FILE.2, ...) with
      a new FILE started, and cut to nothing. A file cut short loses what was not read yet, as it
      would for any reader, so before cutting it waits (up to 10 s) until HEARD_LOG holds a record
      for every line so far. Prints how many lines were written.
  feed_load.py decode PORT HH:MM:SS SNR DF MODE MESSAGE [old] [off-air]
      Sends one Decode message as WSJT-X does (MODE its mode character, ~ for FT8); "old" makes
      it a replay (New false), "off-air" one of a recording.

Each message and each line of the load is distinct (its call is W<n>Z), so that a record lost or doubled shows.
"""
import os
import socket
import struct
import sys
import time


def utf8(text):
    data = text.encode()
    return struct.pack(">I", len(data)) + data


def one_decode(clock, snr, df, mode, message, new=True, off_air=False):
    hours, minutes, seconds = (int(part) for part in clock.split(":"))
    milliseconds = ((hours * 60 + minutes) * 60 + seconds) * 1000
    return (struct.pack(">III", 0xADBCCBDA, 2, 2) + utf8("WSJT-X") + (b"\x01" if new else b"\x00") +
            struct.pack(">Iid", milliseconds, snr, 0.1) + struct.pack(">I", df) + utf8(mode) + utf8(message) +
            b"\x00" + (b"\x01" if off_air else b"\x00"))


def decode_datagram(n):
    seconds = n % 86400
    return (struct.pack(">III", 0xADBCCBDA, 2, 2) + utf8("WSJT-X") + b"\x01" +
            struct.pack(">Iid", seconds * 1000, n % 36 - 10, 0.1) + struct.pack(">I", 200 + n % 2800) +
            utf8("~") + utf8("CQ W%dZ FN42" % n) + b"\x00\x00")


def all_txt_line(n):
    seconds = n % 86400
    return ("261216_%02d%02d%02d    14.074 Rx FT8    %3d  0.1 %4d CQ W%dZ FN42\n" %
            (seconds // 3600, seconds // 60 % 60, seconds % 60, n % 36 - 10, 200 + n % 2800, n)).encode()


def paced(rate, seconds, step):
    """Calls step(n) for n = 0, 1, ... at `rate` a second (0: as fast as it goes) for `seconds`;
    returns the count."""
    start = time.monotonic()
    n = 0
    if rate == 0:
        while time.monotonic() - start < seconds:
            for _ in range(1000):
                step(n)
                n += 1
        return n
    total = int(rate * seconds)
    while n < total:
        due = min(total, int((time.monotonic() - start) * rate) + 1)
        while n < due:
            step(n)
            n += 1
        time.sleep(0.002)
    return n


def records_in(path):
    try:
        with open(path, "rb") as log:
            return log.read().count(b"\n") - 1  # the header line
    except OSError:
        return 0


def send_udp(port, rate, seconds, first=0):
    sender = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    target = ("127.0.0.1", port)
    return paced(rate, seconds, lambda n: sender.sendto(decode_datagram(first + n), target))


def write_all_txt(path, rate, seconds, rotate_every, heard_log):
    state = {"file": open(path, "ab", buffering=0), "rotations": 0}

    def step(n):
        if n and n % rotate_every == 0:
            state["rotations"] += 1
            if state["rotations"] % 2:
                state["file"].close()
                os.rename(path, "%s.%d" % (path, state["rotations"]))
                state["file"] = open(path, "ab", buffering=0)
            else:
                deadline = time.monotonic() + 10
                while records_in(heard_log) < n and time.monotonic() < deadline:
                    time.sleep(0.01)
                state["file"].truncate(0)
        state["file"].write(all_txt_line(n))

    return paced(rate, seconds, step)


def main(argv):
    if len(argv) in (5, 6) and argv[1] == "udp":
        print(send_udp(int(argv[2]), float(argv[3]), float(argv[4]), int(argv[5]) if len(argv) == 6 else 0))
    elif len(argv) == 7 and argv[1] == "all-txt":
        print(write_all_txt(argv[2], float(argv[3]), float(argv[4]), int(argv[5]), argv[6]))
    elif len(argv) >= 8 and argv[1] == "decode" and set(argv[8:]) <= {"old", "off-air"}:
        datagram = one_decode(argv[3], int(argv[4]), int(argv[5]), argv[6], argv[7], "old" not in argv[8:],
                              "off-air" in argv[8:])
        socket.socket(socket.AF_INET, socket.SOCK_DGRAM).sendto(datagram, ("127.0.0.1", int(argv[2])))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)

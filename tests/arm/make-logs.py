#!/usr/bin/env python3
"""Writes the heard logs whose charts the ARM builds must draw exactly as amd64 does, one settings
directory each under OUT_DIR. Each holds what a processor may change: bytes above 0x7f (char is
unsigned on ARM, signed on x86), numbers at the edges of 16 bits and of hundreds of digits,
seconds with fractions to be rounded, control bytes, and random bytes from a fixed seed.

    tests/arm/make-logs.py OUT_DIR
"""
import os
import random
import sys

WATCHED = ["K1JT", "DL1ABC", "JA1XYZ", "VK2DEF", "W1AW", "PY2GHI"]


def write_case(out, name, log, settings=None):
    folder = os.path.join(out, name)
    os.makedirs(folder, exist_ok=True)
    if settings is None:
        settings = "\n".join(["heard.log", "Y", "G4HMP"] + WATCHED) + "\n"
    with open(os.path.join(folder, "Hearmap.SET"), "wb") as file:
        file.write(settings.encode("latin-1") if isinstance(settings, str) else settings)
    if log is not None:
        with open(os.path.join(folder, "heard.log"), "wb") as file:
            file.write(log)


def main():
    out = sys.argv[1]
    head = b"16/12/2026\n"

    # Calls and items with bytes above 0x7f, among the watched calls and the others.
    high = bytearray(head)
    for i in range(160):
        call = bytes([0x80 + (i * 7) % 128, 0x41 + i % 26, 0xff - i % 16]) + b"%d" % i
        high += call + b",\xe9\xa0,%02d:%02d:%02d,14.074,%d,FT8\xb0\n" % (i % 24, (i * 7) % 60, (i * 13) % 60, (i % 50) - 25)
        high += WATCHED[i % 6].encode() + b",JO%02d,%02d:%02d:00,7.074,%d,\xf7\n" % (i % 90, (i * 3) % 24, i % 60, (i % 40) - 20)
    write_case(out, "high_bytes", bytes(high))

    # Numbers at the edges: the SNR near the ends of 16 bits and beyond, hundreds of digits, signs,
    # seconds with fractions that round either way, times out of range.
    snrs = [b"32767", b"-32768", b"32768", b"-32769", b"65535", b"-1e3", b"2.5", b"-2.5", b"3.5", b"0.49999",
            b"9" * 300, b"-" + b"9" * 300, b"1e400", b"+7", b"--3", b" 12 ", b"&H7FFF", b"1D2", b""]
    times = [b"12:00:59.5", b"12:59:59.5", b"23:59:59.5", b"23:59:59.49", b"00:00:00.5", b"24:00:00", b"-1:00:00",
             b"12:60:00", b"1:2:3", b"99999999999999999999:00:00", b"12:00:00" + b"0" * 200, b"7:30"]
    for name, values, record in (("snr_edges", snrs, lambda i, snr: b"%02d:%02d:00,14.074,%s" % (i, i * 3, snr)),
                                 ("time_edges", times, lambda i, time: b"%s,14.074,%d" % (time, i * 3 - 15))):
        edges = bytearray(head)
        for i, value in enumerate(values):
            call = WATCHED[i % 6].encode() if i % 2 == 0 else b"X%dY" % i
            edges += call + b",FN42," + record(i, value) + b",FT8\n"
        write_case(out, name, bytes(edges))

    # Control bytes in calls and between the items, bells among them.
    controls = bytearray(head)
    for i in range(1, 32):
        controls += b"C%c%d,FN42,%02d:%02d:00,14.074,%d,FT8\n" % (i, i, i % 24, i, i - 16)
        controls += b"G4HMP,FN42,%02d:30:00,14.074,%d,\x07\x1b[0m\n" % (i % 24, -i)
    write_case(out, "control_bytes", bytes(controls))

    # Random bytes, and random records of random lengths, from fixed seeds.
    generator = random.Random(20261216)
    write_case(out, "random_bytes", bytes(generator.getrandbits(8) for _ in range(30000)))
    records = bytearray(head)
    for _ in range(3000):
        items = [bytes(generator.getrandbits(8) for _ in range(generator.randint(0, 12))) for _ in range(6)]
        items[2] = b"%02d:%02d:%02d" % (generator.randint(0, 23), generator.randint(0, 59), generator.randint(0, 59))
        items[4] = b"%d" % generator.randint(-40, 40)
        if generator.random() < 0.2:
            items[0] = generator.choice(WATCHED + ["G4HMP"]).encode()
        records += b",".join(items) + b"\n"
    write_case(out, "random_records", bytes(records))

    # Settings of random bytes, and a log that is a directory.
    write_case(out, "random_settings", None, bytes(generator.getrandbits(8) for _ in range(400)))
    write_case(out, "log_is_directory", None)
    os.makedirs(os.path.join(out, "log_is_directory", "heard.log"), exist_ok=True)


main()

#!/usr/bin/env python3
"""Writes a realistic heard log for Hearmap's demo and benchmarks.

Usage: make_demo_log.py [--records N] [--days D] [--stations S] [--seed X] [--snr-min DB] OUT

The decoder's heard log starts with one item (here the date the log was begun), then one record
per decoded transmission: call, locator, hh:mm:ss, dial frequency, SNR in dB, mode. A few stations
are heard very often, most only now and then; about 2 % of the records are echoes (the same call
and locator again within 20 seconds); the own call and the watched calls of the demo settings are
among the stations. Times run on over several days when --days is above 1.
"""
import argparse
import itertools
import random
import string

OWN_CALL = "G4HMP"
WATCHED = ["K1JT", "DL1ABC", "JA1XYZ", "VK2DEF", "W1AW", "PY2GHI"]
PREFIXES = ["G", "M", "2E", "GM", "GW", "EI", "F", "DL", "DK", "DJ", "ON", "PA", "OZ", "SM", "LA", "OH",
            "SP", "OK", "OM", "HA", "YO", "LZ", "SV", "I", "IK", "IZ", "EA", "EC", "CT", "K", "W", "N",
            "AA", "KB", "VE", "VA", "XE", "PY", "LU", "CE", "ZS", "5Z", "JA", "JH", "BV", "HL", "VK", "ZL",
            "UA", "RA", "R", "UR", "4X", "A6", "VU", "YB", "9M", "DU"]


def make_call(rng):
    prefix = rng.choice(PREFIXES)
    digit = rng.choice(string.digits)
    suffix = "".join(rng.choice(string.ascii_uppercase) for _ in range(rng.choice([2, 3, 3, 3])))
    return prefix + digit + suffix


def make_locator(rng):
    return (rng.choice("ABCDEFGHIJKLMNOPQR") + rng.choice("ABCDEFGHIJKLMNOPQR") +
            rng.choice(string.digits) + rng.choice(string.digits))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("out")
    parser.add_argument("--records", type=int, default=1500)
    parser.add_argument("--days", type=int, default=1)
    parser.add_argument("--stations", type=int, default=400)
    parser.add_argument("--seed", type=int, default=1606)
    parser.add_argument("--snr-min", type=int, default=-13)
    parser.add_argument("--snr-max", type=int, default=22)
    parser.add_argument("--echoes", type=float, default=0.02, help="share of records that are echoes")
    args = parser.parse_args()
    rng = random.Random(args.seed)

    calls = set()
    while len(calls) < args.stations:
        calls.add(make_call(rng))
    stations = [(call, make_locator(rng)) for call in sorted(calls)]
    rng.shuffle(stations)
    # The watched calls are among the busiest stations and the own call is heard now and then;
    # past them a few stations are heard very often, most rarely (a Zipf-like weighting).
    for rank, call in zip([4, 9, 15, 22, 30, 40], WATCHED):
        stations.insert(rank, (call, make_locator(rng)))
    weights = [1.0 / (rank + 1) ** 0.9 for rank in range(len(stations))]
    stations.append((OWN_CALL, "IO91"))
    weights.append(weights[30])
    # Cumulative weights once, so that a draw costs a binary search rather than a pass over every
    # station (the same draws as passing the weights themselves).
    cum_weights = list(itertools.accumulate(weights))

    seconds_total = args.days * 86400
    times = sorted(rng.randrange(seconds_total) for _ in range(args.records))
    lines = ["16/12/2026"]
    previous = None
    for t in times:
        if previous and rng.random() < args.echoes:
            call, locator, snr = previous[0], previous[1], previous[2] + rng.randint(-2, 2)
            t = previous[3] + rng.randint(1, 19)
        else:
            call, locator = rng.choices(stations, cum_weights=cum_weights)[0]
            # Signals are strongest around local noon and weakest at night.
            hour = (t % 86400) / 3600.0
            base = 2 + 8 * max(0.0, 1 - abs(hour - 13) / 9)
            snr = int(round(rng.gauss(base, 6)))
        snr = max(args.snr_min, min(args.snr_max, snr))
        day_seconds = t % 86400
        time_text = "%02d:%02d:%02d" % (day_seconds // 3600, day_seconds // 60 % 60, day_seconds % 60)
        lines.append("%s,%s,%s,14.074,%d,FT8" % (call, locator, time_text, snr))
        previous = (call, locator, snr, t)
    with open(args.out, "w", newline="\r\n") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes an element file of orbits no comet has, in the MPC's one-line
format: periods of days (q 0.03-0.08 AU, e 0.1-0.5), bright (H 5), their
elements osculating at an epoch EPOCH (YYYYMMDD), so that an integration to
a night ten years away reaches its limit of segments long before it.

    short_periods.py COUNT SEED EPOCH > CometEls.txt
"""
import random
import sys


def main():
    count, seed, epoch = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    rng = random.Random(seed)
    year, month = int(epoch[:4]), int(epoch[4:6])
    for k in range(count):
        q = rng.uniform(0.03, 0.08)
        e = rng.uniform(0.1, 0.5)
        day = rng.uniform(1.0, 28.99)
        peri, node, incl = rng.uniform(0, 360), rng.uniform(0, 360), rng.uniform(0, 35)
        prefix = f"{k + 1:04d}P".ljust(14)
        designation = f"{k + 1}P/Short"
        print(prefix
              + f"{year:4d} {month:02d} {day:7.4f} {q:9.6f} {e:9.6f} {peri:9.4f} {node:9.4f} {incl:9.4f}"
              + f"  {epoch}   5.0  4.0  {designation:<56s}MPEC 2015-A01")


if __name__ == "__main__":
    main()

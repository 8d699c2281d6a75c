#!/usr/bin/env python3
"""Writes a synthetic element file of comets in the MPC's one-line format,
orbits and magnitudes spread as in the MPC's file: about two thirds short
period (q 0.8-5 AU, e 0.2-0.7, perihelia within 6 years), the rest long
period and near-parabolic (q 0.3-12 AU, e 0.98-1.005, perihelia within 5
years), H from 3 to 18 (most 8-15), n mostly 2-4.

    synthetic_comets.py COUNT SEED > CometEls.txt
"""
import random
import sys


def main():
    count, seed = int(sys.argv[1]), int(sys.argv[2])
    rng = random.Random(seed)
    for k in range(count):
        periodic = rng.random() < 0.65
        if periodic:
            q = rng.uniform(0.8, 5.0)
            e = rng.uniform(0.2, 0.7)
            year = rng.randint(2021, 2030)
            prefix = f"{k + 1:04d}P".ljust(14)
            designation = f"{k + 1}P/Synthetic"
        else:
            q = rng.lognormvariate(1.0, 0.7) if rng.random() < 0.8 else rng.uniform(0.3, 1.0)
            e = rng.uniform(0.98, 1.005)
            year = rng.randint(2022, 2028)
            prefix = f"    CK{year % 100:02d}S{k % 100:02d}0  "
            designation = f"C/{year} S{k} (Synthetic)"
        month = rng.randint(1, 12)
        day = rng.uniform(1.0, 28.99)
        peri, node, incl = rng.uniform(0, 360), rng.uniform(0, 360), rng.uniform(0, 180) if not periodic else rng.uniform(0, 35)
        h = min(18.0, max(3.0, rng.gauss(11.5, 2.8)))
        n = min(6.0, max(1.0, rng.gauss(3.5, 1.0)))
        magnitudes = f"{h:4.1f}{n:5.1f}" if rng.random() < 0.95 else " " * 9
        line = (prefix
                + f"{year:4d} {month:02d} {day:7.4f} {q:9.6f} {e:9.6f} {peri:9.4f} {node:9.4f} {incl:9.4f}"
                + f"  20250101  {magnitudes}  {designation:<56s}MPEC 2025-A01")
        print(line)


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""The Python module's memory over many calls: a million calls (by default)
of ephemeris (one time, geocentric and from a site in turn), find and a
refused argument, the process's resident size after the first 10 % of the
calls and at the end; it should grow by less than 1 MB.

  PYTHONPATH=build/python/module bench/python_leak.py [CALLS]
"""
import os
import sys

import numpy as np

import cometpos

here = os.path.dirname(os.path.abspath(__file__))
comets = cometpos.read_elements(os.path.join(here, "..", "tests", "data", "CometEls_sample.txt"))
comet = cometpos.find(comets, "12P")
calls = int(sys.argv[1]) if len(sys.argv) > 1 else 1000000
one = np.array([2460421.5])
bad = np.array([np.nan])


def resident_kb():
    with open("/proc/self/status") as status:
        return next(int(line.split()[1]) for line in status if line.startswith("VmRSS:"))


def call(i):
    kind = i % 4
    if kind == 0:
        cometpos.ephemeris(comet, one, motion="two-body")
    elif kind == 1:
        cometpos.ephemeris(comet, one, site=(35.08, -106.65), motion="two-body", columns="all")
    elif kind == 2:
        cometpos.find(comets, "pons")
    else:
        try:
            cometpos.ephemeris(comet, bad)
        except ValueError:
            pass


warm = calls // 10
for i in range(warm):
    call(i)
before = resident_kb()
for i in range(warm, calls):
    call(i)
after = resident_kb()
print(f"{calls} calls: resident {before} KB after {warm}, {after} KB at the end, growth {after - before} KB")
sys.exit(0 if after - before < 1024 else 1)

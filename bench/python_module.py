#!/usr/bin/python3
"""The Python module's speed against its peers, in one run: 100,000 times of
one comet (12P) one minute apart at a site, as

  cometpos.ephemeris   the module (perturbed), the columns PyEphem gives
                       (ra, dec, alt, az), and the table's default ones
  PyEphem              its loop, one date at a time (ra, dec, alt, az)
  pyerfa + numpy       a vectorised two-body script: Kepler's equation by
                       Newton's method in numpy, the Earth from eraEpv00 at
                       every time, one light-time pass, eraAtco13 for alt/az

each the best of three; then the lock released: two threads, each the
same 100,000 times, against one thread.

  PYTHONPATH=build/python/module bench/python_module.py [TIMES]
"""
import math
import os
import sys
import threading
import time

import ephem
import erfa
import numpy as np

import cometpos

here = os.path.dirname(os.path.abspath(__file__))
elements = os.path.join(here, "..", "tests", "data", "CometEls_sample.txt")
count = int(sys.argv[1]) if len(sys.argv) > 1 else 100000
lat, lon, height = 35.08, -106.65, 1600.0
comet = cometpos.find(cometpos.read_elements(elements), "12P")
times = 2460421.5 + np.arange(count) / 1440.0  # UT


def best(run, repeat=3):
    took = []
    for _ in range(repeat):
        start = time.perf_counter()
        run()
        took.append(time.perf_counter() - start)
    return min(took)


def module():
    return cometpos.ephemeris(comet, times, site=(lat, lon, height), columns=["ra_deg", "dec_deg", "alt_deg", "az_deg"])


def module_default_columns():
    return cometpos.ephemeris(comet, times, site=(lat, lon, height))


# PyEphem: the file's elements (two-body), a date at a time.
q, e = comet.q, comet.e
a = q / (1 - e)
tp = erfa.dtf2d("TT", int(comet.perihelion_year), int(comet.perihelion_month), int(comet.perihelion_day), 0, 0, 0)
tp = tp[0] + tp[1] + (comet.perihelion_day % 1)
mean_motion = 0.01720209895 / a ** 1.5 * 180 / math.pi  # degrees/day
epoch_jd = 2460421.5
mean_anomaly = (epoch_jd - tp) * mean_motion
body = ephem.readdb(f"12P,e,{comet.incl},{comet.node},{comet.peri},{a},{mean_motion},{e},{mean_anomaly},"
                    "{1}/{2}/{0},2000,g5,6".format(*ephem.Date(epoch_jd - 2415020).triple()))
observer = ephem.Observer()
observer.lat, observer.lon, observer.elevation = str(lat), str(lon), height
observer.pressure = 0


def pyephem():
    out = np.empty((4, count))
    for i, jd in enumerate(times):
        observer.date = jd - 2415020
        body.compute(observer)
        out[:, i] = body.a_ra, body.a_dec, body.alt, body.az
    return out


# pyerfa and numpy: two-body from the elements, vectorised.
k = 0.01720209895
eps = erfa.obl06(2451545.0, 0.0)
rot = erfa.rx(-eps, np.identity(3)) @ erfa.rz(-math.radians(comet.node), np.identity(3)) @ \
    erfa.rx(-math.radians(comet.incl), np.identity(3)) @ erfa.rz(-math.radians(comet.peri), np.identity(3))
dut = 0.0


def heliocentric(tt):
    m = k / a ** 1.5 * (tt - tp)
    big_e = m.copy()
    for _ in range(30):
        big_e -= (big_e - e * np.sin(big_e) - m) / (1 - e * np.cos(big_e))
    x = a * (np.cos(big_e) - e)
    y = a * math.sqrt(1 - e * e) * np.sin(big_e)
    return (rot @ np.stack([x, y, np.zeros_like(x)])).T


def pyerfa_script():
    tt = times + 69.2 / 86400
    heliocentric_earth, barycentric_earth = erfa.epv00(tt, 0.0)
    comet_now = heliocentric(tt)
    geometric = comet_now - heliocentric_earth["p"]
    distance = np.linalg.norm(geometric, axis=1)
    seen = heliocentric(tt - distance / 173.1446326846693) - heliocentric_earth["p"]
    ra, dec = erfa.c2s(seen)
    ra = erfa.anp(ra)
    aob, zob, hob, dob, rob, eo = erfa.atco13(ra, dec, 0, 0, 0, 0, times, 0.0, dut, math.radians(lon),
                                              math.radians(lat), height, 0, 0, 0, 0, 0, 0.55)
    return ra, dec, 90 - np.degrees(zob), np.degrees(aob)


t_module = best(module)
t_default = best(module_default_columns)
t_ephem = best(pyephem, 1 if count > 20000 else 3)
t_erfa = best(pyerfa_script)
print(f"{count} times of 12P at {lat}, {lon}, {height:.0f} m")
print(f"  cometpos.ephemeris  {t_module:8.3f} s   ra, dec, alt, az")
print(f"  cometpos.ephemeris  {t_default:8.3f} s   the table's default columns (with the Sun, the Moon, the motion)")
print(f"  PyEphem loop        {t_ephem:8.3f} s   {t_ephem / t_module:6.1f} x the module's time "
      f"({t_ephem / t_default:.1f} x with the default columns)")
print(f"  pyerfa + numpy      {t_erfa:8.3f} s   {t_erfa / t_module:6.1f} x the module's time")

threads = [threading.Thread(target=module) for _ in range(2)]
start = time.perf_counter()
for t in threads:
    t.start()
for t in threads:
    t.join()
t_two = time.perf_counter() - start
print(f"  two threads at once {t_two:8.3f} s   {t_two / t_module:6.2f} x one thread's (1.0: the lock released)")

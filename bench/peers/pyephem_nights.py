#!/usr/bin/python3
"""The night's list as a PyEphem loop (Debian python3-ephem), the peer the
program's --night list is measured against (bench/peers.sh): for each comet
of an element file in the MPC's one-line format, m1 = H + 5 log10(delta) +
2.5 n log10(r) at dusk, midnight and dawn to skip the faint (more than a
magnitude over the limit at all three), else its altitude every 10 minutes
through the dark (the Sun 12 degrees down) for its window (at least 10
degrees high, at least 15 minutes long) and best moment, and its rising,
transit and setting; the comets whose best moment is bright enough, by m1.
Two-body motion (PyEphem has no other).

    pyephem_nights.py CometEls.txt YYYY-MM-DD NIGHTS LATITUDE LONGITUDE HEIGHT
"""
import math
import sys

import ephem

LIMIT = 12.0
MIN_ALTITUDE = math.radians(10.0)
MIN_WINDOW_MINUTES = 15.0
STEP = 10.0 * ephem.minute


def body_of(line):
    """The comet of one line, or None (no H and n, or an orbit it cannot take)."""
    try:
        year, month, day = int(line[14:18]), int(line[19:21]), float(line[22:29])
        q, e = float(line[30:39]), float(line[41:49])
        peri, node, incl = float(line[51:59]), float(line[61:69]), float(line[71:79])
        h, n = float(line[91:95]), float(line[96:100])
    except ValueError:
        return None
    perihelion = ephem.Date((year, month, day))
    if e < 1.0:
        b = ephem.EllipticalBody()
        b._a, b._e, b._M, b._epoch_M = q / (1.0 - e), e, 0.0, perihelion
    elif e > 1.0:
        b = ephem.HyperbolicBody()
        b._e, b._q, b._epoch_p = e, q, perihelion
    else:
        b = ephem.ParabolicBody()
        b._q, b._epoch_p = q, perihelion
    b._inc, b._Om, b._om, b._epoch = incl, node, peri, ephem.Date("2000/1/1.5")
    return line[102:158].strip(), b, h, n


def m1(body, h, n):
    return h + 5.0 * math.log10(body.earth_distance) + 2.5 * n * math.log10(body.sun_distance)


def night_of(site, date):
    """Dusk and dawn (the Sun 12 degrees down) of the night after the date's local noon."""
    sun = ephem.Sun()
    site.horizon = "-12"
    noon = ephem.Date(ephem.Date(date) + 0.5 - math.radians(float(site.lon)) / (2 * math.pi))
    site.date = noon
    dusk = site.next_setting(sun, use_center=True)
    dawn = site.next_rising(sun, use_center=True)
    site.horizon = "0"
    return dusk, dawn


def comet_night(site, dusk, dawn, name, body, h, n):
    for t in (dusk, ephem.Date((dusk + dawn) / 2), dawn):
        site.date = t
        body.compute(site)
        if m1(body, h, n) <= LIMIT + 1.0:
            break
    else:
        return None
    t, best, start, longest = dusk, None, None, None
    while t <= dawn:
        site.date = t
        body.compute(site)
        if body.alt >= MIN_ALTITUDE:
            if start is None:
                start = t
            if best is None or body.alt > best[1]:
                best = (t, body.alt, m1(body, h, n))
            if longest is None or t - start > longest:
                longest = t - start
        else:
            start = None
        t = ephem.Date(t + STEP)
    if best is None or longest / ephem.minute < MIN_WINDOW_MINUTES or best[2] > LIMIT:
        return None
    site.date = dusk - 0.5
    events = []
    for find in (site.next_rising, site.next_transit, site.next_setting):
        try:
            events.append(find(body))
        except (ephem.AlwaysUpError, ephem.NeverUpError):
            events.append(None)
    return best[2], name, longest / ephem.minute, best, events


def main():
    path, date, nights = sys.argv[1], sys.argv[2], int(sys.argv[3])
    site = ephem.Observer()
    site.lat, site.lon, site.elevation = sys.argv[4], sys.argv[5], float(sys.argv[6])
    site.pressure, site.temp = 1010.0, 10.0
    comets = [c for c in (body_of(line) for line in open(path, encoding="latin-1")) if c]
    first = ephem.Date(date.replace("-", "/"))
    for k in range(nights):
        dusk, dawn = night_of(site, ephem.Date(first + k))
        found = [f for f in (comet_night(site, dusk, dawn, *c) for c in comets) if f]
        print(ephem.Date(first + k), len(found), "comets")
        for mag, name, minutes, best, events in sorted(found):
            print(f"  {name:40s} m1 {mag:5.1f} window {minutes:4.0f} min best {best[0]} alt "
                  f"{math.degrees(best[1]):4.1f} rise/transit/set {' '.join(str(e) for e in events)}")


if __name__ == "__main__":
    main()

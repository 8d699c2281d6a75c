#!/usr/bin/env python3
"""The export read by the programs it is for, on a table of real comets
(Jupiter-family, Halley-type, long-period, hyperbolic), each exported at a
date months from its elements' epoch:

- PyEphem's readdb takes the xephem line and places the comet (astrometric,
  geocentric, J2000.0) within 1" of the program's own perturbed place at the
  export's epoch and ten days either side;
- the program reads its own mpc export: its --two-body place from it lies
  within 0.5" of its perturbed place at the epoch, and within 1" ten days
  either side for the Jupiter-family comets;
- Python's configparser reads the stellarium sections with the keys and
  units of Stellarium's Solar System editor, and every format's numbers
  agree with the CSV's to their printed precision.

    export_peers_test.py PROGRAM ELEMENT_FILE

PyEphem is Debian's python3-ephem; without it the test is skipped (exit
77), but fails when CI=true.
"""
import configparser
import csv
import datetime
import io
import math
import os
import subprocess
import sys
import tempfile

try:
    import ephem
except ImportError:
    if os.environ.get("CI") == "true":
        print("PyEphem (python3-ephem) is missing: the export's peer test cannot run")
        sys.exit(1)
    print("skipped: PyEphem (python3-ephem) is not installed")
    sys.exit(77)

PROGRAM, ELEMENTS = sys.argv[1], sys.argv[2]

# (query, class, the export's date, the bound of the mpc export's place at
# the epoch, arc-seconds). C/2023 A3 three days after its closest approach
# (0.47 AU): the layout's perihelion day to 1e-4 (3.5 s off here) alone
# moves it 0.65". Hale-Bopp is taken near perihelion: at 50 AU PyEphem
# places even the file's own elements 18" from their two-body place.
CASES = [
    ("2P", "Jupiter-family", "2024-03-01", 0.5),
    ("73P", "Jupiter-family", "2022-12-01", 0.5),
    ("12P", "Halley-type", "2024-06-01", 0.5),
    ("1P", "Halley-type", "2025-06-01", 0.5),
    ("C/1995 O1", "long-period", "1997-03-15", 0.5),
    ("C/2020 F3", "long-period", "2024-12-01", 0.5),
    ("C/2023 A3", "long-period", "2024-10-15", 0.7),
    ("2I", "hyperbolic", "2020-03-01", 0.5),
    ("1I", "hyperbolic", "2017-12-01", 0.5),
]

failures = []


def run(*args):
    done = subprocess.run([PROGRAM, *args], capture_output=True, text=True)
    if done.returncode != 0:
        raise SystemExit(f"{' '.join(args)}: exit {done.returncode}: {done.stderr}")
    return done.stdout


def exported(fmt, query, date, *more):
    return run("--export", fmt, "--comet", query, "--elements", ELEMENTS, "--at", date, *more)


def places(query, elements, date, *more):
    """The program's places at the date and ten days either side: (jd_tt, ra, dec) in radians."""
    day = datetime.date.fromisoformat(date)
    first, last = (day - datetime.timedelta(days=10)).isoformat(), (day + datetime.timedelta(days=10)).isoformat()
    rows = csv.DictReader(io.StringIO(run("--comet", query, "--elements", elements, "--from", first, "--to", last,
                                          "--step", "10", "--csv", *more)))
    return [(float(r["jd_tt"]), math.radians(float(r["ra_deg"])), math.radians(float(r["dec_deg"]))) for r in rows]


def arcsec(ra1, dec1, ra2, dec2):
    a = (math.cos(dec1) * math.cos(ra1), math.cos(dec1) * math.sin(ra1), math.sin(dec1))
    b = (math.cos(dec2) * math.cos(ra2), math.cos(dec2) * math.sin(ra2), math.sin(dec2))
    cross = (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])
    return math.degrees(math.atan2(math.sqrt(sum(c * c for c in cross)), sum(x * y for x, y in zip(a, b)))) * 3600


def pyephem_place(line, jd_tt):
    body = ephem.readdb(line)
    dublin = jd_tt - 2415020.0  # PyEphem's dates count from 1899 December 31, 12h
    ut = dublin
    for _ in range(2):  # PyEphem takes UT and adds its own delta T
        ut = dublin - ephem.delta_t(ephem.Date(ut)) / 86400.0
    body.compute(ephem.Date(ut))
    return float(body.a_ra), float(body.a_dec)


def check(condition, what):
    if not condition:
        failures.append(what)


def csv_elements(query, date):
    return next(csv.DictReader(io.StringIO(exported("csv", query, date))))


def close(a, b, decimals, what):
    check(abs(float(a) - float(b)) <= 0.5 * 10.0 ** -decimals + 1e-12, f"{what}: {a} and {b} differ beyond 1e-{decimals}")


with tempfile.TemporaryDirectory() as folder:
    print(f"{'comet':10} {'class':15} {'date':10}  xephem-PyEphem (\")  mpc two-body (\")")
    for query, kind, date, mpc_bound in CASES:
        reference = places(query, ELEMENTS, date)
        # PyEphem from the xephem line.
        xephem = exported("xephem", query, date)
        heads = [l for l in xephem.splitlines() if l.startswith("#")]
        check(any("osculating elements integrated under the planets from the elements' epoch" in l for l in heads),
              f"{query}: the xephem head says how the elements were had")
        check(any(ELEMENTS in l for l in heads), f"{query}: the xephem head names the source file")
        line = [l for l in xephem.splitlines() if l and not l.startswith("#")][0]
        ephem_errors = [arcsec(*pyephem_place(line, jd), ra, dec) for jd, ra, dec in reference]
        for error in ephem_errors:
            check(error <= 1.0, f"{query} at {date}: PyEphem {error:.3f}\" from the program's place")
        # The program's two-body place from its own mpc export.
        mpc = os.path.join(folder, "export.txt")
        with open(mpc, "w") as f:
            f.write(exported("mpc", query, date))
        two_body = places(query, mpc, date, "--two-body")
        mpc_errors = [arcsec(a[1], a[2], b[1], b[2]) for a, b in zip(reference, two_body)]
        check(mpc_errors[1] <= mpc_bound, f"{query} at {date}: the mpc export's two-body place {mpc_errors[1]:.3f}\" off")
        if kind == "Jupiter-family":
            for error in mpc_errors:
                check(error <= 1.0, f"{query} near {date}: the mpc export's two-body place {error:.3f}\" off")
        print(f"{query:10} {kind:15} {date}  " + " ".join(f"{e:.3f}" for e in ephem_errors) + "   "
              + " ".join(f"{e:.3f}" for e in mpc_errors))

        # Every format's numbers against the CSV's.
        row = csv_elements(query, date)
        check(row["frame"] == "heliocentric ecliptic J2000.0", f"{query}: the CSV's frame")
        check(abs(float(row["epoch_jd_tt"]) - (datetime.date.fromisoformat(date).toordinal() + 1721424.5)) < 1e-9,
              f"{query}: the CSV's epoch is 0h TT of --at")
        ini = configparser.ConfigParser()
        ini.read_string(exported("stellarium", query, date))
        (section,) = ini.sections()
        s = ini[section]
        check(s["type"] == "comet" and s["coord_func"] == "comet_orbit" and s["parent"] == "Sun",
              f"{query}: Stellarium's comet keys")
        for key, column, decimals in [("orbit_TimeAtPericenter", "perihelion_jd_tt", 8),
                                      ("orbit_Epoch", "epoch_jd_tt", 8),
                                      ("orbit_PericenterDistance", "q_au", 10), ("orbit_Eccentricity", "e", 10),
                                      ("orbit_ArgOfPericenter", "arg_perihelion_deg", 7),
                                      ("orbit_AscendingNode", "node_deg", 7), ("orbit_Inclination", "i_deg", 7),
                                      ("absolute_magnitude", "h", 2), ("slope_parameter", "n", 2)]:
            close(s[key], row[column], decimals, f"{query}: stellarium {key}")
        fields = line.split(",")
        if fields[1] == "e":
            close(fields[2], row["i_deg"], 7, f"{query}: xephem i")
            close(fields[3], row["node_deg"], 7, f"{query}: xephem node")
            close(fields[4], row["arg_perihelion_deg"], 7, f"{query}: xephem peri")
            close(fields[7], row["e"], 10, f"{query}: xephem e")
            a = float(fields[5])
            check(abs(a * (1 - float(fields[7])) - float(row["q_au"])) <= 1e-9 * a, f"{query}: xephem a(1 - e) is q")
        else:
            check(fields[1] == "h" and float(row["e"]) > 1, f"{query}: xephem's type h for e > 1")
            close(fields[3], row["i_deg"], 7, f"{query}: xephem i")
            close(fields[4], row["node_deg"], 7, f"{query}: xephem node")
            close(fields[5], row["arg_perihelion_deg"], 7, f"{query}: xephem peri")
            close(fields[6], row["e"], 10, f"{query}: xephem e")
            close(fields[7], row["q_au"], 10, f"{query}: xephem q")
        with open(mpc) as f:
            text = f.read()
        close(text[30:39], row["q_au"], 6, f"{query}: mpc q")
        close(text[41:49], row["e"], 6, f"{query}: mpc e")
        close(text[51:59], row["arg_perihelion_deg"], 4, f"{query}: mpc peri")
        close(text[61:69], row["node_deg"], 4, f"{query}: mpc node")
        close(text[71:79], row["i_deg"], 4, f"{query}: mpc i")
        check(text[81:89] == date.replace("-", ""), f"{query}: the mpc epoch is --at's date")

    # A parabola of the file is a parabola in two-body motion (XEphem's p),
    # and a hyperbola of its osculating e once integrated. PyEphem's own
    # parabola lies 7" from its hyperbola of e = 1 + 1e-7 of the same q, T
    # and angles here: its p is held to 15".
    parabola = os.path.join(folder, "parabola.txt")
    with open(parabola, "w") as f:
        f.write("    CK24P010  2024 12  1.0000  1.500000  1.000000   10.0000   20.0000   30.0000  20241201"
                "  10.0  4.0  C/2024 P1 (Parabola)                                     MPEC 2024-P01\n")
    for more, kind, bound in [(["--two-body"], "p", 15.0), ([], "h", 1.0)]:
        text = run("--export", "xephem", "--elements", parabola, "--at", "2025-01-01", *more)
        line = [l for l in text.splitlines() if not l.startswith("#")][0]
        check(line.split(",")[1] == kind, f"the parabola as {kind}: {line}")
        errors = [arcsec(*pyephem_place(line, jd), ra, dec) for jd, ra, dec in places("P1", parabola, "2025-01-01", *more)]
        print(f"parabola {kind}: " + " ".join(f"{e:.3f}" for e in errors))
        for error in errors:
            check(error <= bound, f"the parabola as {kind}: PyEphem {error:.3f}\" from the program's place")

    # The whole file at once: one section a comet, each once.
    ini = configparser.ConfigParser()
    ini.read_string(run("--export", "stellarium", "--elements", ELEMENTS, "--at", "2024-09-07"))
    check(len(ini.sections()) == 12, f"the file's 12 comets (2P once) as sections: {ini.sections()}")

for failure in failures:
    print("FAILED:", failure)
sys.exit(1 if failures else 0)

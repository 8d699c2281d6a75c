"""The Python module against the program it is built from: the same comets,
the same messages, the same table to the CSV's decimals, the same nights."""
import csv
import importlib
import io
import math
import os
import subprocess
import threading
import time
import warnings

import numpy as np
import pytest

import cometpos

PROGRAM = os.environ["COMETPOS_PROGRAM"]
DATA = os.environ["COMETPOS_TEST_DATA"]
ELEMENTS = os.path.join(DATA, "CometEls_sample.txt")
CODES = os.path.join(DATA, "..", "observer", "data", "ObsCodes-head.html")


def run(*args):
    """The program's standard output, standard error and exit status."""
    done = subprocess.run([PROGRAM, "--elements", ELEMENTS, *args], capture_output=True, text=True,
                          env={"PATH": os.environ.get("PATH", ""), "TZ": "UTC"})
    return done.stdout, done.stderr, done.returncode


def records(text):
    return list(csv.DictReader(io.StringIO(text)))


@pytest.fixture(scope="module")
def comets():
    return cometpos.read_elements(ELEMENTS)


def test_the_files_comets_and_the_searchs_rules(comets):
    names = [c.name for c in comets]
    assert len(names) == 13 and "12P/Pons-Brooks" in names
    c = cometpos.find(comets, "pons-brooks")
    assert (c.name, c.designation, c.number, c.epoch) == ("12P/Pons-Brooks", "12P", "12P", "20240907")
    assert cometpos.find(comets, "C/2023A3").designation == "C/2023 A3"
    assert cometpos.find(comets, "0012P").name == "12P/Pons-Brooks"
    for query in ("zzz", "P/", "ATLAS", "C/2019 Y4"):
        _, stderr, status = run("--comet", query, "--from", "2024-10-01", "--to", "2024-10-02")
        assert status != 0
        with pytest.raises(LookupError) as raised:
            cometpos.find(comets, query)
        assert "cometpos: " + str(raised.value) + "\n" == stderr


def test_files_that_cannot_be_had(tmp_path):
    with pytest.raises(OSError, match="cannot read .*missing"):
        cometpos.read_elements(str(tmp_path / "missing"))
    (tmp_path / "empty").write_text("\n \n")
    with pytest.raises(ValueError, match="not an element file: it is empty"):
        cometpos.read_elements(str(tmp_path / "empty"))
    (tmp_path / "page").write_text("<html>\n<body>\n")
    with pytest.raises(ValueError, match="not an element file"):
        cometpos.read_elements(str(tmp_path / "page"))


def test_hostile_element_files(tmp_path):
    """Whatever a file holds: comets with their names made printable, or a
    ValueError, never a crash."""
    good = open(ELEMENTS, "rb").read().splitlines()[5]
    rng = np.random.default_rng(7)
    files = [
        good[:102] + b"Evil\x1b[2J\x00name\x07",
        good + b"\x00" * 5000,
        b"\xff\xfe" + good,
        bytes(rng.integers(0, 256, 4000, dtype=np.uint8)),
        b"\r".join([good] * 3 + [b"x" * 100000]),
    ]
    for i, content in enumerate(files):
        path = tmp_path / f"hostile{i}"
        path.write_bytes(content)
        try:
            read = cometpos.read_elements(str(path))
        except ValueError as error:
            assert str(error).isprintable()
            continue
        for c in read:
            assert c.name.isprintable() and c.reference.isprintable(), (i, c.name)
            cometpos.ephemeris(c, np.array([2460400.5]), site=(0.0, 0.0))


def datetimes(dates):
    """The CSV's dates (2024-04-21T17:30Z, 2024-04-21T17:30) as datetime64[ns]."""
    return np.array([d.rstrip("Z") for d in dates], dtype="datetime64[ns]")


def decimals(text):
    return len(text) - text.index(".") - 1 if "." in text else 0


# Tables of the program and of the module: geocentric and from a site,
# perturbed and two-body, every column.
TABLES = [
    ("12P", "2024-04-01", "2024-04-30T12:00", "0.37", None, []),
    ("12P", "2024-04-01", "2024-04-30T12:00", "0.37", None, ["--two-body"]),
    ("C/2023 A3", "2024-10-10T01:00", "2024-10-12T01:00", "1h", (35.08, -106.65, 1600.0), []),
    ("C/2023 A3", "2024-10-10T01:00", "2024-10-12T01:00", "1h", (35.08, -106.65, 1600.0), ["--two-body"]),
    ("12P", "2024-04-21T17:30:00Z", "2024-04-24", "0.125", "000", ["--two-body"]),
    ("12P", "2024-04-21T17:30:00Z", "2024-04-28", "0.125", "000", []),
    ("12P", "2024-05-01", "2024-06-01", "1", None, ["--nongrav", "2e-8,-3e-9,1e-9"]),
]


@pytest.mark.parametrize("name,start,end,step,site,extra", TABLES)
def test_every_column_as_the_csv_writes_it(comets, name, start, end, step, site, extra):
    site_args = []
    if isinstance(site, tuple):
        site_args = ["--site", ",".join(repr(x) for x in site)]
    elif site:
        site_args = ["--site", site, "--obscodes", CODES]
    stdout, stderr, status = run("--comet", name, "--from", start, "--to", end, "--step", step, "--csv",
                                 "--columns", "all", *site_args, *extra)
    assert status == 0, stderr
    rows = records(stdout)
    assert len(rows) > 10
    date_key = "date_ut" if site else "date"
    table = cometpos.ephemeris(cometpos.find(comets, name), datetimes([r[date_key] for r in rows]), site=site,
                               columns="all", motion="two-body" if "--two-body" in extra else "perturbed",
                               nongrav=[float(a) for a in extra[1].split(",")] if "--nongrav" in extra else None,
                               obscodes=CODES)
    names = [k for k in rows[0] if k != date_key]
    assert names == list(table), "the module's keys are the CSV's columns"
    compared = 0
    for i, row in enumerate(rows):
        for key in names:
            cell, value = row[key], table[key][i]
            if key == "constellation":
                assert value == cell, (key, i)
            elif cell == "":
                assert math.isnan(value), (key, i)
            else:
                text = f"{value:.{decimals(cell)}f}"
                if key == "az_deg" and float(text) == 360.0:
                    text = f"{0.0:.{decimals(cell)}f}"
                assert text == cell, (key, i, value)
                compared += 1
    assert compared > 10 * len(rows)


def test_julian_dates_on_either_scale(comets):
    c = cometpos.find(comets, "12P")
    tt = cometpos.ephemeris(c, np.array([2460400.5, 2460401.25]), scale="tt")
    np.testing.assert_array_equal(tt["jd_tt"], [2460400.5, 2460401.25])
    ut = cometpos.ephemeris(c, np.array([2460400.5]), site=(48.2, 16.4), scale="ut")
    assert 60 / 86400 < ut["jd_tt"][0] - 2460400.5 < 80 / 86400  # TT = UT + ΔT, some 69 s
    same = cometpos.ephemeris(c, np.array([2460400.5]), site=(48.2, 16.4))
    assert same["ra_deg"][0] == ut["ra_deg"][0], "a site's times are UT by default"
    assert cometpos.ephemeris(c, np.array([], dtype=float))["ra_deg"].shape == (0,)
    # The same instants as Julian dates and as datetime64: the same doubles.
    dates = np.array(["2024-04-01T00:00", "2024-04-01T06:00", "2024-04-02T18:00"], dtype="datetime64[ns]")
    jd = 2460401.5 + np.array([0.0, 0.25, 1.75])
    for site in (None, (48.2, 16.4, 200.0)):
        by_date = cometpos.ephemeris(c, dates, site=site, columns="all")
        by_jd = cometpos.ephemeris(c, jd, site=site, columns="all")
        for key, values in by_date.items():
            np.testing.assert_array_equal(values, by_jd[key], err_msg=key)


def test_times_the_integration_cannot_reach_warn_as_the_table_does(comets):
    # Outgassing that is, integrated back from the epoch, a sunward push
    # with a drag winds the path down to the integration's limit within the
    # year; forwards it pushes along the motion and the path goes on.
    c = cometpos.find(comets, "C/2023 A3")
    _, stderr, _ = run("--comet", "C/2023 A3", "--from", "2023-09-16", "--to", "2023-09-17", "--csv",
                       "--nongrav", "-1e-4,1e-4,1e-4")
    reason = stderr.rsplit(": ", 1)[1].strip()
    with pytest.warns(RuntimeWarning, match="^1 time has no place: " + reason + "$"):
        table = cometpos.ephemeris(c, np.array([2460203.5, 2460600.5]), nongrav=[-1e-4, 1e-4, 1e-4])
    assert math.isnan(table["ra_deg"][0]) and not math.isnan(table["ra_deg"][1])


def test_dates_far_from_the_epoch_warn_as_the_program_does(comets):
    c = cometpos.find(comets, "12P")
    cases = [
        (["--comet", "12P", "--from", "2027-01-01", "--to", "2027-01-02", "--csv"],
         lambda: cometpos.ephemeris(c, np.array([2461406.5, 2461407.5]))),
        (["--night", "2027-01-01", "--comet", "12P", "--site", "35,-106", "--csv"],
         lambda: cometpos.night(c, "2027-01-01", (35.0, -106.0))),
        (["--night", "2027-01-01", "--site", "35,-106", "--csv"],
         lambda: cometpos.tonight(comets, "2027-01-01", (35.0, -106.0))),
    ]
    for args, call in cases:
        _, stderr, status = run(*args)
        assert status == 0 and stderr.startswith("cometpos: ") and stderr.count("\n") == 1, stderr
        with pytest.warns(RuntimeWarning) as warned:
            call()
        assert [str(w.message) for w in warned] == [stderr[len("cometpos: "):-1]]
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        cometpos.ephemeris(c, np.array([2460600.5]))


BAD = [
    (dict(times=np.zeros((2, 2))), "one-dimensional"),
    (dict(times=np.array([2460400.5, np.nan])), r"times\[1\] is NaN"),
    (dict(times=np.array([np.inf])), "not a Julian date"),
    (dict(times=np.array(["NaT"], dtype="datetime64[ns]")), "NaT"),
    (dict(times=np.array(["a"])), "dtype"),
    (dict(site=(91.0, 0.0)), "latitude"),
    (dict(site=(45.0, 0.0, 20000.0)), "height"),
    (dict(site=(45.0, float("nan"))), "finite"),
    (dict(site=(45.0,)), "site"),
    (dict(site=(45.0, "east")), "the longitude is not a number"),
    (dict(site="ZZZ", obscodes=CODES), "ZZZ"),
    (dict(columns=["ra_deg", "nope"]), "nope is no column"),
    (dict(columns=["alt_deg"]), "alt_deg needs a site"),
    (dict(columns=["m1", "r_au", "m1"]), "m1 named twice"),
    (dict(columns="some"), "columns"),
    (dict(scale="utc"), "scale"),
    (dict(motion="kepler"), "motion"),
    (dict(nongrav=[1e-8]), "nongrav"),
    (dict(nongrav=[1e-8, float("nan")]), "nongrav"),
]


@pytest.mark.parametrize("change,message", BAD)
def test_bad_arguments_are_value_errors(comets, change, message):
    args = dict(times=np.array([2460400.5]))
    args.update(change)
    with pytest.raises(ValueError, match=message):
        cometpos.ephemeris(cometpos.find(comets, "12P"), **args)


def assert_same_record(mine, theirs):
    """A record of the module's is the CSV's: the same names in the same
    order, None for an empty field, a float for a number, the text else."""
    assert list(mine) == list(theirs)
    for key, cell in theirs.items():
        value = mine[key]
        if cell == "":
            assert value is None, key
        elif isinstance(value, float):
            assert value == float(cell), key
        else:
            assert value == cell and not cell.replace(".", "").lstrip("-").isdigit(), key


def test_tonight_is_the_programs_list(comets):
    stdout, stderr, status = run("--night", "2024-10-14", "--site", "35.08,-106.65", "--csv")
    assert status == 0, stderr
    listed = cometpos.tonight(comets, "2024-10-14", (35.08, -106.65))
    expected = records(stdout)
    assert [r["name"] for r in listed] == [r["name"] for r in expected] and expected
    for mine, theirs in zip(listed, expected):
        assert_same_record(mine, theirs)
    assert cometpos.tonight(comets, "2024-10-14", (35.08, -106.65), brightest=-5) == []


def test_night_is_the_programs_night(comets):
    stdout, stderr, status = run("--night", "2024-10-14", "--comet", "12P", "--site", "35.08,-106.65", "--csv")
    assert status == 0, stderr
    events = cometpos.night(cometpos.find(comets, "12P"), np.datetime64("2024-10-14"), (35.08, -106.65))
    expected = records(stdout)
    assert [e["event"] for e in events] == [r["event"] for r in expected]
    for mine, theirs in zip(events, expected):
        assert_same_record(mine, theirs)
    with pytest.raises(ValueError, match="night needs"):
        cometpos.night(cometpos.find(comets, "12P"), "2024-10-14", None)
    with pytest.raises(ValueError, match="date"):
        cometpos.night(cometpos.find(comets, "12P"), "2024-13-01", (35.0, -106.0))
    with pytest.raises(ValueError, match="min_alt"):
        cometpos.night(cometpos.find(comets, "12P"), "2024-10-14", (35.0, -106.0), min_alt=float("nan"))


def test_the_lock_is_released_while_it_computes(comets):
    """Python runs on in another thread during a long table: no gap in its
    loop as long as the table takes."""
    c = cometpos.find(comets, "C/2023 A3")
    times = 2460598.5 + np.arange(200000) / 1440.0
    done = threading.Event()
    took = []

    def table():
        start = time.monotonic()
        cometpos.ephemeris(c, times, site=(35.08, -106.65))
        took.append(time.monotonic() - start)
        done.set()

    worker = threading.Thread(target=table)
    last, widest = time.monotonic(), 0.0
    worker.start()
    while not done.is_set():
        now = time.monotonic()
        widest, last = max(widest, now - last), now
        time.sleep(0.001)
    worker.join()
    assert took[0] > 0.2, "a table long enough to see"
    assert widest < took[0] / 2


def peer(name):
    """A peer the tests compare with: in CI it must be there; elsewhere its
    tests are skipped without it."""
    if os.environ.get("CI", "") not in ("", "false"):
        return importlib.import_module(name)
    return pytest.importorskip(name)


def two_body_reference(erfa, comet, tt):
    """The comet's geocentric astrometric RA and Dec (radians) at TT Julian
    dates: Kepler's equation by Newton's method, the elements turned from the
    ecliptic of J2000.0 by the obliquity, the Earth from eraEpv00, light time
    iterated."""
    k = 0.01720209895
    q, e = comet.q, comet.e
    a = q / (1 - e)
    tp1, tp2 = erfa.dtf2d("TT", int(comet.perihelion_year), int(comet.perihelion_month),
                          int(comet.perihelion_day), 0, 0, 0)
    tp = tp1 + tp2 + comet.perihelion_day % 1
    turn = np.identity(3)
    for angle, axis in ((-erfa.obl06(2451545.0, 0.0), erfa.rx), (-math.radians(comet.node), erfa.rz),
                        (-math.radians(comet.incl), erfa.rx), (-math.radians(comet.peri), erfa.rz)):
        turn = turn @ axis(angle, np.identity(3))

    def heliocentric(t):
        m = k / a ** 1.5 * (t - tp)
        big_e = m + e * np.sin(m)
        for _ in range(50):
            big_e = big_e - (big_e - e * np.sin(big_e) - m) / (1 - e * np.cos(big_e))
        plane = np.stack([a * (np.cos(big_e) - e), a * math.sqrt(1 - e * e) * np.sin(big_e), np.zeros_like(m)])
        return (turn @ plane).T

    earth = erfa.epv00(tt, 0.0)[0]["p"]
    seen = heliocentric(tt) - earth
    for _ in range(3):
        seen = heliocentric(tt - np.linalg.norm(seen, axis=1) / 173.1446326846693) - earth
    ra, dec = erfa.c2s(seen)
    return erfa.anp(ra), dec


def test_two_body_places_of_the_peers(comets):
    """The module's geocentric two-body place against pyerfa (within 0.5")
    and PyEphem (within 5"), over a year around 12P's perihelion."""
    erfa = peer("erfa")
    ephem = peer("ephem")
    c = cometpos.find(comets, "12P")
    tt = 2460300.5 + np.arange(0, 365, 7.25)
    table = cometpos.ephemeris(c, tt, motion="two-body", scale="tt")
    ra, dec = np.radians(table["ra_deg"]), np.radians(table["dec_deg"])
    ref_ra, ref_dec = two_body_reference(erfa, c, tt)
    apart = np.degrees(erfa.seps(ra, dec, ref_ra, ref_dec)) * 3600
    assert apart.max() < 0.5, apart.max()

    a = c.q / (1 - c.e)
    tp1, tp2 = erfa.dtf2d("TT", int(c.perihelion_year), int(c.perihelion_month), int(c.perihelion_day), 0, 0, 0)
    tp = tp1 + tp2 + c.perihelion_day % 1
    n = math.degrees(0.01720209895 / a ** 1.5)
    body = ephem.readdb(f"12P,e,{c.incl},{c.node},{c.peri},{a},{n},{c.e},{(tt[0] - tp) * n},"
                        "{1}/{2}/{0},2000,g5,6".format(*ephem.Date(tt[0] - 2415020).triple()))
    for i, t in enumerate(tt):
        body.compute(ephem.Date(t - 2415020), epoch=ephem.J2000)
        gap = math.degrees(erfa.seps(ra[i], dec[i], float(body.a_ra), float(body.a_dec))) * 3600
        assert gap < 5, (i, gap)

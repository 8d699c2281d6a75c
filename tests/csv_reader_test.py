#!/usr/bin/env python3
"""The CSV table read back by Python's csv module: one header, eight fields a
record (ten with the precise engine's sky motion) and the constellation,
plain decimals with the stated decimals, dates a step apart, the figures in
range, and the same figures as the text table of the same dates; and a
site's table of every column with its local dates."""
import csv
import io
import os
import re
import subprocess
import sys

program, sample = sys.argv[1], sys.argv[2]


def table(*arguments, environment=None):
    return subprocess.run([program, "--elements", sample, *arguments], check=True, env=environment,
                          capture_output=True).stdout.decode()


def check(*engine):
    """The CSV of the engine (none: the precise one, or --classic)."""
    text = table("--comet", "12P", "--from", "2024-03-01", "--to", "2024-05-01T12:00", "--step", "0.5", "--csv",
                 *engine)
    rows = list(csv.reader(io.StringIO(text, newline=""), strict=True))
    header = ["date", "jd_tt", "ra_deg", "dec_deg", "delta_au", "r_au", "elongation_deg", "m1"]
    if not engine:
        header += ["motion_arcsec_per_min", "motion_pa_deg"]
    header += ["constellation"]
    assert rows[0] == header, rows[0]
    assert len(rows) == 1 + 124, len(rows)
    degrees = 5 if engine else 7
    decimals = {"jd_tt": 5, "ra_deg": degrees, "dec_deg": degrees, "elongation_deg": 5, "m1": 2}
    if not engine:
        decimals.update({"motion_arcsec_per_min": 5, "motion_pa_deg": 3})
    previous = None
    for row in rows[1:]:
        record = dict(zip(rows[0], row))
        assert len(row) == len(header), row
        assert re.fullmatch(r"\d{4}-\d\d-\d\dT\d\d:\d\d", record["date"]), row
        for field, places in decimals.items():
            assert re.fullmatch(r"-?\d+\.\d{%d}" % places, record[field]), (field, row)
        for field in ("delta_au", "r_au"):
            if engine:  # seven significant digits
                digits = record[field].replace(".", "").lstrip("0")
                assert re.fullmatch(r"\d+\.\d+", record[field]) and len(digits) == 7, (field, row)
            else:
                assert re.fullmatch(r"\d+\.\d{10}", record[field]), (field, row)
        jd = float(record["jd_tt"])
        if previous is not None:
            assert abs(jd - previous - 0.5) < 1e-5, row
        previous = jd
        assert 0 <= float(record["ra_deg"]) <= 360 and -90 <= float(record["dec_deg"]) <= 90, row
        assert 0 <= float(record["elongation_deg"]) <= 180, row
        if not engine:
            assert 0 <= float(record["motion_pa_deg"]) < 360, row
        assert re.fullmatch(r"[A-Z][a-z]{2}", record["constellation"]), row

    # A row of the text table for the same date: the same distances, elongation
    # and motion.
    header = 5 if engine else 6  # the precise table's header says its motion too; both the law of m1
    first = table("--comet", "12P", "--from", "2024-03-01", "--to", "2024-03-01", *engine).splitlines()[header].split()
    record = dict(zip(rows[0], rows[1]))
    tolerance = 0 if engine else 5e-10
    at = -5 if engine else -7  # delta's column from the right
    assert abs(float(first[at]) - float(record["delta_au"])) <= tolerance, (first, record)
    assert abs(float(first[at + 1]) - float(record["r_au"])) <= tolerance, (first, record)
    assert abs(float(first[at + 2]) - float(record["elongation_deg"])) <= 0.05, (first, record)
    if not engine:
        assert abs(float(first[-3]) - float(record["motion_arcsec_per_min"])) <= 0.0005, (first, record)
        assert abs(float(first[-2]) - float(record["motion_pa_deg"])) <= 0.05, (first, record)
    assert first[-1] == record["constellation"], (first, record)
    return len(rows) - 1


def check_every_column():
    """A site's table of every column (--columns all) in CSV with local dates:
    each field in its column's form and range."""
    environment = dict(os.environ, TZ="CET-1CEST,M3.5.0,M10.5.0/3")
    text = table("--comet", "12P", "--site", "48.21N,16.37E,200", "--from", "2024-03-31T01:00", "--for", "3h",
                 "--step", "20m", "--columns", "all", "--local-time", "--csv", environment=environment)
    rows = list(csv.reader(io.StringIO(text, newline=""), strict=True))
    assert rows[0][:3] == ["date_ut", "date_local", "jd_tt"], rows[0]
    assert len(rows[0]) == 3 + 26, rows[0]
    decimals = {"ra_deg": 7, "dec_deg": 7, "ra_app_deg": 7, "dec_app_deg": 7, "hour_angle_h": 6, "delta_au": 10,
                "r_au": 10, "rdot_km_s": 6, "deldot_km_s": 6, "elongation_deg": 5, "phase_deg": 5, "m1": 2,
                "motion_arcsec_per_min": 5, "motion_pa_deg": 3, "psang_deg": 3, "psamv_deg": 3, "alt_deg": 5,
                "az_deg": 5, "sun_alt_deg": 5, "moon_alt_deg": 5, "moon_sep_deg": 5, "moon_illum": 3,
                "glon_deg": 7, "glat_deg": 7}
    ranges = {"ra_deg": (0, 360), "ra_app_deg": (0, 360), "dec_app_deg": (-90, 90), "hour_angle_h": (-12, 12),
              "phase_deg": (0, 180), "psang_deg": (0, 360), "psamv_deg": (0, 360), "glon_deg": (0, 360),
              "glat_deg": (-90, 90), "moon_illum": (0, 1)}
    offsets = set()
    for row in rows[1:]:
        record = dict(zip(rows[0], row))
        assert len(row) == len(rows[0]), row
        assert re.fullmatch(r"\d{4}-\d\d-\d\dT\d\d:\d\dZ", record["date_ut"]), row
        local = re.fullmatch(r"(\d{4}-\d\d-\d\dT\d\d:\d\d)\+(0[12]):00", record["date_local"])
        assert local, row
        offsets.add(local.group(2))
        for field, places in decimals.items():
            assert re.fullmatch(r"-?\d+\.\d{%d}" % places, record[field]), (field, row)
        for field, (low, high) in ranges.items():
            assert low <= float(record[field]) <= high, (field, row)
        assert record["airmass"] == "" or re.fullmatch(r"\d+\.\d{3}", record["airmass"]), row
        assert re.fullmatch(r"[A-Z][a-z]{2}", record["constellation"]), row
    assert offsets == {"01", "02"}, offsets  # summer time begins at 01:00 UT
    return len(rows) - 1


records = check() + check("--classic") + check_every_column()
print("CSV read back: %d records" % records)
print("1 passed, 0 failed")

#!/usr/bin/env python3
"""The CSV table read back by Python's csv module: one header, eight fields a
record, plain decimals with the stated decimals, dates a step apart, the
figures in range, and the same figures as the text table of the same dates."""
import csv
import io
import re
import subprocess
import sys

program, sample = sys.argv[1], sys.argv[2]


def table(*arguments):
    return subprocess.run([program, "--elements", sample, *arguments], check=True,
                          capture_output=True).stdout.decode()


text = table("--comet", "12P", "--from", "2024-03-01", "--to", "2024-05-01T12:00", "--step", "0.5", "--csv")
rows = list(csv.reader(io.StringIO(text, newline=""), strict=True))
assert rows[0] == ["date", "jd_tt", "ra_deg", "dec_deg", "delta_au", "r_au", "elongation_deg", "m1"], rows[0]
assert len(rows) == 1 + 124, len(rows)
decimals = {"jd_tt": 5, "ra_deg": 5, "dec_deg": 5, "elongation_deg": 5, "m1": 2}
previous = None
for row in rows[1:]:
    record = dict(zip(rows[0], row))
    assert len(row) == 8, row
    assert re.fullmatch(r"\d{4}-\d\d-\d\dT\d\d:\d\d", record["date"]), row
    for field, places in decimals.items():
        assert re.fullmatch(r"-?\d+\.\d{%d}" % places, record[field]), (field, row)
    for field in ("delta_au", "r_au"):
        digits = record[field].replace(".", "").lstrip("0")
        assert re.fullmatch(r"\d+\.\d+", record[field]) and len(digits) == 7, (field, row)
    jd = float(record["jd_tt"])
    if previous is not None:
        assert abs(jd - previous - 0.5) < 1e-5, row
    previous = jd
    assert 0 <= float(record["ra_deg"]) <= 360 and -90 <= float(record["dec_deg"]) <= 90, row
    assert 0 <= float(record["elongation_deg"]) <= 180, row

# A row of the text table for the same date: the same distances and elongation.
first = table("--comet", "12P", "--from", "2024-03-01", "--to", "2024-03-01").splitlines()[4].split()
record = dict(zip(rows[0], rows[1]))
assert float(first[6]) == float(record["delta_au"]), (first, record)
assert float(first[7]) == float(record["r_au"]), (first, record)
assert abs(float(first[8]) - float(record["elongation_deg"])) <= 0.05, (first, record)

print("CSV read back: %d records" % (len(rows) - 1))
print("1 passed, 0 failed")

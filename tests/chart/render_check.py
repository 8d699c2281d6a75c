#!/usr/bin/env python3
"""Draws the sample finder chart and brightness graph in headless Chromium and
checks that each screenshot is a picture: a valid PNG of the window's size,
mostly white paper with a fair share of drawn pixels in several colours.
Given the program and an element file, also the chart and the graph of a
table command (--chart, --plot), a telescopic chart of one (--field 4, --fov,
--view inverted) and the pictures of a night and of a month of nights
(--night with --plot).

    render_check.py CHART_SAMPLES OUTPUT_DIR [COMETPOS ELEMENT_FILE]

Exit 77 (skipped) when Chromium is not installed.
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

WIDTH, HEIGHT = 1123, 794
SKIP = 77


def find_chromium():
    for name in ("chromium", "chromium-browser", "google-chrome"):
        path = shutil.which(name)
        if path:
            return path
    return None


def samples_for_chromium(samples, out_dir):
    """Chromium's path, with the samples written into out_dir; None (and a
    line saying so) when Chromium is not installed."""
    chromium = find_chromium()
    if chromium is None:
        print("chromium not found: skipped")
        return None
    os.makedirs(out_dir, exist_ok=True)
    subprocess.run([samples, out_dir], check=True)
    return chromium


def read_png(path):
    """Decodes an 8-bit RGB or RGBA, non-interlaced PNG: (width, height, rows)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat, header = 8, b"", None
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace != 0:
        raise ValueError(f"unexpected PNG format depth={depth} colour={colour}")
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous, pos = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[pos], bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            upper_left = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - upper_left
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - upper_left)
                pred = left if pa <= pb and pa <= pc else up if pb <= pc else upper_left
                line[i] = (line[i] + pred) & 0xFF
        rows.append([bytes(line[i:i + 3]) for i in range(0, stride, channels)])
        previous = line
    return width, height, rows


def check(png, name):
    width, height, rows = read_png(png)
    if (width, height) != (WIDTH, HEIGHT):
        return f"{name}: {width}x{height}, expected {WIDTH}x{HEIGHT}"
    colours, drawn, total = set(), 0, width * height
    reddish = 0
    for row in rows:
        for pixel in row:
            colours.add(pixel)
            if pixel != b"\xff\xff\xff":
                drawn += 1
            r, g, b = pixel[0], pixel[1], pixel[2]
            if r > 150 and g < 90 and b < 90:
                reddish += 1
    share = drawn / total
    print(f"{name}: {len(colours)} colours, {share:.1%} drawn, {reddish} red pixels")
    if len(colours) < 20:
        return f"{name}: only {len(colours)} colours: blank or broken"
    if not 0.02 < share < 0.6:
        return f"{name}: {share:.1%} of the pixels drawn"
    if reddish < 200:
        return f"{name}: the red curve is missing"
    return None


def main():
    if len(sys.argv) not in (3, 5):
        print(__doc__)
        return 2
    samples, out_dir = sys.argv[1], sys.argv[2]
    chromium = samples_for_chromium(samples, out_dir)
    if chromium is None:
        return SKIP
    names = ["chart", "year", "pole", "telescopic", "graph"]
    if len(sys.argv) == 5:
        program, elements = sys.argv[3], sys.argv[4]
        subprocess.run([program, "--comet", "12P", "--elements", elements, "--from", "2024-02-01",
                        "--to", "2024-05-01", "--chart", os.path.join(out_dir, "table_chart.svg"),
                        "--plot", os.path.join(out_dir, "table_graph.svg")],
                       stdout=subprocess.DEVNULL, check=True)
        night = [program, "--comet", "C/2023 A3", "--elements", elements, "--site", "35.0844,-106.6504,1500"]
        subprocess.run(night + ["--night", "2024-10-14", "--plot", os.path.join(out_dir, "night.svg")],
                       stdout=subprocess.DEVNULL, check=True)
        subprocess.run(night + ["--night", "2024-10-01", "--to", "2024-10-31",
                                "--plot", os.path.join(out_dir, "nights.svg")],
                       stdout=subprocess.DEVNULL, check=True)
        names += ["table_chart", "table_graph", "night", "nights"]
    failures = []
    for name in names:
        svg = os.path.abspath(os.path.join(out_dir, name + ".svg"))
        png = os.path.join(out_dir, name + ".png")
        if os.path.exists(png):
            os.remove(png)
        with tempfile.TemporaryDirectory() as profile:
            command = [chromium, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                       "--disable-background-networking", "--disable-component-update", "--disable-sync",
                       f"--user-data-dir={profile}", f"--screenshot={os.path.abspath(png)}",
                       f"--window-size={WIDTH},{HEIGHT}", "file://" + svg]
            if hasattr(os, "geteuid") and os.geteuid() == 0:
                command.insert(1, "--no-sandbox")
            subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120,
                           check=False)
        if not os.path.exists(png):
            failures.append(f"{name}: Chromium wrote no screenshot")
            continue
        problem = check(png, name)
        if problem:
            failures.append(problem)
    for failure in failures:
        print("FAIL", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

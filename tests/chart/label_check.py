#!/usr/bin/env python3
"""Measures the labels of sample charts as Chromium draws them (getBBox of
each text, its halo added) and checks that none covers a drawn star of V 9
or brighter or another label: a crowded Milky Way field and a 50 degree one
(chart_samples writes them in the three views, with the disc radius of a
V 9 star beside each). The 50 degree field holds about 2000 stars of V 9 or
brighter, one every 300 px\u00b2 or so, where the first and last dates
(which always stay) find a free place only farther out, with a leader.

    label_check.py CHART_SAMPLES OUTPUT_DIR

Exit 77 (skipped) when Chromium is not installed.
"""
import json
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from render_check import SKIP, samples_for_chromium  # noqa: E402

# Runs in the document: the label boxes with their halos (half the stroke
# of their group), the discs of the stars of V 9 or brighter, and the
# overlaps, written into the document as a <desc id="label-check">.
SCRIPT = r"""
<script><![CDATA[
(function () {
  const labels = [];
  for (const t of document.querySelectorAll('text')) {
    const cls = t.getAttribute('class') || '';
    const group = t.parentNode.getAttribute('class') || '';
    if (!['star-name', 'star-mag', 'dso-label', 'mark-label'].includes(cls) && group !== 'constellation-names') continue;
    const b = t.getBBox();
    const halo = parseFloat(t.parentNode.getAttribute('stroke-width') || '0') / 2;
    labels.push({what: cls || group, text: t.textContent, box: [b.x - halo, b.y - halo, b.x + b.width + halo, b.y + b.height + halo]});
  }
  const r9 = parseFloat(document.documentElement.getAttribute('data-r9'));
  const stars = [];
  for (const c of document.querySelectorAll('circle.star')) {
    const r = parseFloat(c.getAttribute('r'));
    if (r + 1e-6 < r9) continue;
    const x = parseFloat(c.getAttribute('cx')), y = parseFloat(c.getAttribute('cy'));
    stars.push({id: c.getAttribute('data-hip') || c.getAttribute('data-tyc'), box: [x - r, y - r, x + r, y + r]});
  }
  const overlap = (a, b) => a[0] < b[2] - 0.05 && b[0] < a[2] - 0.05 && a[1] < b[3] - 0.05 && b[1] < a[3] - 0.05;
  const problems = [];
  for (let i = 0; i < labels.length; ++i) {
    for (let j = i + 1; j < labels.length; ++j) {
      if (overlap(labels[i].box, labels[j].box)) problems.push(labels[i].text + ' / ' + labels[j].text);
    }
    if (labels[i].what === 'constellation-names') continue;
    for (const s of stars) {
      if (overlap(labels[i].box, s.box)) problems.push(labels[i].text + ' over star ' + s.id);
    }
  }
  const out = document.createElementNS('http://www.w3.org/2000/svg', 'desc');
  out.setAttribute('id', 'label-check');
  out.textContent = JSON.stringify({labels: labels.length, stars: stars.length, problems: problems});
  document.documentElement.appendChild(out);
})();
]]></script>
"""


def measure(chromium, svg_path, r9):
    with open(svg_path, encoding="utf-8") as f:
        svg = f.read()
    svg = svg.replace("<svg ", '<svg data-r9="%s" ' % r9, 1)
    svg = svg[: svg.rindex("</svg>")] + SCRIPT + "</svg>\n"
    with tempfile.TemporaryDirectory() as work:
        page = os.path.join(work, "page.svg")
        with open(page, "w", encoding="utf-8") as f:
            f.write(svg)
        profile = os.path.join(work, "profile")
        command = [chromium, "--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                   "--disable-component-update", "--disable-sync", f"--user-data-dir={profile}", "--dump-dom",
                   "file://" + page]
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            command.insert(1, "--no-sandbox")
        dom = subprocess.run(command, capture_output=True, text=True, timeout=120, check=False).stdout
    found = re.search(r'<desc id="label-check">(.*?)</desc>', dom, re.S)
    if not found:
        return None
    return json.loads(found.group(1).replace("&quot;", '"').replace("&amp;", "&").replace("&lt;", "<").replace("&gt;", ">"))


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    samples, out_dir = sys.argv[1], sys.argv[2]
    chromium = samples_for_chromium(samples, out_dir)
    if chromium is None:
        return SKIP
    failures = []
    for name in ("crowded", "crowded_mirrored", "crowded_inverted", "wide", "wide_mirrored", "wide_inverted"):
        with open(os.path.join(out_dir, name + ".r9")) as f:
            r9 = f.read().strip()
        result = measure(chromium, os.path.join(out_dir, name + ".svg"), r9)
        if result is None:
            failures.append(f"{name}: Chromium gave no measurement")
            continue
        print(f"{name}: {result['labels']} labels, {result['stars']} stars of V 9 or brighter, "
              f"{len(result['problems'])} overlaps")
        for problem in result["problems"][:20]:
            failures.append(f"{name}: {problem}")
        if result["labels"] < 10:
            failures.append(f"{name}: only {result['labels']} labels")
    for failure in failures:
        print("FAIL", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""The progress of long commands on standard error when it is a terminal: a
table of 2.1 million rows (--visible, a site) and ten years of nights of the
element file's comets eight times over, run with standard error on a
pseudo-terminal and standard output in a file. Each draws one line rewritten
in place ("\\r" before each drawing, no line end) and wipes it at the end;
standard output is the same as without a terminal (and, on the same
terminal, begins each writing on a wiped line), standard error's other lines
are the same, and with standard error in a file nothing of the progress is
written.

    progress_test.py COMETPOS ELEMENTS
"""
import os
import pty
import re
import subprocess
import sys
import tempfile


def run_on_terminal(argv, out_path):
    """Runs argv with standard error on a pseudo-terminal, and standard output
    too when out_path is None; what it wrote there and its status."""
    leader, follower = pty.openpty()
    with open(out_path or os.devnull, "wb") as out:
        process = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=out if out_path else follower,
                                   stderr=follower)
    os.close(follower)
    seen = b""
    while True:
        try:
            chunk = os.read(leader, 65536)
        except OSError:
            break
        if not chunk:
            break
        seen += chunk
    os.close(leader)
    return seen.decode("utf-8", "replace"), process.wait(timeout=600)


def main():
    program, elements = sys.argv[1], sys.argv[2]
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        # The sample's comets eight times over, for a list that takes seconds.
        many = os.path.join(work, "many.txt")
        with open(elements, "rb") as f, open(many, "wb") as out:
            out.write(f.read() * 8)
        commands = [
            ("rows", [program, "--elements", elements, "--comet", "12P", "--from", "2024-01-01", "--to", "2028-01-01",
                      "--step", "1m", "--visible", "--min-alt", "89.9", "--site", "35,-106"]),
            ("", [program, "--elements", many, "--night", "2024-01-01", "--for", "3660", "--site", "35,-106"]),
        ]
        for units, argv in commands:
            what = " ".join(argv[1:])
            plain = subprocess.run(argv, capture_output=True, timeout=600)
            terminal, status = run_on_terminal(argv, os.path.join(work, "out"))
            with open(os.path.join(work, "out"), "rb") as f:
                out = f.read()
            problems = []
            if status != 0 or plain.returncode != 0:
                problems.append(f"status {status}, {plain.returncode} without a terminal")
            if out != plain.stdout:
                problems.append("standard output differs from the run without a terminal")
            drawn = re.findall(r"\r(cometpos: \d+% done[^\r\n]*)", terminal)
            pattern = r"cometpos: \d+% done \(\d+ of \d+ " + units + r"\) *" if units else r"cometpos: \d+% done *"
            if not drawn or any(not re.fullmatch(pattern, line) for line in drawn):
                problems.append(f"no progress line drawn as expected: {drawn[:3]!r}")
            # Without the drawings and their wipes, what standard error says
            # (its warnings) is what it says without a terminal.
            said = re.sub(r"\r +\r", "", re.sub(r"\rcometpos: \d+% done[^\r\n]*", "", terminal)).replace("\r\n", "\n")
            if said != plain.stderr.decode():
                problems.append(f"standard error besides the progress is {said!r}, not {plain.stderr!r}")
            last = max(m.end() for m in re.finditer(r"\rcometpos: \d+% done[^\r\n]*", terminal)) if drawn else 0
            if not re.match(r"\r +\r", terminal[last:]):
                problems.append("the line is not wiped after its last drawing")
            # Standard output on the same terminal: what it writes begins on
            # a wiped line, never after the progress.
            both, status = run_on_terminal(argv, None)
            if status != 0 or re.search(r"% done(?: \(\d+ of \d+ \w+\))? *[^ \r(]", both):
                problems.append(f"standard output wrote after the progress on its line: {both[-300:]!r}")
            if both.replace("\r\n", "\n").count("\n") != out.count(b"\n") + plain.stderr.count(b"\n"):
                problems.append("standard output on the terminal is not the same lines")
            for p in problems:
                print(f"FAIL: {what}: {p}\n  the terminal showed: {terminal[-300:]!r}")
            failures += len(problems)
    if failures:
        return 1
    print("every progress line as expected")
    return 0


if __name__ == "__main__":
    sys.exit(main())

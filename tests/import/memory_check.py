#!/usr/bin/env python3
"""fonttab-import under a cap on its address space (ulimit -v): a listing holds no glyph's
pixels beyond the one being read, and an allocation that fails ends the program with
"out of memory" and status 1, never an abort.

usage: memory_check.py FONTTAB_IMPORT

The fonts are built here, with the TrueType writer of the fixtures.
"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixtures"))
import make_fixtures  # noqa: E402

GLYPHS = 3000


def big_ttf():
    """3000 CJK characters whose glyphs are each one square of 4000 units, at 16 units an em:
    4000 by 4000 pixels, 2 MB of bitmap each, at --size 16."""
    square = [(0, 0, 4000, 4000)]
    return make_fixtures.truetype(16, 12, 4, {chr(0x4E00 + i): square for i in range(GLYPHS)})


def square_lines():
    return "".join(f"U+{0x4E00 + i:04X}  '{chr(0x4E00 + i)}'  -  does not fit: ink in columns 0 to "
                   f"3999, rows -3988 to 11\n" for i in range(GLYPHS))


def main():
    program = sys.argv[1]
    failures = []
    with tempfile.TemporaryDirectory() as scratch:
        inputs = {"big.ttf": big_ttf(), "zeros": bytes(40_000_000)}
        for name, data in inputs.items():
            with open(os.path.join(scratch, name), "wb") as f:
                f.write(data)
        # (what the row shows, the cap in KiB, the arguments, status, stdout, stderr)
        cases = [
            ("--list of 3000 glyphs of 4000 by 4000 pixels keeps their ink spans alone",
             4_000_000, "--list --size 16 big.ttf", 0, square_lines(), ""),
            ("the same within 100 MiB: what a listing holds does not grow with the glyphs",
             100_000, "--list --size 16 big.ttf", 0, square_lines(), ""),
            ("a 40 MB input that cannot be held in 50 MiB is out of memory, status 1",
             50_000, "zeros", 1, "", "fonttab-import: out of memory\n"),
        ]
        for what, cap, args, status, stdout, stderr in cases:
            run = subprocess.run(["sh", "-c", f'ulimit -v {cap}; exec "$0" {args}', program],
                                 cwd=scratch, capture_output=True, text=True)
            if (run.returncode, run.stdout, run.stderr) != (status, stdout, stderr):
                failures.append(f"{what}: status {run.returncode}, {len(run.stdout)} bytes of "
                                f"stdout, stderr {run.stderr[:300]!r}")
    for failure in failures:
        print(failure)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""fonttab-import's bounds, through the real program, one table:
- under a cap on its address space (ulimit -v), a listing holds no glyph's pixels beyond
  the one being read, and an allocation that fails ends the program with "out of memory"
  and status 1, never an abort;
- text from outside that its messages quote or name is cut after 40 bytes, however large:
  in a map file's pairs, in a font table's values and names, and in --table and --size.

usage: bounds_check.py [--no-cap] FONTTAB_IMPORT TINY_BDF

--no-cap leaves out the rows under ulimit -v, which a sanitizer's reserved shadow memory
would exceed. The inputs, of up to 60 MB, are written into a scratch directory; the
TrueType font is built with the fixtures' writer.
"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixtures"))
import make_fixtures  # noqa: E402

BIG = 60_000_000
GLYPHS = 3000


def big_ttf():
    """3000 CJK characters whose glyphs are each one square of 4000 units, at 16 units an em:
    4000 by 4000 pixels, 2 MB of bitmap each, at --size 16."""
    square = [(0, 0, 4000, 4000)]
    return make_fixtures.truetype(16, 12, 4, {chr(0x4E00 + i): square for i in range(GLYPHS)})


def square_lines():
    return "".join(f"U+{0x4E00 + i:04X}    '{chr(0x4E00 + i)}'  {'-':19}  does not fit: ink in "
                   f"columns 0 to 3999, rows -3988 to 11\n" for i in range(GLYPHS))


def main():
    args = sys.argv[1:]
    capped = "--no-cap" not in args
    program, tiny = [a for a in args if a != "--no-cap"]
    big = big_ttf()
    long_name = "m" * 100_000  # the most that one argument may hold is 128 KiB
    # (what the row shows, input files, the cap in KiB or None, arguments, status, stdout,
    # stderr)
    cases = [
        ("--list of 3000 glyphs of 4000 by 4000 pixels keeps their ink spans alone",
         {"big.ttf": big}, 4_000_000, ["--list", "--size", "16", "big.ttf"], 0, square_lines(),
         ""),
        ("the same within 100 MiB: what a listing holds does not grow with the glyphs",
         {"big.ttf": big}, 100_000, ["--list", "--size", "16", "big.ttf"], 0, square_lines(), ""),
        ("a 60 MB input, below the 64 MiB bound, that cannot be held in 50 MiB is out of memory",
         {"zeros": bytes(60_000_000)}, 50_000, ["zeros"], 1, "", "fonttab-import: out of memory\n"),
        ("a 60 MB map-file pair is cut where it is quoted and where its code is named",
         {"pair.map": "0x41" + "A" * BIG + "=U+0041\n"}, None, ["--map-file", "pair.map", tiny], 2,
         "", "fonttab-import: pair.map:1: in '0x41" + "A" * 36 + "...': the code 0x41" + "A" * 36 +
         "... is not from 0x01 to 0x7f\n"),
        ("a 60 MB map-file pair that is no number is cut in both places too",
         {"pair.map": "x" * BIG + "=U+0041\n"}, None, ["--map-file", "pair.map", tiny], 2, "",
         "fonttab-import: pair.map:1: in '" + "x" * 40 + "...': the code '" + "x" * 40 +
         "...' is not a number such as 0x41 or 65\n"),
        ("a 100 KB map file without a line end is cut",
         {"noend.map": "x" * 100_000}, None, ["--map-file", "noend.map", tiny], 2, "",
         "fonttab-import: noend.map:1: '" + "x" * 40 + "...' is not a pair CODE=U+XXXX\n"),
        ("a 60 MB value of a table entry is cut",
         {"entry.inc": "uint8_t t[128][1] = {{0x" + "0" * BIG + "1ff}};\n"}, None, ["entry.inc"],
         1, "", "fonttab-import: entry.inc:1: the value 0x" + "0" * 38 +
         "... in the entry for 0x00 ^@ is above 0xff\n"),
        ("a 60 MB table name is cut where the tables are named",
         {"name.inc": "uint8_t " + "n" * BIG + "[128][1] = {{0}};\n"}, None,
         ["--table", "other", "name.inc"], 1, "",
         "fonttab-import: name.inc: no table named 'other': the input holds the table " +
         "n" * 40 + "...\n"),
        ("a 100 KB value of --size is cut",
         {}, None, ["--size", long_name, tiny], 2, "",
         "fonttab-import: bad size '" + "m" * 40 + "...': give pixels per em, 1 to 255\n"
         "usage: fonttab-import [--clip] [--crop] [--size PX] [--codes LIST] [--map CODE=U+XXXX,...]\n"
         "                      [--map-file FILE] [--table NAME] [-o FILE] FONT\n"
         "       fonttab-import --list [--size PX] [-o FILE] FONT\n"
         "       fonttab-import --sizes [--crop] [--codes LIST] [--map CODE=U+XXXX,...]\n"
         "                      [--map-file FILE] [--table NAME] [-o FILE] FONT\n"
         "       fonttab-import --cell WxH [--scale N] [--first CODE] [--columns N] [--origin X,Y]\n"
         "                      [--gap X,Y] [--invert] [--clip] [--crop] [--codes LIST] [-o FILE]\n"
         "                      FONT\n"),
        ("a 100 KB name under --table is cut",
         {"t.inc": "uint8_t t[128][1] = {{0}};\n"}, None, ["--table", long_name, "t.inc"], 1, "",
         "fonttab-import: t.inc: no table named '" + "m" * 40 +
         "...': the input holds the table t\n"),
    ]
    failures = []
    for what, files, cap, arguments, status, stdout, stderr in cases:
        if cap is not None and not capped:
            continue
        with tempfile.TemporaryDirectory() as scratch:
            for name, data in files.items():
                with open(os.path.join(scratch, name), "wb") as f:
                    f.write(data if isinstance(data, bytes) else data.encode("ascii"))
            command = [program] + arguments
            if cap is not None:
                command = ["sh", "-c", f'ulimit -v {cap}; exec "$@"', "sh"] + command
            run = subprocess.run(command, cwd=scratch, capture_output=True)
        if (run.returncode, run.stdout, run.stderr) != (status, stdout.encode(), stderr.encode()):
            failures.append(f"{what}: status {run.returncode}, {len(run.stdout)} bytes of "
                            f"stdout, {len(run.stderr)} of stderr: {run.stderr[:200]!r}")
    for failure in failures:
        print(failure)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Text from outside that fonttab-import's messages quote or name is cut after 40 bytes,
however large: in a map file's pairs, in a font table's values and names, and in --table.

usage: quote_check.py FONTTAB_IMPORT TINY_BDF

The inputs, of up to 60 MB, are written here into a scratch directory.
"""
import subprocess
import sys
import tempfile

BIG = 60_000_000


def main():
    program, tiny = sys.argv[1], sys.argv[2]
    long_name = "m" * 100_000  # the most that one argument may hold is 128 KiB
    # (what the row shows, input files, arguments, status, stderr)
    cases = [
        ("a 60 MB map-file pair is cut where it is quoted and where its code is named",
         {"pair.map": "0x41" + "A" * BIG + "=U+0041\n"}, ["--map-file", "pair.map", tiny], 2,
         "fonttab-import: pair.map:1: in '0x41" + "A" * 36 + "...': the code 0x41" + "A" * 36 +
         "... is not from 0x01 to 0x7f\n"),
        ("a 60 MB map-file pair that is no number is cut in both places too",
         {"pair.map": "x" * BIG + "=U+0041\n"}, ["--map-file", "pair.map", tiny], 2,
         "fonttab-import: pair.map:1: in '" + "x" * 40 + "...': the code '" + "x" * 40 +
         "...' is not a number such as 0x41 or 65\n"),
        ("a 100 KB map file without a line end is cut",
         {"noend.map": "x" * 100_000}, ["--map-file", "noend.map", tiny], 2,
         "fonttab-import: noend.map:1: '" + "x" * 40 + "...' is not a pair CODE=U+XXXX\n"),
        ("a 60 MB value of a table entry is cut",
         {"entry.inc": "uint8_t t[128][1] = {{0x" + "0" * BIG + "1ff}};\n"}, ["entry.inc"], 1,
         "fonttab-import: entry.inc:1: the value 0x" + "0" * 38 +
         "... in the entry for 0x00 ^@ is above 0xff\n"),
        ("a 60 MB table name is cut where the tables are named",
         {"name.inc": "uint8_t " + "n" * BIG + "[128][1] = {{0}};\n"},
         ["--table", "other", "name.inc"], 1,
         "fonttab-import: name.inc: no table named 'other': the input holds the table " +
         "n" * 40 + "...\n"),
        ("a 100 KB name under --table is cut",
         {"t.inc": "uint8_t t[128][1] = {{0}};\n"}, ["--table", long_name, "t.inc"], 1,
         "fonttab-import: t.inc: no table named '" + "m" * 40 +
         "...': the input holds the table t\n"),
    ]
    failures = []
    for what, files, args, status, stderr in cases:
        with tempfile.TemporaryDirectory() as scratch:
            for name, text in files.items():
                with open(f"{scratch}/{name}", "w", encoding="ascii") as f:
                    f.write(text)
            run = subprocess.run([program] + args, cwd=scratch, capture_output=True)
        if (run.returncode, run.stdout, run.stderr) != (status, b"", stderr.encode()):
            failures.append(f"{what}: status {run.returncode}, {len(run.stdout)} bytes of "
                            f"stdout, {len(run.stderr)} of stderr: {run.stderr[:200]!r}")
    for failure in failures:
        print(failure)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Runs one end-to-end case and compares its stdout, stderr and status byte for byte.

A case file NAME.test holds a first line "# sentence" that says what the case shows, one
"RUN: command" line and one "STATUS: n" line. The command runs under sh in the fixtures
directory, with %fonttab standing for the program under test and %t for a scratch file;
further arguments NAME=PATH let %NAME stand for another program.
NAME.stdout and NAME.stderr beside the case hold the expected streams; a missing one must
be empty.
"""
import os
import subprocess
import sys
import tempfile


def main():
    fonttab, case = sys.argv[1], sys.argv[2]
    programs = dict(arg.split("=", 1) for arg in sys.argv[3:])
    base = case[: -len(".test")]
    with open(case, encoding="utf-8") as f:
        lines = f.read().splitlines()
    if not lines or not lines[0].startswith("# "):
        sys.exit(f"{case}: the first line must say what the case shows")
    fields = dict(l.split(": ", 1) for l in lines[1:] if ": " in l)
    fixtures = os.path.join(os.path.dirname(case), "fixtures")
    # A case writes only to its scratch file: a file that it leaves among the fixtures (such
    # as one named %t, from a command run without its substitutions) fails it.
    before = set(os.listdir(fixtures))
    with tempfile.TemporaryDirectory() as scratch:
        command = fields["RUN"]
        # Longest first, so that %fonttab does not take the start of a longer name.
        for name in sorted(programs, key=len, reverse=True):
            command = command.replace("%" + name, programs[name])
        command = command.replace("%fonttab", fonttab)
        command = command.replace("%t", os.path.join(scratch, "input.txt"))
        run = subprocess.run(["sh", "-c", command], cwd=fixtures, capture_output=True)

    failed = False
    left = sorted(set(os.listdir(fixtures)) - before)
    if left:
        failed = True
        print(f"the case left {left} in {fixtures}")
    for stream, got in (("stdout", run.stdout), ("stderr", run.stderr)):
        try:
            with open(f"{base}.{stream}", "rb") as f:
                want = f.read()
        except FileNotFoundError:
            want = b""
        if got != want:
            failed = True
            print(f"{stream} differs from {base}.{stream}:")
            print(f"  want: {want[:2000]!r}")
            print(f"  got:  {got[:2000]!r}")
    if run.returncode != int(fields["STATUS"]):
        failed = True
        print(f"status {run.returncode}, want {fields['STATUS']}")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()

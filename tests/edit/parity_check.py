"""fonttab-edit shows what fonttab makes of a file: for every description among the fixtures,
the table and the diagnostics that the page gets for the file as loaded are fonttab's
standard output and standard error byte for byte, and the page calls it accepted exactly
when fonttab succeeds.
Usage: parity_check.py FONTTAB FONTTAB_EDIT FIXTURES"""
import json
import os
import subprocess
import sys

from editor import Editor


def main():
    fonttab, program, fixtures = map(os.path.abspath, sys.argv[1:])
    paths = sorted(os.path.relpath(os.path.join(d, f), fixtures)
                   for d, _, files in os.walk(fixtures) for f in files if f.endswith(".txt"))
    failures = []
    for path in paths:
        want = subprocess.run([fonttab, path], cwd=fixtures, capture_output=True)
        with Editor(program, path, cwd=fixtures) as editor:
            status, font = editor.json("GET", "/api/font")
            # Its diagnostics go to the page alone.
            _, stderr = editor.stop()
        # A diagnostic may quote bytes that are no UTF-8, which JSON carries as U+FFFD.
        got = (status, font["table"], font["diagnostics"], font["accepted"], stderr)
        expected = (200, want.stdout.decode(), want.stderr.decode(errors="replace"),
                    want.returncode == 0, "")
        if got != expected:
            failures.append(f"{path}:\n  got  {got!r}\n  want {expected!r}")
    for failure in failures:
        print(failure)
    print(f"{len(paths) - len(failures)} of {len(paths)} fixtures as fonttab makes them")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()

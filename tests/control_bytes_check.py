#!/usr/bin/env python3
"""Text from the command line never reaches the terminal raw: an escape sequence that would
set the window's title and clear the screen, given as every program's operand and as each
option's value or name, comes out of every message with each control byte as \\xHH. One
row a case: a sentence, the program, its arguments ({E} for the sequence), the status and
the standard error wanted ({Q} for the sequence as quoted). Each runs in a scratch
directory that holds a directory named by the sequence, a file of no font format named by
it, and the fixtures it names.
Usage: control_bytes_check.py FONTTAB FONTTAB_IMPORT FONTTAB_SHEET FONTTAB_EDIT TINY_TXT TINY_INC"""
import os
import shutil
import subprocess
import sys
import tempfile

from quoting_model import quote

# The texts given, each in the place of {E}: an escape sequence that would set the window's
# title and clear the screen; the same with the C1 controls that stand for ESC [ and OSC;
# bytes of no well-formed UTF-8 character (a lone byte from 0x80, an overlong '/', a
# surrogate, beyond U+10FFFF, a character cut short); and characters that stay as they are.
SEQUENCES = [
    b"x\x1b]0;PWNED\x07\x1b[2J",
    b"x\xc2\x9d0;PWNED\x07\xc2\x9b2J\xc2\x85",
    b"x\x89PNG\xc0\xaf\xed\xa0\x80\xf4\x90\x80\x80\xe2\x82",
    b"caf\xc3\xa9 \xe2\x82\xac\xc2\xa0\xf0\x9f\x98\x80",
]

import_usage = ("usage: fonttab-import [--clip] [--crop] [--size PX] [--codes LIST] [--map CODE=U+XXXX,...]\n"
                "                      [--map-file FILE] [--table NAME] [-o FILE] FONT\n"
                "       fonttab-import --list [--size PX] [-o FILE] FONT\n"
                "       fonttab-import --sizes [--crop] [--codes LIST] [--map CODE=U+XXXX,...]\n"
                "                      [--map-file FILE] [--table NAME] [-o FILE] FONT\n"
                "       fonttab-import --cell WxH [--scale N] [--first CODE] [--columns N] [--origin X,Y]\n"
                "                      [--gap X,Y] [--invert] [--clip] [--crop] [--codes LIST] [-o FILE]\n"
                "                      FONT\n")
sheet_usage = "usage: fonttab-sheet [--scale N] [--text TEXT [--text-only]] [-o FILE] DESCRIPTION\n"
edit_usage = ("usage: fonttab-edit [--port N]\n"
              "                    [--from FONT [--size PX] [--codes LIST] [--map CODE=U+XXXX,...] "
              "[--clip] [--crop]]\n"
              "                    FILE\n")
missing = "No such file or directory"

rows = [
    ("fonttab names a missing file in perror's form", "fonttab", ["{E}.txt"], 1,
     f"{{Q}}.txt: {missing}\n"),
    ("fonttab names a file it cannot read", "fonttab", ["{E}"], 1, "{Q}: Is a directory\n"),
    ("fonttab gives an empty path the system's text alone, as perror does", "fonttab", [""], 1,
     f"{missing}\n"),
    ("fonttab takes an argument that starts with - as a path", "fonttab", ["-{E}"], 1,
     f"-{{Q}}: {missing}\n"),
    ("fonttab-import names a missing font", "fonttab-import", ["{E}.bdf"], 1,
     f"fonttab-import: {{Q}}.bdf: {missing}\n"),
    ("fonttab-import names a font of no format", "fonttab-import", ["{E}.font"], 1,
     "fonttab-import: {Q}.font: neither a BDF font (which begins with STARTFONT), a PSF font, "
     "a font table nor a font that FreeType reads\n"),
    ("fonttab-import quotes a bad --size", "fonttab-import", ["--size", "{E}", "tiny.txt"], 2,
     "fonttab-import: bad size '{Q}': give pixels per em, 1 to 255\n" + import_usage),
    ("fonttab-import quotes a --table name that no table has", "fonttab-import",
     ["--table", "{E}", "tiny.inc"], 1,
     "fonttab-import: tiny.inc: no table named '{Q}': the input holds the table tiny\n"),
    ("fonttab-import cuts a long --table name after 40 bytes", "fonttab-import",
     ["--table", "{E}" + "y" * 100, "tiny.inc"], 1,
     "fonttab-import: tiny.inc: no table named '{Q}{y40}...': the input holds the table tiny\n"),
    ("fonttab-import quotes a wrong --map pair", "fonttab-import", ["--map", "{E}", "tiny.inc"],
     2, "fonttab-import: --map: '{Q}' is not a pair CODE=U+XXXX\n"),
    ("fonttab-import quotes a wrong --codes item", "fonttab-import", ["--codes", "A,{E}", "tiny.inc"],
     2, "fonttab-import: --codes: '{Q}' is neither a code (0x41, 65 or A) nor a range (0x20-0x7e)\n"),
    ("fonttab-import names a missing --map-file", "fonttab-import",
     ["--map-file", "{E}.map", "tiny.inc"], 1, f"fonttab-import: {{Q}}.map: {missing}\n"),
    ("fonttab-import quotes an unknown option", "fonttab-import", ["--{E}", "tiny.inc"], 2,
     "fonttab-import: unknown option '--{Q}'\n" + import_usage),
    ("fonttab-import quotes an unknown option with a value", "fonttab-import",
     ["--clip={E}", "tiny.inc"], 2, "fonttab-import: unknown option '--clip={Q}'\n" + import_usage),
    ("fonttab-import names an -o where no file can be made", "fonttab-import",
     ["-o", "{E}.d/x.txt", "tiny.inc"], 1,
     f"fonttab-import: {{Q}}.d/x.txt: cannot create a temporary file in {{Q}}.d: {missing}\n"),
    ("fonttab-sheet names a missing description after its name", "fonttab-sheet",
     ["{E}.txt"], 1, f"fonttab-sheet: {{Q}}.txt: {missing}\n"),
    ("fonttab-sheet quotes a bad --scale", "fonttab-sheet", ["--scale={E}", "tiny.txt"], 2,
     "fonttab-sheet: bad scale '{Q}': give an integer from 1 to 32\n" + sheet_usage),
    ("fonttab-sheet names an -o where no file can be made", "fonttab-sheet",
     ["-o", "{E}.d/x.png", "tiny.txt"], 1,
     f"fonttab-sheet: {{Q}}.d/x.png: cannot create a temporary file in {{Q}}.d: {missing}\n"),
    ("fonttab-sheet quotes an unknown short option", "fonttab-sheet", ["-{E}", "tiny.txt"], 2,
     "fonttab-sheet: unknown option '-{Q}'\n" + sheet_usage),
    ("fonttab-edit quotes a bad --port", "fonttab-edit", ["--port", "{E}", "tiny.txt"], 2,
     "fonttab-edit: bad port '{Q}': give an integer from 1 to 65535\n" + edit_usage),
    ("fonttab-edit names a file it cannot read", "fonttab-edit", ["{E}"], 1,
     "fonttab-edit: {Q}: Is a directory\n"),
    ("fonttab-edit quotes an unknown option", "fonttab-edit", ["--{E}=1", "tiny.txt"], 2,
     "fonttab-edit: unknown option '--{Q}=1'\n" + edit_usage),
]


def run_rows(programs, d, e_bytes, failures):
    E = e_bytes.decode("utf-8", "surrogateescape")
    Q = quote(e_bytes).decode()
    os.mkdir(os.path.join(d, E))
    with open(os.path.join(d, E + ".font"), "w") as f:
        f.write("neither a font nor a table\n")
    for sentence, program, args, status, err in rows:
        argv = [programs[program]] + [a.replace("{E}", E) for a in args]
        try:
            run = subprocess.run(argv, cwd=d, capture_output=True, timeout=10)
        except subprocess.TimeoutExpired:
            failures.append(f"{sentence}, {e_bytes!r}: no end within 10 s")
            continue
        want = err.replace("{Q}", Q).replace("{y40}", "y" * (40 - len(e_bytes))).encode()
        if run.returncode != status or run.stderr != want:
            failures.append(f"{sentence}, {e_bytes!r}: status {run.returncode}, stderr "
                            f"{run.stderr!r}; want {status}, {want!r}")
        shown = run.stdout + run.stderr
        if quote(shown.replace(b"\n", b" ")) != shown.replace(b"\n", b" "):
            failures.append(f"{sentence}, {e_bytes!r}: a byte came out raw")


def main():
    programs = dict(zip(("fonttab", "fonttab-import", "fonttab-sheet", "fonttab-edit"),
                        map(os.path.abspath, sys.argv[1:5])))
    tiny_txt, tiny_inc = map(os.path.abspath, sys.argv[5:7])
    failures = []
    for e_bytes in SEQUENCES:
        with tempfile.TemporaryDirectory() as d:
            shutil.copy(tiny_txt, os.path.join(d, "tiny.txt"))
            shutil.copy(tiny_inc, os.path.join(d, "tiny.inc"))
            run_rows(programs, d, e_bytes, failures)
    for failure in failures:
        print("FAIL:", failure)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()

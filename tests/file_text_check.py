#!/usr/bin/env python3
"""Text from files reaches every message as quoting_model.py shows it, and a row with a
character that is no pixel is named in a warning, byte for byte as the model says.

- Rows with every byte value in every column, for fonttab and fonttab-sheet: a row of the
  right length whose character in a column is none of "#", ".", "1" and "0" keeps the value
  of the pixels before it, the status stays 0, and the warning names the line, the row, the
  character (or the UTF-8 character that begins there) and the columns that count as clear.
  A carriage return, a line feed or a NUL cuts the row short instead: that is the
  wrong-length diagnostic, status 1.
- Lines of well-formed and malformed UTF-8 and C1 controls in a description's diagnostics,
  for fonttab and fonttab-sheet, and in a BDF font's, for fonttab-import.
Usage: file_text_check.py FONTTAB FONTTAB_SHEET FONTTAB_IMPORT TINY_BDF"""
import os
import subprocess
import sys
import tempfile

from quoting_model import character, quote

PIXELS = b"#.10"
BASE = b"#.1#0.#"  # a row whose pixels mix all four characters, value 0x4d


def row_value(row):
    value = 0
    for column, c in enumerate(row):
        if c not in PIXELS:
            break
        value |= (c in b"#1") << column
    return value


def warning(line, row):
    """The warning for row, on line line, or b"" for a row whose characters are all pixels."""
    column = next((i for i, c in enumerate(row) if c not in PIXELS), None)
    if column is None:
        return b""
    c = character(row, column)
    shown = c.encode() if c else row[column:column + 1]
    clear = b"column 6 counts" if column == 6 else b"columns %d to 6 count" % column
    return (b"Line %d, containing '%s', has '%s' in column %d: %s as clear\n"
            % (line, quote(row), quote(shown), column, clear))


def wrong_length(line, text):
    return b"Line %d, containing '%s', is wrong length: %d\n" % (line, quote(text), len(text))


def run(program, path, sheet):
    argv = [program, "-o", os.devnull, path] if sheet else [program, path]
    return subprocess.run(argv, capture_output=True, timeout=60)


def main():
    fonttab, sheet, fonttab_import, tiny_bdf = map(os.path.abspath, sys.argv[1:5])
    failures = []

    def check(what, got, status, err):
        if got.returncode != status or got.stderr != err:
            failures.append(f"{what}: status {got.returncode}, stderr {got.stderr[:600]!r}; "
                            f"want {status}, {err[:600]!r}")

    with tempfile.TemporaryDirectory() as d:
        # Every byte value but the three that end a line's text, in every column, as the
        # rows of blocks of 255.
        rows = [BASE[:c] + bytes([v]) + BASE[c + 1:]
                for v in range(256) if v not in (0, 10, 13) for c in range(7)]
        text, want, values, line = [b"255\n"], b"", [], 1
        for block in range(0, len(rows), 255):
            text.append(bytes([0x41 + block // 255]) + b"\n")
            line += 1
            for row in rows[block:block + 255]:
                text.append(row + b"\n")
                line += 1
                want += warning(line, row)
                values.append(b"\t0x%x,\n" % row_value(row))
        path = os.path.join(d, "rows.txt")
        with open(path, "wb") as f:
            f.write(b"".join(text))
        for program, is_sheet in ((fonttab, False), (sheet, True)):
            got = run(program, path, is_sheet)
            check(f"{program}, every byte in every column", got, 0, want)
        table = run(fonttab, path, False).stdout
        if [l + b"\n" for l in table.split(b"\n") if l.startswith(b"\t0x")] != values:
            failures.append("fonttab, every byte in every column: row values other than the model's")

        # A CR, LF or NUL in a column cuts the row's text there.
        for v in (0, 10, 13):
            for c in range(7):
                row = BASE[:c] + bytes([v]) + BASE[c + 1:]
                with open(path, "wb") as f:
                    f.write(b"1\nA\n" + row + b"\n")
                for program, is_sheet in ((fonttab, False), (sheet, True)):
                    got = run(program, path, is_sheet)
                    check(f"{program}, byte {v:#x} in column {c}", got, 1,
                          wrong_length(3, BASE[:c]))

        # Text of every kind on a line where a character line is due, and in a BDF line.
        texts = [b"caf\xc3\xa9", b"\xe2\x82\xac\xc2\xa0\xf0\x9f\x98\x80", b"x\x1b[2J\x07",
                 b"\xc2\x9b2J\xc2\x85\xc2\x9d", b"\x89PNG", b"\xc0\xaf\xed\xa0\x80",
                 b"\xf4\x90\x80\x80", b"a\xe2\x82", b"\xff\xfe\x7f"]
        with open(tiny_bdf, "rb") as f:
            bdf = f.read()
        for t in texts:
            with open(path, "wb") as f:
                f.write(b"1\nA\n#......\n" + t + b"\n")
            for program, is_sheet in ((fonttab, False), (sheet, True)):
                check(f"{program}, {t!r}", run(program, path, is_sheet), 1, wrong_length(4, t))
            font = os.path.join(d, "t.bdf")
            with open(font, "wb") as f:
                f.write(bdf.replace(b"\nCHARS 6\n", b"\nCHARS " + t + b"\n"))
            got = subprocess.run([fonttab_import, "-o", os.devnull, font], capture_output=True,
                                 timeout=60, cwd=d)
            check(f"fonttab-import, {t!r}", got, 1,
                  b"fonttab-import: " + font.encode() + b":11: CHARS wants 1 integer, not '"
                  + quote(t) + b"'\n")

    for failure in failures:
        print("FAIL:", failure)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()

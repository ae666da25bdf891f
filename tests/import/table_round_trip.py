#!/usr/bin/env python3
"""Takes font descriptions to tables with fonttab and back with fonttab-import, exactly.

Usage: table_round_trip.py FONTTAB_IMPORT FONTTAB MAKEFILE
       table_round_trip.py --real FONTTAB_IMPORT FONTTAB

Each font of a table of varied fonts (every code a description holds, the controls, the
quote, '*', '/' and '\\' among them; heights 1 and 255; a blank glyph; no glyph at all; a
file that ends inside its last glyph block) is
converted by fonttab, and its table imported: the description must come back byte for byte,
and fonttab must make the same table of it again. The same table must come back from the
tables of the Makefile rule's qualifiers, and from hand edits of a table: values in
decimal, octal or upper-case hexadecimal, CR LF line ends, the whole table on one line,
comments moved into the entries, added or taken away, empty entries spelled otherwise.
A value with bit 7 set must fail the import without --clip and lose that pixel with it; a
table cut short anywhere must fail with nothing on standard output.

With --real, installed fonts that nobody here drew go the same way: each is imported (as
BDF through pcf2bdf, or as the console's PSF), its description converted by fonttab, the
table imported again, and both the description, but for the height line's note of where the
font came from, and the table must come back. The fonts come
from the Debian packages xfonts-base and fonts-spleen, pcf2bdf from pcf2bdf; without them the
test is skipped, or fails under CI=true.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

SKIP = 77


def describable(code):
    return 0 < code < 0x80 and code not in (0x0A, 0x0D)


def description(height, glyphs):
    """A description in the import's own form; glyphs maps a code to its row values."""
    text = f"{height}\n"
    for code in sorted(glyphs):
        text += chr(code) + "\n"
        for value in glyphs[code]:
            text += "".join("#" if value >> x & 1 else "." for x in range(7)) + "\n"
    return text.encode("latin-1")


def pattern(code, height):
    return [(code * 37 + row * 11 + (code >> 3) * row) & 0x7F for row in range(height)]


FONTS = {
    # Every code that a description holds, so the comments of every control, the quote,
    # '*', '/' and '\' are read back.
    "every_code": description(5, {c: pattern(c, 5) for c in range(0x80) if describable(c)}),
    "tall": description(255, {c: pattern(c, 255) for c in (0x01, 0x27, 0x2A, 0x2F, 0x5C, 0x7F)}),
    "one_row": description(1, {0x09: [0x7F], 0x20: [0], 0x22: [0x41], 0x7E: [0x55]}),
    "blank_glyph": description(2, {0x20: [0, 0]}),
    "no_glyph": description(7, {}),
    "last_only": description(3, {0x7F: [1, 2, 4]}),
    # A file that ends inside its last glyph block, whose table's last entry lacks rows.
    "cut_last": description(3, {0x41: [1, 2, 4]}) + b"\x7f\n...#...\n",
}


def run(args, stdin=None):
    return subprocess.run(args, input=stdin, capture_output=True)


class Checker:
    def __init__(self, importer, fonttab, work):
        self.importer, self.fonttab, self.work = importer, fonttab, work
        self.failures = []

    def fail(self, text):
        self.failures.append(text)

    def table_of(self, name, text):
        """fonttab's table of the description text, saved as NAME.txt so the array is NAME."""
        path = os.path.join(self.work, name + ".txt")
        with open(path, "wb") as f:
            f.write(text)
        made = run([self.fonttab, path])
        if made.returncode != 0 or made.stderr:
            self.fail(f"{name}: fonttab fails: {made.stderr!r}")
            return None
        return made.stdout

    def imported(self, label, table, args=(), want_status=0):
        got = run([self.importer, *args, "-"], stdin=table)
        if got.returncode != want_status:
            self.fail(f"{label}: status {got.returncode}, want {want_status}: {got.stderr!r}")
        return got

    def round_trip(self, label, name, table, want, again):
        """table imports to the description want, which fonttab converts to the table again."""
        got = self.imported(label, table)
        if got.returncode != 0:
            return
        if got.stdout != want:
            self.fail(f"{label}: the description differs:\n{got.stdout[:300]!r}\nwant\n{want[:300]!r}")
        elif self.table_of(name, got.stdout) != again:
            self.fail(f"{label}: the table made again differs")


# Hand edits: each turns fonttab's table into one that must read the same.
def values(base):
    def edit(table):
        formats = {"dec": "{}", "oct": "0{:o}", "HEX": "0X{:X}"}
        return re.sub(rb"\t0x([0-9a-f]+),", lambda m: b"\t" + formats[base].format(int(m[1], 16)).encode() + b",", table)
    return edit


EDITS = {
    "decimal values": values("dec"),
    "octal values": values("oct"),
    "upper-case hexadecimal": values("HEX"),
    "CR LF": lambda t: t.replace(b"\n", b"\r\n"),
    "one line": lambda t: t.replace(b"\n", b" "),
    # The Char comment from its own line into the braces, after the first value.
    "Char comments inside the entries": lambda t: re.sub(
        rb"    (/\* Char '.', ASCII code 0x[0-9a-f]+ \*/)\n\t\{\n(\t[^\n]*\n)", rb"\t{\n\2\1\n", t, flags=re.S
    ),
    "comments added and taken away": lambda t: re.sub(rb"/\* ASCII code 0x[0-9a-f]+ \*/", b"", t)
    .replace(b"\t{\n", b"\t{ // rows, top first\n")
    .replace(b"] = {\n", b"] = { /* made by hand */\n"),
    "empty entries spelled otherwise": lambda t: t.replace(b" {0},", b" { 0x00, 00 , },"),
    "no comma after the last entry": lambda t: t[: t.rindex(b",")] + t[t.rindex(b",") + 1 :],
}


def check_drawn(c, makefile):
    tables = {}
    for name, text in FONTS.items():
        table = c.table_of(name, text)
        if table is None:
            continue
        tables[name] = table
        c.round_trip(name, name, table, text, table)
        # The Makefile rule's qualifiers before the first line.
        for qualifiers in ("const", "const PROGMEM", "static const", "__code"):
            made = run(["make", "-s", "-C", c.work, "-f", makefile, f"FONTTAB={c.fonttab}",
                        f"FONTTAB_QUALIFIERS={qualifiers}", f"{name}.inc", "-B"])
            if made.returncode != 0:
                c.fail(f"{name}: the make rule fails: {made.stderr!r}")
                continue
            with open(os.path.join(c.work, name + ".inc"), "rb") as f:
                qualified = f.read()
            if not qualified.startswith(qualifiers.encode() + b" uint8_t"):
                c.fail(f"{name}: the make rule's table begins {qualified[:40]!r}")
            c.round_trip(f"{name} with {qualifiers}", name, qualified, text, table)

    every = tables["every_code"]
    for what, edit in EDITS.items():
        edited = edit(every)
        if edited == every:
            c.fail(f"the edit '{what}' changes nothing")
            continue
        c.round_trip(what, "every_code", edited, FONTS["every_code"], every)

    # Bit 7 of one row of 'A': a pixel in column 7, outside the cell.
    row = pattern(0x41, 5)[2]
    marked = re.sub(rb"(ASCII code 0x41 \*/\n\t\{\n\t0x[0-9a-f]+,\n\t0x[0-9a-f]+,\n\t)0x[0-9a-f]+,",
                    rb"\g<1>" + f"0x{row | 0x80:x},".encode(), every)
    if marked == every:
        c.fail("bit 7: the edit changes nothing")
    got = c.imported("bit 7", marked, want_status=1)
    want = "glyph 0x41 'A' does not fit the 7 by 5 cell: ink in columns 0 to 7, rows 0 to 4"
    if got.stdout or want not in got.stderr.decode():
        c.fail(f"bit 7: {len(got.stdout)} bytes out, stderr {got.stderr!r}")
    got = c.imported("bit 7 with --clip", marked, ["--clip"])
    if got.stdout != FONTS["every_code"] or "glyph 0x41 'A' clipped to" not in got.stderr.decode():
        c.fail(f"bit 7 with --clip: stderr {got.stderr!r}, or the pixel is not dropped")

    # Cut at the end of every line, and in the middle of each of the first and last entries.
    lines = [m.end() for m in re.finditer(rb"\n", every)][:-2]
    cuts = lines + [every.index(b"0x", 40) + 1, every.rindex(b"0x") + 1, len(every) - 3]
    wrong = []
    for n in cuts:
        got = run([c.importer, "-"], every[:n])
        if got.returncode != 1 or got.stdout or b"the input ends inside" not in got.stderr:
            wrong.append(n)
    if wrong:
        c.fail(f"cut tables that do not fail as cut: at bytes {wrong[:10]}")
    print(f"{len(FONTS)} fonts, 4 qualifiers, {len(EDITS)} edits, bit 7 and {len(cuts)} cuts")


X11 = "/usr/share/fonts/X11/misc"
CONSOLE = "/usr/share/consolefonts"
REAL = [("4x6.pcf.gz", False), ("5x7.pcf.gz", False), ("6x13.pcf.gz", False),
        ("7x14B.pcf.gz", False), ("8x13.pcf.gz", True), ("spleen-6x12.pcf.gz", False)]
CONSOLE_FONTS = [("spleen-5x8.psfu.gz", False), ("spleen-8x16.psfu.gz", True)]


def check_real(c):
    missing = [p for p in ("pcf2bdf",) if shutil.which(p) is None]
    missing += [p for p in [os.path.join(X11, f) for f, _ in REAL] + [os.path.join(CONSOLE, f) for f, _ in CONSOLE_FONTS]
                if not os.path.exists(p)]
    if missing:
        print(f"missing: {', '.join(missing)} (Debian packages pcf2bdf, xfonts-base, fonts-spleen)")
        sys.exit(1 if os.environ.get("CI") == "true" else SKIP)
    fonts = []
    for name, clip in REAL:
        bdf = os.path.join(c.work, name.replace(".pcf.gz", ".bdf"))
        subprocess.run(["pcf2bdf", "-o", bdf, os.path.join(X11, name)], check=True)
        fonts.append((name, bdf, clip))
    fonts += [(name, os.path.join(CONSOLE, name), clip) for name, clip in CONSOLE_FONTS]
    for label, path, clip in fonts:
        got = run([c.importer, *(["--clip"] if clip else []), path])
        if got.returncode != 0:
            c.fail(f"{label}: the import fails: {got.stderr!r}")
            continue
        name = "font_" + re.sub(r"\W", "_", label)
        table = c.table_of(name, got.stdout)
        # The table keeps nothing of the height line's note of where the font came from.
        bare = re.sub(rb"^([0-9]+) from [^\n]+", rb"\1", got.stdout, count=1)
        if bare == got.stdout:
            c.fail(f"{label}: the height line names no source: {got.stdout[:80]!r}")
        elif table is not None:
            c.round_trip(label, name, table, bare, table)
    print(f"{len(fonts)} installed fonts")


def main():
    real = sys.argv[1] == "--real"
    args = [os.path.abspath(a) for a in (sys.argv[2:] if real else sys.argv[1:])]
    with tempfile.TemporaryDirectory() as work:
        c = Checker(args[0], args[1], work)
        if real:
            check_real(c)
        else:
            check_drawn(c, args[2])
    if c.failures:
        print("\n".join(c.failures))
    sys.exit(1 if c.failures else 0)


main()

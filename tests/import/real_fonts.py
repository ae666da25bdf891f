#!/usr/bin/env python3
"""Imports the installed fonts that nobody here drew and checks every pixel of their tables.

Usage: real_fonts.py FONTTAB_IMPORT FONTTAB CC

Every misc-fixed font of the families whose glyphs for 0x01 to 0x7f fit seven columns (4x6,
5x7, 5x8, 6x9, 6x10, 6x12, 6x13, 7x13, 7x14, bold and oblique, every encoding) and Spleen
5x8 and 6x12 are read as BDF through pcf2bdf, and the Spleen ones also as the .psfu.gz that
the console uses. Each must import without --clip. The 8x13 family and Spleen 8x16 (a PSF 1
font) are 8 pixels wide, and the glyphs of cu12 and cursor have boxes left and right of
their origins: a font of these in which some glyph's ink leaves the cell (8x13 itself among
them) must fail without --clip, naming exactly those glyphs, and succeed with --clip,
naming them as clipped; one whose glyphs all fit must import without --clip.

The clR8x10 to clR8x16 fonts are 8 pixels wide, but every printable glyph leaves column 0
blank: with --codes 0x20-0x7e each must fail without --clip, and with --crop import read
directly as PCF, without --clip, each pixel one column left and above the rows cropped;
--sizes --crop counts every glyph as fitting.

This script reads every font itself, with its own BDF, PSF and gzip decoding, to know which
pixel each table entry must hold. fonttab converts each description, the C compiler compiles
all tables into one program that prints every byte, and each byte is compared.

The fonts come from the Debian packages xfonts-base and fonts-spleen and pcf2bdf from
pcf2bdf; without them the test is skipped, or fails under CI=true.
"""
import concurrent.futures
import gzip
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

X11 = "/usr/share/fonts/X11/misc"
CONSOLE = "/usr/share/consolefonts"
FITTING = re.compile(r"^(4x6|5x7|5x8|6x9|6x10|6x12|6x13|7x13|7x14)[BO]?(-.+)?\.pcf\.gz$")
MAY_NOT_FIT = re.compile(r"^(8x13[BO]?(-.+)?|cu12|cursor)\.pcf\.gz$")
CROPPED = ["clR8x10", "clR8x12", "clR8x13", "clR8x14", "clR8x16"]
PRINTABLE = "0x20-0x7e"
SKIP = 77


def describable(code):
    return 0 < code < 0x80 and code not in (0x0A, 0x0D)


class Font:
    """A font as this script reads it: its height and, for each code, the set pixels as
    (column, row) of the description's cell, row 0 the top of the ascent."""

    def __init__(self, height):
        self.height = height
        self.glyphs = {}

    def misfits(self):
        return sorted(
            code
            for code, pixels in self.glyphs.items()
            if describable(code)
            and any(not (0 <= x < 7 and 0 <= y < self.height) for x, y in pixels)
        )

    def rows(self, code):
        """The table's bytes for code: what fits of its pixels, the leftmost in bit 0."""
        values = [0] * self.height
        if describable(code):
            for x, y in self.glyphs.get(code, ()):
                if 0 <= x < 7 and 0 <= y < self.height:
                    values[y] |= 1 << x
        return values


def read_bdf(text):
    """The BDF font in text: height from FONT_ASCENT + FONT_DESCENT, else the box."""
    props, box, font, lines = {}, None, None, iter(text.splitlines())
    for line in lines:
        words = line.split()
        if not words:
            continue
        if words[0] in ("FONT_ASCENT", "FONT_DESCENT"):
            props[words[0]] = int(words[1])
        elif words[0] == "FONTBOUNDINGBOX":
            box = [int(w) for w in words[1:5]]
        elif words[0] == "CHARS":
            if "FONT_ASCENT" in props and "FONT_DESCENT" in props:
                ascent, descent = props["FONT_ASCENT"], props["FONT_DESCENT"]
            else:
                ascent, descent = box[1] + box[3], -box[3]
            font = Font(ascent + descent)
        elif words[0] == "ENCODING":
            code = int(words[1]) if words[1] != "-1" else (int(words[2]) if len(words) > 2 else None)
        elif words[0] == "BBX":
            w, h, xoff, yoff = (int(v) for v in words[1:5])
        elif words[0] == "BITMAP":
            pixels = set()
            for j in range(h):
                hexrow = next(lines).strip()
                bits = int(hexrow, 16) if hexrow else 0
                for i in range(w):
                    if bits >> (len(hexrow) * 4 - 1 - i) & 1:
                        pixels.add((xoff + i, ascent - 1 - (yoff + h - 1 - j)))
            if code is not None and code not in font.glyphs:
                font.glyphs[code] = pixels
    return font


def read_psf(data):
    """The PSF 1 or PSF 2 font in data, gzip-compressed or not."""
    if data[:2] == b"\x1f\x8b":
        data = gzip.decompress(data)
    if data[:2] == b"\x36\x04":
        mode, height = data[2], data[3]
        count, width, start, size = (512 if mode & 1 else 256), 8, 4, data[3]
        table = bool(mode & 6)
    else:
        assert data[:4] == b"\x72\xb5\x4a\x86", "not a PSF font"
        _, start, flags, count, size, height, width = struct.unpack("<7I", data[4:32])
        table = bool(flags & 1)
    stride = (width + 7) // 8
    glyph_of = {}
    if table:
        at = start + count * size
        for g in range(count):
            in_sequence = False
            while True:
                if data[:2] == b"\x36\x04":
                    (value,) = struct.unpack("<H", data[at : at + 2])
                    at += 2
                    end, seq = value == 0xFFFF, value == 0xFFFE
                else:
                    value = data[at]
                    end, seq = value == 0xFF, value == 0xFE
                    if not (end or seq):
                        length = 1 if value < 0x80 else 2 if value < 0xE0 else 3 if value < 0xF0 else 4
                        value = ord(data[at : at + length].decode("utf-8"))
                        at += length - 1
                    at += 1
                if end:
                    break
                if seq:
                    in_sequence = True
                elif not in_sequence and value < 0x80:
                    glyph_of.setdefault(value, g)
    else:
        glyph_of = {c: c for c in range(min(count, 0x80))}
    font = Font(height)
    for code, g in glyph_of.items():
        bitmap = data[start + g * size : start + (g + 1) * size]
        font.glyphs[code] = {
            (x, y)
            for y in range(height)
            for x in range(width)
            if bitmap[y * stride + x // 8] >> (7 - x % 8) & 1
        }
    return font


def glyph_codes(stderr, verb):
    return [int(c, 16) for c in re.findall(r": glyph 0x([0-9a-f]{2}) .{1,3} " + verb + " ", stderr)]


def left_out_note(path, font):
    codes = [f"0x{c:02x}" for c in (0x00, 0x0A, 0x0D) if c in font.glyphs]
    if not codes:
        return []
    listed = codes[0] if len(codes) == 1 else ", ".join(codes[:-1]) + " and " + codes[-1]
    noun = "glyph" if len(codes) == 1 else "glyphs"
    return [f"fonttab-import: {path}: left out the {noun} for {listed}, which a description cannot hold"]


def import_font(importer, label, path, font):
    """Runs the import as the font's fit asks; the description, or the failures found."""
    failures = []
    plain = subprocess.run([importer, path], capture_output=True, text=True)
    misfits = font.misfits()
    if not misfits:
        want = left_out_note(path, font)
        if plain.returncode != 0 or plain.stderr.splitlines() != want:
            failures.append(f"{label}: status {plain.returncode}, stderr {plain.stderr!r}, want 0 and {want}")
        return plain.stdout, failures
    if plain.returncode != 1 or plain.stdout or glyph_codes(plain.stderr, "does not fit") != misfits:
        failures.append(
            f"{label}: without --clip status {plain.returncode}, {len(plain.stdout)} bytes out, "
            f"named {glyph_codes(plain.stderr, 'does not fit')}, want 1, none and {misfits}"
        )
    clipped = subprocess.run([importer, "--clip", path], capture_output=True, text=True)
    if clipped.returncode != 0 or glyph_codes(clipped.stderr, "clipped to") != misfits:
        failures.append(
            f"{label}: with --clip status {clipped.returncode}, named "
            f"{glyph_codes(clipped.stderr, 'clipped to')}, want 0 and {misfits}"
        )
    return clipped.stdout, failures


def fonts_to_check(work):
    """(name, path to import, this script's reading of it, whether it must fit) for each font."""
    fonts = []
    for name in sorted(os.listdir(X11)):
        fits = bool(FITTING.match(name)) or name in ("spleen-5x8.pcf.gz", "spleen-6x12.pcf.gz")
        if not (fits or MAY_NOT_FIT.match(name)):
            continue
        bdf = os.path.join(work, name.replace(".pcf.gz", ".bdf"))
        subprocess.run(["pcf2bdf", "-o", bdf, os.path.join(X11, name)], check=True)
        with open(bdf, encoding="latin-1") as f:
            fonts.append((name, bdf, read_bdf(f.read()), fits))
    for name, fits in (("spleen-5x8.psfu.gz", True), ("spleen-6x12.psfu.gz", True),
                       ("spleen-8x16.psfu.gz", False)):
        path = os.path.join(CONSOLE, name)
        with open(path, "rb") as f:
            fonts.append((name, path, read_psf(f.read()), fits))
    return fonts


def cropped(font):
    """The font's printable glyphs with the columns at the left and the rows at the top and
    bottom that all of them leave blank dropped, and the columns dropped."""
    glyphs = {c: ink for c, ink in font.glyphs.items() if 0x20 <= c <= 0x7E}
    left = max(0, min((x for ink in glyphs.values() for x, _ in ink), default=0))
    rows = sorted({y for ink in glyphs.values() for x, y in ink
                   if 0 <= x - left < 7 and 0 <= y < font.height})
    out = Font(rows[-1] - rows[0] + 1)
    out.glyphs = {c: {(x - left, y - rows[0]) for x, y in ink} for c, ink in glyphs.items()}
    return out, left


def import_cropped(importer, work, name):
    """The description of the clR font name with --crop, this script's reading of it, and
    the failures found: the font needs --clip without --crop, and fits with it."""
    pcf = os.path.join(X11, name + ".pcf.gz")
    bdf = os.path.join(work, name + "-cropped.bdf")
    subprocess.run(["pcf2bdf", "-o", bdf, pcf], check=True)
    with open(bdf, encoding="latin-1") as f:
        font = read_bdf(f.read())
    printable = Font(font.height)
    printable.glyphs = {c: ink for c, ink in font.glyphs.items() if 0x20 <= c <= 0x7E}
    want, left = cropped(font)
    failures = []
    if left < 1 or not printable.misfits() or want.misfits():
        failures.append(f"{name}: {left} blank columns at the left, misfits "
                        f"{printable.misfits()} before and {want.misfits()} after: not the font "
                        f"this test knows")
    plain = subprocess.run([importer, "--codes", PRINTABLE, pcf], capture_output=True, text=True)
    if plain.returncode != 1 or glyph_codes(plain.stderr, "does not fit") != printable.misfits():
        failures.append(f"{name}: without --crop status {plain.returncode}, named "
                        f"{glyph_codes(plain.stderr, 'does not fit')}, want 1 and "
                        f"{printable.misfits()}")
    got = subprocess.run([importer, "--crop", "--codes", PRINTABLE, pcf], capture_output=True,
                         text=True)
    note = f"fonttab-import: {pcf}: dropped {left} column{'s' if left != 1 else ''} at the left"
    if got.returncode != 0 or got.stderr.splitlines()[:1] != [note] or "clipped" in got.stderr:
        failures.append(f"{name} with --crop: status {got.returncode}, {got.stderr[:300]!r}, want "
                        f"{note!r}")
    sizes = subprocess.run([importer, "--sizes", "--crop", "--codes", PRINTABLE, pcf],
                           capture_output=True, text=True)
    taken = len(want.glyphs)
    if sizes.returncode != 0 or f" {taken} of {taken}  the largest size at which all fit" not in sizes.stdout:
        failures.append(f"{name}: --sizes --crop does not count every glyph as fitting: {sizes.stdout!r}")
    return got.stdout, want, failures


PROGRAM_END = """
#include <stdio.h>
/* The table's height, then every byte of it. */
#define PRINT(t) printf("%u\\n", (unsigned)sizeof t[0]); \\
    for (unsigned c = 0; c < 128; c++) for (unsigned r = 0; r < sizeof t[0]; r++) \\
        printf("%u\\n", (unsigned)t[c][r]);
int main(void) {
"""


def main():
    importer, fonttab, cc = sys.argv[1:4]
    missing = [p for p in ("pcf2bdf",) if shutil.which(p) is None]
    missing += [d for d in (os.path.join(X11, "6x13.pcf.gz"), os.path.join(CONSOLE, "spleen-5x8.psfu.gz"))
                if not os.path.exists(d)]
    if missing:
        print(f"missing: {', '.join(missing)} (Debian packages pcf2bdf, xfonts-base, fonts-spleen)")
        sys.exit(1 if os.environ.get("CI") == "true" else SKIP)

    failures, converted = [], []
    with tempfile.TemporaryDirectory() as work:
        fonts = fonts_to_check(work)
        with concurrent.futures.ThreadPoolExecutor(2) as pool:
            results = list(pool.map(lambda f: import_font(importer, f[0], f[1], f[2]), fonts))
        # The cropped fonts go the same way, each with the script's cropped reading of it.
        for name in CROPPED:
            description, want, found = import_cropped(importer, work, name)
            fonts.append((name + ".pcf.gz --crop", None, want, True))
            results.append((description, found))
        source = ["#include <stdint.h>"]
        checked = []
        for i, ((label, _, font, fits), (description, found)) in enumerate(zip(fonts, results)):
            # The families are chosen by what this script's own decoding finds in them.
            if fits and font.misfits():
                found.append(f"{label}: glyphs {font.misfits()} do not fit, where the family fits")
            if label in ("8x13.pcf.gz", "spleen-8x16.psfu.gz") and not font.misfits():
                found.append(f"{label}: every glyph fits, where the font is 8 pixels wide")
            failures += found
            if found:
                continue
            path = os.path.join(work, f"font_{i:04d}.txt")
            with open(path, "w", encoding="latin-1") as f:
                f.write(description)
            table = subprocess.run([fonttab, path], capture_output=True, text=True, encoding="latin-1")
            if table.returncode != 0 or table.stderr:
                failures.append(f"{label}: fonttab fails: {table.stderr}")
                continue
            source.append(table.stdout)
            checked.append((label, f"font_{i:04d}", font))
        program = os.path.join(work, "tables.c")
        with open(program, "w", encoding="latin-1") as f:
            f.write("\n".join(source) + PROGRAM_END)
            f.write("".join(f"    PRINT({name})\n" for _, name, _ in checked) + "    return 0;\n}\n")
        exe = os.path.join(work, "tables")
        subprocess.run([cc, "-std=c99", "-pedantic", "-Wall", "-Wextra", "-Werror", program, "-o", exe],
                       check=True)
        got = iter(int(v) for v in subprocess.run([exe], check=True, capture_output=True).stdout.split())
        for label, _, font in checked:
            height = next(got)
            table = [[next(got) for _ in range(height)] for _ in range(128)]
            want = [font.rows(code) for code in range(128)]
            if height != font.height:
                failures.append(f"{label}: a table {height} rows high, the font has {font.height}")
            elif table != want:
                code = next(c for c in range(128) if table[c] != want[c])
                failures.append(f"{label}: code 0x{code:02x} has rows {table[code]}, the font {want[code]}")
            else:
                converted.append(label + (" (--clip)" if font.misfits() else ""))

    fitting = [c for c in converted if "--clip" not in c]
    print(f"{len(converted)} fonts imported and every pixel checked, {len(fitting)} without --clip:")
    print("  " + " ".join(converted))
    if len(fitting) < 12:
        failures.append(f"only {len(fitting)} fonts fit without --clip, want at least 12")
    print("\n".join(failures))
    sys.exit(1 if failures else 0)


main()

#!/usr/bin/env python3
"""Times fonttab-import on TrueType fonts built to keep FreeType busy, under a limit.

Usage: hostile_time.py FONTTAB_IMPORT

Two fonts, made here with python3-fonttools, each far below the 4 MiB that the import's
time bound covers:
  hinting  3,000 glyphs whose glyph programs each run to FreeType's cap of a million
           instructions (a function that calls one that calls one a hundred times each),
           an error that FreeType passes over
  points   65,000 composite glyphs of 30,000 points each, on a grid of 64 units, so that
           the search for the font's own pixel grid cannot stop early
Every command and option must finish within LIMIT seconds, either with its output or with
a message, never killed by a signal; each that FreeType's work budget stops must say so.
Without python3-fonttools the test is skipped, or fails under CI=true.
"""
import os
import struct
import subprocess
import sys
import tempfile
import time

SKIP = 77
LIMIT = 10.0
COMMANDS = [[], ["--size", "8"], ["--size", "16", "--clip"], ["--size", "12", "--crop", "--clip"],
            ["--size", "8", "--codes", "A-Z"], ["--sizes"], ["--sizes", "--crop"], ["--list"],
            ["--list", "--size", "8"]]


def square(x, y, side):
    """A simple glyph's data: one square contour with its corner at (x, y), no instructions."""
    flags = bytes([0x01] * 4)  # on curve, coordinates as words
    xs = struct.pack(">hhhh", x, 0, side, 0)
    ys = struct.pack(">hhhh", y, side, 0, -side)
    return struct.pack(">hhhhhHH", 1, x, y, x + side, y + side, 3, 0) + flags + xs + ys


def simple(contours, instructions=b""):
    """A simple glyph's data: each contour a square (x, y, side), then instructions."""
    ends, flags, xs, ys, points = [], b"", b"", b"", 0
    at = (0, 0)
    for x, y, side in contours:
        corners = [(x, y), (x, y + side), (x + side, y + side), (x + side, y)]
        for cx, cy in corners:
            xs += struct.pack(">h", cx - at[0])
            ys += struct.pack(">h", cy - at[1])
            at = (cx, cy)
        flags += bytes([0x01] * 4)
        points += 4
        ends.append(points - 1)
    xmax = max(x + s for x, _, s in contours)
    ymax = max(y + s for _, y, s in contours)
    head = struct.pack(">hhhhh", len(contours), 0, 0, xmax, ymax)
    return (head + b"".join(struct.pack(">H", e) for e in ends) +
            struct.pack(">H", len(instructions)) + instructions + flags + xs + ys)


def composite(component, count, step):
    """A composite glyph's data: count references to glyph component, step units apart."""
    data = struct.pack(">hhhhh", -1, 0, 0, 600, 700)
    for k in range(count):
        flags = 0x0001 | 0x0002 | (0x0020 if k + 1 < count else 0)  # words, x and y, more
        data += struct.pack(">HHhh", flags, component, (k % 3) * step, 0)
    return data


def build(path, glyphs, cmap, tables=None, maxp=None):
    from fontTools.fontBuilder import FontBuilder
    from fontTools.ttLib.tables._g_l_y_f import Glyph
    names = list(glyphs)
    fb = FontBuilder(1024, isTTF=True)
    fb.setupGlyphOrder(names)
    fb.setupCharacterMap(cmap)
    fb.setupGlyf({n: Glyph(data) for n, data in glyphs.items()}, calcGlyphBounds=False)
    fb.setupHorizontalMetrics({n: (600, 0) for n in names})
    fb.setupHorizontalHeader(ascent=768, descent=-256)
    fb.setupNameTable({"familyName": "Hostile", "styleName": "Regular"})
    fb.setupOS2()
    fb.setupPost()
    for tag, table in (tables or {}).items():
        fb.font[tag] = table
    fb.font.recalcBBoxes = False
    for field, value in (maxp or {}).items():
        setattr(fb.font["maxp"], field, value)
    fb.save(path)


def hinting_font(path):
    from fontTools.ttLib import newTable
    from fontTools.ttLib.tables import ttProgram
    # Function k calls function k - 1 a hundred times: function 3 makes a million calls.
    asm = "PUSHB[ ] 0\nFDEF[ ]\nENDF[ ]\n"
    for k in (1, 2, 3):
        asm += f"PUSHB[ ] {k}\nFDEF[ ]\n" + f"PUSHB[ ] {k - 1}\nCALL[ ]\n" * 100 + "ENDF[ ]\n"
    fpgm = newTable("fpgm")
    fpgm.program = ttProgram.Program()
    fpgm.program.fromAssembly(asm)
    call3 = bytes([0xB0, 3, 0x2B])  # PUSHB[0] 3, CALL
    glyph = simple([(64, 0, 512)], call3)
    glyphs = {".notdef": simple([(0, 0, 512)])}
    glyphs.update({f"g{i}": glyph for i in range(1, 3000)})
    cmap = {0x20 + i: f"g{i + 1}" for i in range(2999)}
    build(path, glyphs, cmap, {"fpgm": fpgm},
          {"maxFunctionDefs": 4, "maxStackElements": 16, "maxSizeOfInstructions": 400,
           "maxPoints": 4, "maxContours": 1})


def points_font(path):
    count, points, per = 65000, 30000, 300
    base = simple([(c * 128, 0, 64) for c in range(per // 4)])
    glyphs = {".notdef": simple([(0, 0, 512)]), "base": base,
              "many": composite(1, points // per, 64), "A": simple([(64, 0, 320)])}
    one = composite(2, 1, 0)
    glyphs.update({f"c{i}": one for i in range(count)})
    cmap = {c: "A" for c in range(0x20, 0x7F)}
    cmap.update({0x100 + i: f"c{i}" for i in range(count)})
    build(path, glyphs, cmap, maxp={"maxPoints": per, "maxContours": per // 4,
                                    "maxCompositePoints": points,
                                    "maxCompositeContours": points // 4,
                                    "maxComponentElements": points // per, "maxComponentDepth": 2})


def main():
    importer = sys.argv[1]
    try:
        import fontTools  # noqa: F401
    except ImportError:
        print("hostile-time: needs python3-fonttools (apt-get install python3-fonttools)")
        return 1 if os.environ.get("CI") == "true" else SKIP
    failures = []
    with tempfile.TemporaryDirectory() as work:
        fonts = {"hinting": os.path.join(work, "hinting.ttf"), "points": os.path.join(work, "points.ttf")}
        hinting_font(fonts["hinting"])
        points_font(fonts["points"])
        for name, path in fonts.items():
            assert os.path.getsize(path) < 4 << 20, f"the {name} font is over 4 MiB"
            for options in COMMANDS:
                what = f"{name}: fonttab-import {' '.join(options + [os.path.basename(path)])}"
                start = time.monotonic()
                try:
                    run = subprocess.run([importer, *options, path], capture_output=True,
                                         timeout=LIMIT)
                except subprocess.TimeoutExpired:
                    failures.append(f"{what}: still running after {LIMIT:.0f} s")
                    continue
                took = time.monotonic() - start
                stderr = run.stderr.decode("latin-1")
                print(f"{what}: status {run.returncode} in {took:.2f} s")
                if run.returncode not in (0, 1):
                    failures.append(f"{what}: status {run.returncode}\n{stderr}")
                elif run.returncode == 1 and not stderr:
                    failures.append(f"{what}: failed without a message")
                elif run.returncode == 1 and "stopped rendering" in stderr and \
                        f"{os.path.basename(path)}: stopped rendering at the glyph for" not in stderr:
                    failures.append(f"{what}: the budget's message names no glyph:\n{stderr}")
    for f in failures:
        print("FAIL:", f)
    runs = len(fonts) * len(COMMANDS)
    print(f"{runs - len(failures)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

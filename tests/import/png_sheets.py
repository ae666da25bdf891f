#!/usr/bin/env python3
"""fonttab-import's PNG glyph sheets against other writers and readers of PNG files.

Usage: png_sheets.py GROUP FONTTAB_IMPORT FONTTAB_SHEET FONTS_DIR [--no-cap]

GROUP is one of:
  round-trip    every description of FONTS_DIR and real fonts imported from Debian's packages,
                drawn by fonttab-sheet at scales 1, 3 and 8, without a line of text and with
                a short and a long one, come back byte for byte; so do their sheets after
                ImageMagick's convert saved them again without their text chunk (-strip) and
                as 8-bit palette images. A low font whose sheet lost its text chunk comes back
                down to its lowest ink, with a note.
  drawn         sheets that Pillow draws from real fonts' descriptions in the common layouts
                (16 x 8 cells from 0x00, 16 x 6 and 32 x 3 from 0x20, and rows of 10 from 0x20,
                whose last ends early), each with a margin and grid lines one pixel wide,
                dark on light, light on dark and on a transparent background, at scales 1
                and 4: each glyph pixel for pixel, with the notes on the codes that a
                description cannot hold; stray pixels read by majority, each cell named.
  colour-types  one sheet in every PNG colour type and bit depth, with a palette's or a
                colour's transparency, interlaced and not, written by png_encoder.py (whose
                pixels Pillow decodes here first), and the same sheet saved again by convert
                in its PNG types: each gives the same description.
  large         a 30000 by 30000 sheet, plain and interlaced, read in bounded memory (peak
                RSS at most 32 MiB; --no-cap, for a sanitized build, leaves that out).

Fonts, Pillow or convert missing skip the test (status 77), or fail it under CI=true. Run it
with a Python that has python3-pil (Debian's /usr/bin/python3).
"""
import concurrent.futures
import io
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import png_encoder  # noqa: E402

SKIP = 77
MISC = "/usr/share/fonts/X11/misc/"
CONSOLE = "/usr/share/consolefonts/"
TERMINUS = "/usr/share/fonts/opentype/terminus/"
PROGGY = "/usr/share/fonts/truetype/proggy/ProggyTiny.ttf"
# Real fonts and the options that import them: low and tall, narrow and clipped, bitmap and
# TrueType, from xfonts-base, xfonts-unifont, fonts-spleen, fonts-terminus-otb and fonts-proggy.
REAL_FONTS = [
    (MISC + "4x6.pcf.gz", []), (MISC + "5x7.pcf.gz", []), (MISC + "6x13.pcf.gz", []),
    (MISC + "7x14B.pcf.gz", []), (MISC + "10x20.pcf.gz", ["--clip"]),
    (MISC + "unifont.pcf.gz", ["--clip"]),
    (CONSOLE + "spleen-5x8.psfu.gz", []), (CONSOLE + "spleen-6x12.psfu.gz", []),
    (TERMINUS + "terminus-normal.otb", ["--size", "12", "--codes", "0x20-0x7e"]),
    (TERMINUS + "terminus-bold.otb", ["--size", "24", "--clip"]),
    (PROGGY, ["--size", "16"]),
]
SHORT_TEXT = "Hello, world"
LONG_TEXT = "The quick brown fox jumps over the lazy dog, 0123456789 \\x01\\x7f"


def describable(code):
    return 0 < code < 0x80 and code not in (0x0A, 0x0D)


def read_description(text):
    """The height and {code: [row strings]} of a description in the import's form or any
    other that fonttab accepts: rows of # and ., or 1 and 0."""
    lines = text.split(b"\n")
    if lines and lines[-1] == b"":
        lines.pop()
    height = int(lines[0].split()[0])
    glyphs, i = {}, 1
    while i < len(lines):
        code = lines[i][0]
        glyphs[code] = ["".join("#" if c in b"#1" else "." for c in row[:7]).ljust(7, ".")
                        for row in lines[i + 1 : i + 1 + height]]
        i += 1 + height
    return height, glyphs


def description(height, glyphs):
    """The description text of the import's form."""
    out = [f"{height}\n"]
    for code in sorted(c for c in glyphs if describable(c)):
        out.append(chr(code) + "\n" + "".join(row + "\n" for row in glyphs[code]))
    return "".join(out).encode("latin-1")


def run(args, **kw):
    return subprocess.run(args, capture_output=True, **kw)


def convert_program():
    for path in ("/usr/bin/convert", shutil.which("convert")):
        if path and os.path.exists(path):
            return path
    return None


def colour_type(png):
    """The colour type and bit depth of a PNG's header."""
    return png[25], png[24]


class Checks:
    def __init__(self):
        self.failures = []
        self.count = 0

    def expect(self, ok, what):
        self.count += 1
        if not ok:
            self.failures.append(what)


def import_png(importer, png, options=()):
    """The import's status, output and messages for the PNG bytes png."""
    with tempfile.NamedTemporaryFile(suffix=".png") as f:
        f.write(png)
        f.flush()
        r = run([importer, *options, f.name])
    return r.returncode, r.stdout, r.stderr.decode().replace(f.name, "SHEET")


# --- round-trip -------------------------------------------------------------------------

def real_descriptions(importer):
    """Each real font's description as the import writes it, by name."""
    out = {}
    for path, options in REAL_FONTS:
        r = run([importer, *options, path])
        if r.returncode != 0:
            raise SystemExit(f"{path}: the import fails: {r.stderr.decode()}")
        name = os.path.basename(path) + ("" if not options else " " + " ".join(options))
        out[name] = r.stdout
    return out


def round_trip_one(importer, sheet, convert, name, text, scale, words, work):
    """The checks of one description at one scale with one text: the sheet, then convert's."""
    results = []
    tag = f"{name}, scale {scale}" + (f", text of {len(words)}" if words else "")
    path = os.path.join(work, f"{abs(hash(tag))}.txt")
    with open(path, "wb") as f:
        f.write(text)
    args = [sheet, "--scale", str(scale)] + (["--text", words] if words else []) + [path]
    drawn = run(args)
    if drawn.returncode != 0:
        return [(False, f"{tag}: fonttab-sheet fails: {drawn.stderr!r}")]
    want = description(*read_description(text))
    versions = [("as drawn", drawn.stdout, None)]
    for how, extra in (("stripped", ["-strip"]), ("8-bit palette", ["-strip", "-type", "Palette"])):
        out = path + how.replace(" ", "-") + ".png"
        prefix = "PNG8:" if how == "8-bit palette" else ""
        r = run([convert, "png:-", *extra, prefix + out], input=drawn.stdout)
        if r.returncode != 0:
            results.append((False, f"{tag}: convert {how} fails: {r.stderr!r}"))
            continue
        with open(out, "rb") as f:
            versions.append((how, f.read(), 3 if how == "8-bit palette" else None))
    # A low font's cell is as high as the labels, 8 label pixels: without its text chunk or
    # a line of text, the sheet does not say the rows, which come out as many as reach the
    # lowest ink, here the font's own, and a note says so where a lower font would draw the
    # same sheet.
    height = read_description(text)[0]
    label = 8 * max(1, scale // 2)
    guessed = ""
    if height * scale < label and not words and height < label // scale:
        guessed = ("fonttab-import: SHEET: the sheet does not say how many rows its glyphs have "
                   "(fonttab-sheet's text chunk is gone), and its cells, as high as their labels, "
                   f"draw glyphs of 1 to {label // scale} rows alike: read as {height}, down to "
                   "the lowest ink\n")
    for how, png, kind in versions:
        note = "" if how == "as drawn" else guessed
        if how != "as drawn":
            results.append((b"tEXt" not in png, f"{tag}, {how}: the text chunk is still there"))
        if kind is not None:
            results.append((colour_type(png)[0] == kind,
                            f"{tag}, {how}: colour type {colour_type(png)}, not {kind}"))
        status, out, err = import_png(importer, png)
        results.append((status == 0 and out == want and err == note,
                        f"{tag}, {how}: status {status}, {len(out)} bytes, {err!r}"
                        + ("" if out == want else ", not the description")))
    return results


def check_low_font(importer, sheet, convert, checks, work):
    """A font of 3 rows, the bottom one blank, at scale 1: its cells are the labels' 8 rows
    high, and only the text chunk, or a line of text, says that it has 3."""
    text = b"3\nA\n###....\n#.#....\n.......\nB\n.#.....\n.......\n.......\n"
    path = os.path.join(work, "low.txt")
    with open(path, "wb") as f:
        f.write(text)
    for words in (None, "AB"):
        drawn = run([sheet, "--scale", "1"] + (["--text", words] if words else []) + [path]).stdout
        stripped = run([convert, "png:-", "-strip", "png:-"], input=drawn).stdout
        status, out, err = import_png(importer, drawn)
        checks.expect(status == 0 and out == text and err == "",
                      f"the low font with its text chunk: {status} {out!r} {err!r}")
        status, out, err = import_png(importer, stripped)
        if words:
            checks.expect(status == 0 and out == text and err == "",
                          f"the low font with a line of text, stripped: {status} {out!r} {err!r}")
        else:
            want = b"2\nA\n###....\n#.#....\nB\n.#.....\n.......\n"
            note = ("fonttab-import: SHEET: the sheet does not say how many rows its glyphs have "
                    "(fonttab-sheet's text chunk is gone), and its cells, as high as their "
                    "labels, draw glyphs of 1 to 8 rows alike: read as 2, down to the lowest ink\n")
            checks.expect(status == 0 and out == want and err == note,
                          f"the low font, stripped: {status} {out!r} {err!r}")


def check_round_trip(importer, sheet, fonts_dir, checks):
    convert = convert_program()
    texts = {f: open(os.path.join(fonts_dir, f), "rb").read()
             for f in sorted(os.listdir(fonts_dir)) if f.endswith(".txt")}
    texts.update(real_descriptions(importer))
    with tempfile.TemporaryDirectory() as work, concurrent.futures.ThreadPoolExecutor(6) as pool:
        jobs = [pool.submit(round_trip_one, importer, sheet, convert, name, text, scale, words, work)
                for name, text in texts.items() for scale in (1, 3, 8)
                for words in (None, SHORT_TEXT, LONG_TEXT)]
        for job in jobs:
            for ok, what in job.result():
                checks.expect(ok, what)
        check_low_font(importer, sheet, convert, checks, work)


# --- drawn ------------------------------------------------------------------------------

# (columns, rows, first code, cell width): the layouts of hobby projects' sheets.
LAYOUTS = [(16, 8, 0x00, 7), (16, 6, 0x20, 7), (32, 3, 0x20, 8), (10, 10, 0x20, 7)]
# Each style: Pillow's mode, paper, ink, grid lines, and the import's extra options.
STYLES = {
    "dark on light": ("L", 235, 25, 128, []),
    "light on dark": ("RGB", (16, 24, 64), (240, 230, 160), (90, 90, 90), ["--invert"]),
    "transparent": ("RGBA", (255, 255, 255, 0), (180, 20, 20, 255), (0, 0, 0, 255), []),
}
MARGIN = 4  # pixels of margin, the last of them the grid's frame


def draw_sheet(height, glyphs, layout, style, scale, stray=(), margin=MARGIN, gap=1):
    """A Pillow image of the sheet, and the import's options for it: a margin, its last
    pixel and each gap of one pixel a grid line. stray lists (code, x, y) of image pixels,
    within a cell, set to the other colour."""
    from PIL import Image
    columns, rows, first, cell_w = layout
    mode, paper, ink, grid, extra = STYLES[style]
    cw, ch = cell_w * scale, height * scale
    width = 2 * margin + columns * cw + (columns - 1) * gap
    full = 2 * margin + rows * ch + (rows - 1) * gap
    image = Image.new(mode, (width, full), paper)
    px = image.load()
    # The frame just inside the margin and the lines between the cells.
    if margin and gap == 1:
        for x in [margin - 1] + [margin + k * (cw + 1) - 1 for k in range(1, columns + 1)]:
            for y in range(margin - 1, full - margin + 1):
                px[x, y] = grid
        for y in [margin - 1] + [margin + k * (ch + 1) - 1 for k in range(1, rows + 1)]:
            for x in range(margin - 1, width - margin + 1):
                px[x, y] = grid
    origins = {}
    for i in range(columns * rows):
        code = first + i
        x0 = margin + i % columns * (cw + gap)
        y0 = margin + i // columns * (ch + gap)
        origins[code] = (x0, y0)
        for r, row in enumerate(glyphs.get(code, [])):
            for c, pixel in enumerate(row):
                if pixel == "#":
                    for dy in range(scale):
                        for dx in range(scale):
                            px[x0 + c * scale + dx, y0 + r * scale + dy] = ink
    for code, x, y in stray:
        x0, y0 = origins[code]
        px[x0 + x, y0 + y] = paper if px[x0 + x, y0 + y] == ink else ink
    options = ["--cell", f"{cell_w}x{height}", "--scale", str(scale), "--first", hex(first),
               "--origin", f"{margin},{margin}", "--gap", f"{gap},{gap}", *extra]
    return image, options


def expected(height, glyphs, layout):
    """The description of the sheet's cells: each code of a cell takes its glyph, or a blank
    one where the font has none; and the import's note on the codes that it leaves out."""
    columns, rows, first, _ = layout
    codes = [c for c in range(first, min(first + columns * rows, 0x80))]
    blank = ["......."] * height
    text = description(height, {c: glyphs.get(c, blank) for c in codes})
    left = [c for c in codes if not describable(c)]
    note = ""
    if left:
        names = [f"0x{c:02x}" for c in left]
        listed = names[0] if len(names) == 1 else ", ".join(names[:-1]) + " and " + names[-1]
        which = "glyph" if len(names) == 1 else "glyphs"
        note = (f"fonttab-import: SHEET: left out the {which} for {listed}, which a description "
                "cannot hold\n")
    return text, note


def png_bytes(image):
    out = io.BytesIO()
    image.save(out, "PNG")
    return out.getvalue()


def check_drawn(importer, checks):
    sources = {}
    for path, options in [(MISC + "6x13.pcf.gz", []), (CONSOLE + "spleen-5x8.psfu.gz", []),
                          (TERMINUS + "terminus-normal.otb", ["--size", "14", "--codes",
                                                               "0x20-0x7e"])]:
        sources[os.path.basename(path)] = read_description(run([importer, *options, path]).stdout)
    jobs = []
    with concurrent.futures.ThreadPoolExecutor(6) as pool:
        for name, (height, glyphs) in sources.items():
            for layout in LAYOUTS:
                for style in STYLES:
                    for scale in (1, 4):
                        image, options = draw_sheet(height, glyphs, layout, style, scale)
                        want = expected(height, glyphs, layout)
                        tag = f"{name}, {layout[0]} x {layout[1]} from {layout[2]:#04x}, {style}, scale {scale}"
                        jobs.append((tag, want, pool.submit(import_png, importer, png_bytes(image),
                                                            options)))
        for tag, (text, note), job in jobs:
            status, out, err = job.result()
            checks.expect(status == 0 and out == text and err == note,
                          f"{tag}: status {status}, {err!r}" + ("" if out == text else ", pixels differ"))
    # The manual's example: 16 by 6 cells of 8 by 8 from the space at 4 times, 512 by 192
    # pixels, read with its command; then framed by grid lines, 529 by 199, light on dark.
    height, glyphs = sources["spleen-5x8.psfu.gz"]
    layout = (16, 6, 0x20, 8)
    text, _ = expected(height, glyphs, layout)
    for style, margin, gap, args, size in (
            ("dark on light", 0, 0, ["--cell", "8x8", "--scale", "4"], (512, 192)),
            ("light on dark", 1, 1, ["--cell", "8x8", "--scale", "4", "--origin", "1,1", "--gap",
                                     "1,1", "--invert"], (529, 199))):
        image, _ = draw_sheet(height, glyphs, layout, style, 4, margin=margin, gap=gap)
        status, out, err = import_png(importer, png_bytes(image), args)
        checks.expect(image.size == size and status == 0 and out == text and err == "",
                      f"the manual's example, {style}: {image.size}, status {status}, {err!r}")
    # A cell wider than the description's, with ink in its eighth column: the glyph does not
    # fit, and --clip drops that column, as for any font; nothing is written without it.
    wide = dict(glyphs)
    wide[0x41] = [row + "#" for row in glyphs[0x41]]
    image, options = draw_sheet(height, wide, (16, 6, 0x20, 8), "dark on light", 1)
    png = png_bytes(image)
    status, out, err = import_png(importer, png, options)
    checks.expect(status == 1 and out == b"" and "glyph 0x41 'A' does not fit the 7 by 8 cell" in err
                  and "1 glyph does not fit; --clip drops" in err,
                  f"ink in the eighth column: status {status}, {err!r}")
    status, out, err = import_png(importer, png, options + ["--clip"])
    checks.expect(status == 0 and out == text and "glyph 0x41 'A' clipped to the 7 by 8 cell" in err,
                  f"ink in the eighth column, --clip: status {status}, {err!r}")
    # Stray pixels, fewer than half of their squares: each cell with one is named, and the
    # glyphs come out as drawn.
    height, glyphs = sources["6x13.pcf.gz"]
    layout = (16, 6, 0x20, 7)
    stray = [(0x41, 1, 1), (0x41, 9, 30), (0x67, 14, 2), (0x7E, 27, 51)]
    image, options = draw_sheet(height, glyphs, layout, "dark on light", 4, stray)
    status, out, err = import_png(importer, png_bytes(image), options)
    text, _ = expected(height, glyphs, layout)
    names = ["0x41 'A'", "0x67 'g'", "0x7e '~'"]
    note = "".join(f"fonttab-import: SHEET: cell {n} has squares of 4 x 4 pixels of more than one "
                   "colour: read by majority\n" for n in names)
    checks.expect(status == 0 and out == text and err == note,
                  f"stray pixels: status {status}, {err!r}" + ("" if out == text else ", pixels differ"))


# --- colour-types -----------------------------------------------------------------------

def colour_cases():
    """(name, colour type, depth, palette, transparency, ink samples, paper samples)."""
    G, C, P, GA, A = (png_encoder.GREY, png_encoder.RGB, png_encoder.PALETTE,
                      png_encoder.GREY_ALPHA, png_encoder.RGBA)
    # Colours that no pixel uses, each darker than the one before.
    spare = [(i, 255 - i, i // 2) for i in range(200)]
    return [
        ("grey 1", G, 1, None, None, (0,), (1,)),
        ("grey 2", G, 2, None, None, (1,), (2,)),
        ("grey 4", G, 4, None, None, (0,), (15,)),
        ("grey 8", G, 8, None, None, (40,), (200,)),
        # Ink lighter than mid-grey, nearer the paper's grey than black: the first pass,
        # which takes black and white for the darkest and lightest, must not be the last.
        ("grey 8, light ink", G, 8, None, None, (150,), (250,)),
        ("grey 16", G, 16, None, None, (1000,), (60000,)),
        ("grey 8, paper transparent", G, 8, None, (200,), (230,), (200,)),
        ("grey 16, paper transparent", G, 16, None, (51400,), (65535,), (51400,)),
        ("RGB 8", C, 8, None, None, (10, 40, 90), (250, 240, 200)),
        ("RGB 16", C, 16, None, None, (2560, 10240, 23040), (64000, 61440, 51200)),
        ("RGB 8, paper transparent", C, 8, None, (250, 240, 200), (250, 240, 201), (250, 240, 200)),
        ("palette 1", P, 1, [(255, 255, 255), (0, 0, 0)], None, (1,), (0,)),
        ("palette 2", P, 2, [(9, 9, 9), (240, 240, 240), (30, 60, 30)], None, (2,), (1,)),
        ("palette 4", P, 4, spare[:16], None, (12,), (3,)),
        ("palette 8", P, 8, spare, None, (190,), (5,)),
        ("palette 8, alpha", P, 8, spare, [0] * 100 + [255] * 100, (150,), (7,)),
        ("palette 4, some alpha", P, 4, spare[:16], [40, 255, 128], (2,), (0,)),
        ("grey and alpha 8", GA, 8, None, None, (0, 255), (255, 0)),
        ("grey and alpha 16", GA, 16, None, None, (65535, 40000), (0, 20000)),
        ("grey and alpha 8, ink half opaque", GA, 8, None, None, (90, 128), (90, 127)),
        ("RGBA 8", A, 8, None, None, (200, 0, 0, 255), (255, 255, 255, 0)),
        ("RGBA 16", A, 16, None, None, (0, 0, 65535, 65535), (0, 0, 0, 0)),
        ("RGBA 8, all opaque", A, 8, None, None, (0, 0, 0, 255), (255, 255, 255, 255)),
    ]


def check_colour_types(importer, fonts_dir, checks):
    from PIL import Image
    height, glyphs = read_description(open(os.path.join(fonts_dir, "basic-8.txt"), "rb").read())
    layout, scale = (16, 6, 0x20, 7), 2
    width, full = 16 * 7 * scale, 6 * height * scale

    def inked(x, y):
        code = 0x20 + y // (height * scale) * 16 + x // (7 * scale)
        rows = glyphs.get(code)
        return bool(rows) and rows[y % (height * scale) // scale][x % (7 * scale) // scale] == "#"

    ink_at = next((x, y) for y in range(full) for x in range(width) if inked(x, y))
    text, _ = expected(height, glyphs, layout)
    options = ["--cell", f"7x{height}", "--scale", str(scale)]
    sheets = {}
    for name, kind, depth, palette, trns, ink, paper in colour_cases():
        for interlace in (False, True):
            png = png_encoder.encode(width, full, lambda x, y: ink if inked(x, y) else paper,
                                     kind, depth, palette, trns, interlace)
            what = f"{name}" + (", interlaced" if interlace else "")
            # The encoder's own check: Pillow finds the two colours where they were drawn.
            image = Image.open(io.BytesIO(png))
            px = image.load()
            ink_px, paper_px = px[ink_at], px[0, 0]
            wrong = ink_px == paper_px or any(
                px[x, y] != (ink_px if inked(x, y) else paper_px)
                for y in range(full) for x in range(width))
            checks.expect(not wrong, f"{what}: Pillow does not decode the encoder's pixels")
            status, out, err = import_png(importer, png, options)
            checks.expect(status == 0 and out == text and err == "",
                          f"{what}: status {status}, {err!r}" + ("" if out == text else ", pixels differ"))
            sheets[what] = png
    # The same sheet as ImageMagick saves it in its PNG types, from the opaque RGB sheet or
    # the one on a transparent background: (source, arguments, colour type or None).
    convert = convert_program()
    for source, extra, kind in (("RGB 8", ["PNG8:"], 3), ("RGB 8", ["PNG24:"], 2),
                                ("RGB 8", ["PNG48:"], 2), ("RGBA 8", ["PNG32:"], 6),
                                ("RGBA 8", ["PNG64:"], 6), ("RGB 8", ["-type", "Grayscale", "PNG:"], 0),
                                ("RGBA 8", ["-type", "GrayscaleAlpha", "PNG:"], 4),
                                ("RGB 8", ["-type", "Bilevel", "PNG:"], None),
                                ("RGB 8", ["-interlace", "PNG", "PNG:"], None),
                                ("RGBA 8", ["-interlace", "PNG", "PNG:"], None)):
        r = run([convert, "png:-", *extra[:-1], extra[-1] + "-"], input=sheets[source])
        what = f"convert {' '.join(extra)} of {source}"
        if r.returncode != 0:
            checks.expect(False, f"{what}: {r.stderr!r}")
            continue
        if kind is not None:
            checks.expect(colour_type(r.stdout)[0] == kind,
                          f"{what}: colour type {colour_type(r.stdout)}, not {kind}")
        if "-interlace" in extra:
            checks.expect(r.stdout[28] == 1, f"{what}: not interlaced")
        status, out, err = import_png(importer, r.stdout, options)
        checks.expect(status == 0 and out == text and err == "",
                      f"{what}: status {status}, {err!r}" + ("" if out == text else ", pixels differ"))


# --- large ------------------------------------------------------------------------------

def large_png(interlace):
    """A 30000 by 30000 grey sheet of 10 by 10 cells of 8 by 8 font pixels at scale 375,
    white but for the font pixels 2 to 4 of rows 1 to 6 of the second cell, '!'."""
    side, scale = 30000, 375
    def row(y):
        if scale <= y < 7 * scale:
            return b"\xff" * (3000 + 2 * scale) + b"\0" * (3 * scale) + b"\xff" * (side - 3000 - 5 * scale)
        return b"\xff" * side
    z = zlib.compressobj(1)
    chunks = []
    for x0, y0, dx, dy in (png_encoder.PASSES if interlace else [(0, 0, 1, 1)]):
        memo = {}
        for y in range(y0, side, dy):
            key = scale <= y < 7 * scale
            if key not in memo:
                memo[key] = b"\0" + row(y)[x0::dx]
            chunks.append(z.compress(memo[key]))
    chunks.append(z.flush())
    head = struct.pack(">IIBBBBB", side, side, 8, 0, 0, 0, 1 if interlace else 0)
    return (png_encoder.SIGNATURE + png_encoder.chunk(b"IHDR", head) +
            png_encoder.chunk(b"IDAT", b"".join(chunks)) + png_encoder.chunk(b"IEND", b""))


def check_large(importer, cap, checks):
    bang = ["......."] + ["..###.."] * 6 + ["......."]
    glyphs = {0x21: bang}
    text, _ = expected(8, glyphs, (10, 10, 0x20, 8))
    with tempfile.TemporaryDirectory() as work:
        for interlace in (False, True):
            path = os.path.join(work, "large.png")
            with open(path, "wb") as f:
                f.write(large_png(interlace))
            # /usr/bin/time reports the peak of the import alone, as a process forked from
            # this one would count the pages that it shares with it.
            started = time.monotonic()
            r = run(["/usr/bin/time", "-f", "%M", importer, "--cell", "8x8", "--scale", "375",
                     path])
            seconds = time.monotonic() - started
            lines = r.stderr.decode().splitlines()
            peak = int(lines[-1]) if lines and lines[-1].isdigit() else -1
            err = "\n".join(lines[:-1])
            what = "interlaced" if interlace else "plain"
            checks.expect(r.returncode == 0 and r.stdout == text and err == "",
                          f"{what}: status {r.returncode}, {err!r}" +
                          ("" if r.stdout == text else ", pixels differ"))
            print(f"30000 x 30000, {what}: {seconds:.2f} s, {os.path.getsize(path)} bytes, "
                  f"peak RSS {peak} KiB")
            if cap:
                checks.expect(0 < peak <= 32 * 1024, f"{what}: peak RSS {peak} KiB, more than 32 MiB")


def main():
    args = [a for a in sys.argv[1:] if a != "--no-cap"]
    group, importer, sheet, fonts_dir = args
    missing = []
    try:
        import PIL  # noqa: F401
    except ImportError:
        missing.append(f"Pillow for {sys.executable} (Debian: python3-pil)")
    if group in ("round-trip", "colour-types") and convert_program() is None:
        missing.append("ImageMagick's convert (Debian: imagemagick)")
    if group in ("round-trip", "drawn"):
        missing += [p for p, _ in REAL_FONTS if not os.path.exists(p)]
    if missing:
        print("missing: " + ", ".join(missing))
        sys.exit(1 if os.environ.get("CI") == "true" else SKIP)
    checks = Checks()
    if group == "round-trip":
        check_round_trip(importer, sheet, fonts_dir, checks)
    elif group == "drawn":
        check_drawn(importer, checks)
    elif group == "colour-types":
        check_colour_types(importer, fonts_dir, checks)
    elif group == "large":
        check_large(importer, "--no-cap" not in sys.argv, checks)
    else:
        sys.exit(f"unknown group {group}")
    for f in checks.failures[:40]:
        print(f)
    print(f"{checks.count} checks, {len(checks.failures)} failed")
    sys.exit(1 if checks.failures else 0)


main()

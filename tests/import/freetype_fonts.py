#!/usr/bin/env python3
"""Imports installed fonts that FreeType reads and checks every pixel against another decoding.

Usage: freetype_fonts.py FONTTAB_IMPORT GROUP

GROUP is a format or a rule, each a table of fonts:
  otb            Terminus, OpenType bitmap strikes, at several sizes
  truetype-pixel ProggyTiny, a TrueType pixel font, at its pixel size
  outline        DejaVu Sans Mono at a few sizes
  pcf            X11 PCF fonts under the Unicode charmap that FreeType makes of them
  first-charmap  X11 PCF fonts of other encodings, whose first charmap is taken
  sizes          --size: a bitmap font of one strike, of several, an outline font
  choices        --codes with --map on Terminus, --crop on DejaVu Sans Mono, and --sizes on
                 Terminus, DejaVu Sans Mono and ProggyTiny, whose own size the test finds
                 from its outline points

The sfnt fonts are decoded by python3-freetype: the strike or size, the cell from the size's
ascender and descender, each code's glyph from the Unicode charmap (else the first), each
glyph rendered one bit a pixel. The PCF fonts are decoded by Pillow's PCF reader: the cell
from the font ascent and descent of the accelerator table, each code's glyph from the
font's own encoding table (which Pillow reads right only when it starts at code 0, as in
the fonts here). A font whose glyphs all fit must import without --clip; one with glyphs whose ink leaves
the cell must fail without --clip, naming exactly those glyphs, and import with --clip,
naming them as clipped. The description must be the decoding's, byte for byte.

Run it with a Python that has python3-freetype and python3-pil (Debian's /usr/bin/python3);
without them or the fonts (fonts-terminus-otb, fonts-proggy, fonts-dejavu-core,
xfonts-base, xfonts-75dpi) the test is skipped, or fails under CI=true.
"""
import gzip
import io
import math
import os
import re
import subprocess
import sys

SKIP = 77
TERMINUS = "/usr/share/fonts/opentype/terminus/"
PROGGY = "/usr/share/fonts/truetype/proggy/ProggyTiny.ttf"
DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"
MISC = "/usr/share/fonts/X11/misc/"
DPI75 = "/usr/share/fonts/X11/75dpi/"

# (font, --size or None); the decoder follows from the group.
GROUPS = {
    "otb": [(TERMINUS + "terminus-normal.otb", 12), (TERMINUS + "terminus-normal.otb", 16),
            (TERMINUS + "terminus-bold.otb", 14), (TERMINUS + "terminus-oblique.otb", 24)],
    "truetype-pixel": [(PROGGY, 16)],
    "outline": [(DEJAVU, 8), (DEJAVU, 11), (DEJAVU, 16)],
    "pcf": [(MISC + "6x13.pcf.gz", None), (MISC + "8x13B.pcf.gz", None),
            (DPI75 + "helvR12-ISO8859-1.pcf.gz", None), (DPI75 + "courR10.pcf.gz", 10)],
    "first-charmap": [(MISC + "7x13-ISO8859-10.pcf.gz", None), (MISC + "9x15-KOI8-R.pcf.gz", None),
                      (MISC + "cursor.pcf.gz", None)],
}


def describable(code):
    return 0 < code < 0x80 and code not in (0x0A, 0x0D)


class Font:
    """A decoded font: the cell's height and, for each code, the set pixels as (column, row),
    row 0 the top of the ascent."""

    def __init__(self, height):
        self.height, self.glyphs = height, {}

    def inside(self, x, y):
        return 0 <= x < 7 and 0 <= y < self.height

    def misfits(self):
        return sorted(c for c, ink in self.glyphs.items()
                      if describable(c) and any(not self.inside(x, y) for x, y in ink))

    def description(self, height_line=None):
        text = (height_line or str(self.height)) + "\n"
        for code in sorted(c for c in self.glyphs if describable(c)):
            rows = [["."] * 7 for _ in range(self.height)]
            for x, y in self.glyphs[code]:
                if self.inside(x, y):
                    rows[y][x] = "#"
            text += chr(code) + "\n" + "".join("".join(r) + "\n" for r in rows)
        return text


def plain(text):
    """text as a height line gives it: each run of blanks, controls (C0, DEL, C1) and bytes of
    no UTF-8 character one space, none at either end."""
    if isinstance(text, bytes):
        text = text.decode("utf-8", "surrogateescape")
    return re.sub(r"[\x00-\x20\x7f-\x9f\udc80-\udcff]+", " ", text).strip(" ")


def name_records(path):
    """The font's name records 0, 13 and 14 as python3-freetype gives them: of each, the
    Windows Unicode record in US English, else another Windows Unicode one, else the Unicode
    platform's, else the Macintosh Roman one's ASCII."""
    import freetype
    face = freetype.Face(path)
    best = {}
    for i in range(face.sfnt_name_count):
        n = face.get_sfnt_name(i)
        if n.platform_id == 3 and n.encoding_id in (1, 10):
            rank = 0 if n.language_id == 0x409 else 1
        elif n.platform_id == 0:
            rank = 2
        elif n.platform_id == 1 and n.encoding_id == 0:
            rank = 3
        else:
            continue
        if n.name_id in (0, 13, 14) and (n.name_id not in best or rank < best[n.name_id][0]):
            if rank == 3:
                text = bytes(b for b in n.string if b < 0x80).decode()
            else:
                text = re.sub("[\ud800-\udfff]", "", n.string.decode("utf-16-be", "surrogatepass"))
            best[n.name_id] = (rank, text)
    return [best[i][1] for i in (0, 13, 14) if i in best]


def pcf_properties(path):
    """The PCF font's properties as Pillow's PCF reader decodes them."""
    from PIL import PcfFontFile
    with open(path, "rb") as f:
        return PcfFontFile.PcfFontFile(io.BytesIO(gzip.decompress(f.read())))._load_properties()


def height_line(path, size, height):
    """The height line of the font's description at size (None: its only one): the height,
    the file name, the size and the font's notices, each once, cut with "..." at a character so
    that the line takes at most 126 bytes before its line feed."""
    if path.endswith(".pcf.gz"):
        props = pcf_properties(path)
        size = props.get(b"PIXEL_SIZE")
        notices = [props[k] for k in (b"COPYRIGHT", b"NOTICE") if k in props]
    else:
        notices = name_records(path)
    parts = [f"from {os.path.basename(path)}" + (f" at {size} px" if size else "")]
    for notice in notices:
        if plain(notice) and plain(notice) not in parts:
            parts.append(plain(notice))
    line = f"{height} " + "; ".join(parts)
    if len(line.encode()) > 126:
        cut = line.encode()[:123]
        line = cut.decode("utf-8", "ignore") + "..."
    return line


def strike_sizes(face):
    return [round(s.y_ppem / 64) for s in face.available_sizes]


def freetype_font(path, size, mapped=None):
    """The font as python3-freetype renders it at size pixels per em; mapped gives codes the
    glyphs of code points instead."""
    import freetype
    face = freetype.Face(path)
    if face.is_scalable:
        face.set_pixel_sizes(0, size)
    else:
        face.select_size(strike_sizes(face).index(size))
    ascent = math.ceil(face.size.ascender / 64)
    font = Font(ascent - math.floor(face.size.descender / 64))
    try:
        face.select_charmap(freetype.FT_ENCODING_UNICODE)
    except freetype.FT_Exception:
        face.set_charmap(face.charmaps[0])
    for code in range(0x80):
        index = face.get_char_index((mapped or {}).get(code, code))
        if index == 0:
            continue
        face.load_glyph(index, freetype.FT_LOAD_RENDER | freetype.FT_LOAD_TARGET_MONO)
        slot, bitmap = face.glyph, face.glyph.bitmap
        font.glyphs[code] = {
            (slot.bitmap_left + x, ascent - slot.bitmap_top + y)
            for y in range(bitmap.rows) for x in range(bitmap.width)
            if bitmap.buffer[y * bitmap.pitch + x // 8] >> (7 - x % 8) & 1
        }
    return font


def pillow_font(path):
    """The PCF font as Pillow's PCF reader decodes it."""
    from PIL import PcfFontFile
    with open(path, "rb") as f:
        pcf = PcfFontFile.PcfFontFile(io.BytesIO(gzip.decompress(f.read())))
    # Pillow indexes the encoding table by the code itself, which is right only for a table
    # whose first column and row are 0.
    fp, _, i16, _ = pcf._getformat(PcfFontFile.PCF_BDF_ENCODINGS)
    first_column, _, first_row, _ = (i16(fp.read(2)) for _ in range(4))
    assert first_column == first_row == 0, f"{path}: Pillow cannot place its codes"
    # X11 fonts keep FONT_ASCENT and FONT_DESCENT in the accelerator table, which Pillow
    # passes over: after its format word and eight bytes of flags, the two 32-bit values.
    table = next(t for t in (PcfFontFile.PCF_BDF_ACCELERATORS, PcfFontFile.PCF_ACCELERATORS)
                 if t in pcf.toc)
    fp, _, _, i32 = pcf._getformat(table)
    fp.read(8)
    ascent = i32(fp.read(4))
    font = Font(ascent + i32(fp.read(4)))
    for code in range(0x80):
        if not pcf.glyph[code]:
            continue
        _, (left, top, _, _), _, image = pcf.glyph[code]  # top: the box's top, down from the baseline
        font.glyphs[code] = {(left + x, ascent + top + y)
                             for y in range(image.size[1]) for x in range(image.size[0])
                             if image.getpixel((x, y))}
    return font


def named(stderr, verb):
    return [int(c, 16) for c in re.findall(r": glyph 0x([0-9a-f]{2}) .{1,3} " + verb + " ", stderr)]


def check_pixels(importer, path, size, font):
    """What differs between the import of the font and its decoding."""
    label = os.path.basename(path) + (f" at {size}" if size else "")
    options = ["--size", str(size)] if size else []
    plain = subprocess.run([importer, *options, path], capture_output=True, text=True,
                           encoding="latin-1")
    clipped = subprocess.run([importer, "--clip", *options, path], capture_output=True, text=True,
                             encoding="latin-1")
    misfits, want, failures = font.misfits(), font.description(height_line(path, size, font.height)), []
    if not misfits and (plain.returncode != 0 or plain.stdout != want):
        failures.append(f"{label}: status {plain.returncode}, {plain.stderr!r}, or the pixels differ")
    if misfits and (plain.returncode != 1 or plain.stdout or named(plain.stderr, "does not fit") != misfits):
        failures.append(f"{label}: without --clip status {plain.returncode}, "
                        f"named {named(plain.stderr, 'does not fit')}, want 1 and {misfits}")
    if clipped.returncode != 0 or clipped.stdout != want or named(clipped.stderr, "clipped to") != misfits:
        failures.append(f"{label}: with --clip status {clipped.returncode}, "
                        f"named {named(clipped.stderr, 'clipped to')}, want 0 and {misfits}, "
                        f"pixels {'the same' if clipped.stdout == want else 'different'}")
    if not failures:
        print(f"{label}: {font.height} rows, {len(font.glyphs)} glyphs, misfits {misfits or 'none'}")
    return failures


def check_sizes(importer):
    """The --size rules, with the strikes as python3-freetype lists them."""
    import freetype
    terminus = TERMINUS + "terminus-normal.otb"
    sizes = [str(s) for s in strike_sizes(freetype.Face(terminus))]
    listed = ", ".join(sizes[:-1]) + " and " + sizes[-1]
    one = str(strike_sizes(freetype.Face(MISC + "6x13.pcf.gz"))[0])
    cases = [  # (what, arguments, status, the message, or the description of which run)
        ("several strikes, none chosen", [terminus], 1,
         f"a bitmap font of several sizes: --size picks one of {listed} pixels"),
        ("a strike it lacks", ["--size", "13", terminus], 1,
         f"no strike of 13 pixels: the font has {listed}"),
        ("one strike, none chosen", [MISC + "6x13.pcf.gz"], 0, ["--size", one, MISC + "6x13.pcf.gz"]),
        ("one strike, another size", ["--size", "12", MISC + "6x13.pcf.gz"], 1,
         f"no strike of 12 pixels: the font has {one}"),
        ("a strike chosen", ["--clip", "--size", sizes[1], terminus], 0, None),
    ]
    failures = []
    for what, args, status, want in cases:
        run = subprocess.run([importer, *args], capture_output=True, text=True, encoding="latin-1")
        if run.returncode != status:
            failures.append(f"{what}: status {run.returncode}, want {status}: {run.stderr!r}")
        elif isinstance(want, str) and (run.stdout or run.stderr != f"fonttab-import: {args[-1]}: {want}\n"):
            failures.append(f"{what}: {run.stderr!r}, want {want!r} and nothing written")
        elif isinstance(want, list):
            same = subprocess.run([importer, *want], capture_output=True, text=True, encoding="latin-1")
            if run.stdout != same.stdout or not run.stdout:
                failures.append(f"{what}: not the description of {' '.join(want)}")
        elif want is None and run.stdout.split("\n")[0] != height_line(
                terminus, int(sizes[1]), freetype_font(terminus, int(sizes[1])).height):
            failures.append(f"{what}: the height line is {run.stdout.split(chr(10))[0]!r}")
    if not failures:
        print(f"{len(cases)} cases of --size")
    return failures


def own_size(path):
    """The smallest pixels per em at which every outline point of the font lies on a whole
    pixel, or None beyond 255."""
    import freetype
    face = freetype.Face(path)
    divisor = face.units_per_EM
    for index in range(face.num_glyphs):
        face.load_glyph(index, freetype.FT_LOAD_NO_SCALE | freetype.FT_LOAD_NO_HINTING
                        | freetype.FT_LOAD_NO_BITMAP)
        for x, y in face.glyph.outline.points:
            divisor = math.gcd(divisor, math.gcd(abs(x), abs(y)))
    size = face.units_per_EM // divisor
    return size if size <= 255 else None


def cropped(font):
    """The font with the rows at its top and bottom that no describable glyph has ink in
    dropped, and how many went at each end."""
    inked = sorted({y for c, ink in font.glyphs.items() if describable(c)
                    for x, y in ink if font.inside(x, y)})
    top, bottom = inked[0], font.height - 1 - inked[-1]
    out = Font(font.height - top - bottom)
    out.glyphs = {c: {(x, y - top) for x, y in ink} for c, ink in font.glyphs.items()}
    return out, top, bottom


def want_sizes(path, sizes, own=None):
    """What --sizes shows for the font at each of sizes, from python3-freetype's rendering."""
    fits = {}
    for size in sizes:
        font = freetype_font(path, size)
        taken = sum(1 for c in font.glyphs if describable(c))
        fits[size] = (font.height, taken - len(font.misfits()), taken)
    largest = max((s for s, (_, fit, taken) in fits.items() if fit == taken), default=None)
    text = "size  rows  glyphs that fit\n"
    for size, (rows, fit, taken) in fits.items():
        marks = (["the largest size at which all fit"] if size == largest else []) + \
                (["its own size, where the outlines lie on whole pixels"] if size == own else [])
        text += f"{size:>4}{rows:>6}  {fit:>3} of {taken}" + ("  " + "; ".join(marks) if marks else "") + "\n"
    return text, largest


def check_choices(importer):
    """--codes, --crop and --sizes against python3-freetype's rendering of the same fonts."""
    import freetype
    failures = []

    def run(*args):
        return subprocess.run([importer, *args], capture_output=True, text=True, encoding="latin-1")

    # Terminus at 14 px: its controls 0x03 to 0x18 overflow the cell, and --codes leaves them
    # out, while the degree sign and the arrow that the map places are taken.
    terminus = TERMINUS + "terminus-normal.otb"
    mapped = {0x01: 0xB0, 0x02: 0x2192}
    font = freetype_font(terminus, 14, mapped)
    font.glyphs = {c: ink for c, ink in font.glyphs.items() if 0x20 <= c <= 0x7E or c in mapped}
    pairs = "0x01=U+00B0,0x02=U+2192"
    whole, chosen = run("--size", "14", "--map", pairs, terminus), \
        run("--size", "14", "--codes", "0x20-0x7e", "--map", pairs, terminus)
    if font.misfits() or len(font.glyphs) != 97:
        failures.append(f"Terminus at 14: the decoding takes {len(font.glyphs)} glyphs, "
                        f"misfits {font.misfits()}: not the font this test knows")
    want = font.description(height_line(terminus, 14, font.height))
    if whole.returncode != 1 or chosen.returncode != 0 or chosen.stderr or chosen.stdout != want:
        failures.append(f"Terminus at 14: without --codes status {whole.returncode}, with it "
                        f"{chosen.returncode} {chosen.stderr!r}, pixels "
                        f"{'the same' if chosen.stdout == want else 'different'}")

    # DejaVu Sans Mono cropped, where all fit and where --clip drops pixels first.
    for size, options in ((10, []), (16, ["--clip"])):
        font, top, bottom = cropped(freetype_font(DEJAVU, size))
        got = run("--crop", "--size", str(size), *options, DEJAVU)
        note = (f"dropped {top} row{'s' if top != 1 else ''} at the top and {bottom} at the "
                f"bottom: height {font.height + top + bottom} -> {font.height}")
        want = font.description(height_line(DEJAVU, size, font.height))
        if got.returncode != 0 or got.stdout != want or \
                not got.stderr.endswith(f": {note}\n") or not top + bottom:
            failures.append(f"DejaVu Sans Mono at {size} with --crop: status {got.returncode}, "
                            f"{got.stderr[-200:]!r}, want {note!r}, pixels "
                            f"{'the same' if got.stdout == want else 'different'}")

    # --sizes: the strikes of a bitmap font, 4 to 48 px of an outline font, and the own size
    # of a pixel font, which an import without --size names too.
    proggy = own_size(PROGGY)
    if proggy != 16:
        failures.append(f"ProggyTiny's outline points lie on whole pixels at {proggy}, not 16")
    outline = list(range(4, 49))
    for path, sizes, own in ((terminus, strike_sizes(freetype.Face(terminus)), None),
                             (DEJAVU, outline, None), (PROGGY, outline, proggy)):
        want, largest = want_sizes(path, sizes, own)
        got = run("--sizes", path)
        if got.returncode != 0 or got.stdout != want:
            failures.append(f"--sizes {path}: status {got.returncode} {got.stderr!r}\n"
                            f"{got.stdout}want\n{want}")
        if path == terminus:
            continue
        needed = run(path)
        named = (f"its outlines lie on whole pixels at --size {own}, its own size" if own else
                 f"--size {largest} is the largest at which every glyph fits the cell")
        if needed.returncode != 1 or needed.stdout or not needed.stderr.endswith(
                f": an outline font needs --size PX, its size in pixels per em: {named}\n"):
            failures.append(f"{path} without --size: {needed.stderr!r}, want {named!r}")
    # A map's missing code point, which no size mends, is said in place of a size.
    got = run("--map", "0x01=U+1F321", DEJAVU)
    if got.returncode != 1 or got.stdout or got.stderr.splitlines() != [
            f"fonttab-import: {DEJAVU}: an outline font needs --size PX, its size in pixels per em",
            f"fonttab-import: {DEJAVU}: the font has no glyph for U+1F321, which the map places at 0x01"]:
        failures.append(f"DejaVu Sans Mono with a missing code point: {got.stderr!r}")

    # Off its own size and its multiples, a pixel font's import notes where it is drawn.
    note = (f"its outlines lie on whole pixels at --size {proggy}, its own size, and at its "
            f"multiples; at 12 its pixels may come out distorted")
    for size, noted in ((12, True), (16, False), (32, False)):
        got = run("--clip", "--size", str(size), PROGGY)
        if got.returncode != 0 or (f": {note}\n" in got.stderr) != noted or \
                (not noted and "whole pixels" in got.stderr):
            failures.append(f"ProggyTiny at {size}: the note is {'missing' if noted else 'given'}: "
                            f"{got.stderr[-300:]!r}")
    if not failures:
        print("--codes on Terminus, --crop on DejaVu Sans Mono, --sizes on three fonts")
    return failures


def main():
    importer, group = sys.argv[1:3]
    fonts = GROUPS.get(group, [])
    paths = [p for p, _ in fonts] or [TERMINUS + "terminus-normal.otb", DEJAVU, MISC + "6x13.pcf.gz",
                                      PROGGY]
    missing = [p for p in paths if not os.path.exists(p)]
    for module in ("freetype", "PIL"):
        try:
            __import__(module)
        except ImportError:
            missing.append(f"the Python module {module}")
    if missing:
        print(f"missing: {', '.join(missing)}")
        sys.exit(1 if os.environ.get("CI") == "true" else SKIP)
    if group == "sizes":
        failures = check_sizes(importer)
    elif group == "choices":
        failures = check_choices(importer)
    else:
        failures = []
        for path, size in fonts:
            font = pillow_font(path) if path.endswith(".pcf.gz") else freetype_font(path, size)
            failures += check_pixels(importer, path, size, font)
    print("\n".join(failures))
    sys.exit(1 if failures else 0)


main()

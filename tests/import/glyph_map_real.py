#!/usr/bin/env python3
"""Lists and maps installed fonts that nobody here drew, and checks what fonttab-import
says and writes against this script's own reading of them.

Usage: glyph_map_real.py FONTTAB_IMPORT

The fonts: 6x13 in ISO 10646, in ISO 8859-2 and in KOI8-R, each read as installed (PCF,
through FreeType) and as BDF through pcf2bdf; Spleen 6x12 as the .psfu.gz that the console
uses, whose Unicode table gives its code points; DejaVu Sans Mono at 8 pixels per em,
whose Unicode charmap gives them. For each font:
- --list must give exactly the code points that this script finds, with the character, the
  table codes that take the glyph and whether it fits as this script sees them. A BDF
  glyph's code point is its ENCODING, decoded by Python's own codec of the font's
  CHARSET_REGISTRY-CHARSET_ENCODING (not by iconv, which the import uses).
  The outline font's characters and glyphs are read by python3-freetype, and its pixels
  rendered by it as the manual page places them.
- --map must place at each chosen code exactly the pixels of the glyph of the chosen code
  point as this script reads them, and --map 0x41=U+0042 the block that the plain import
  gives 0x42; a code point that the font lacks must fail with status 1 and be named.

The fonts come from the Debian packages xfonts-base, fonts-spleen and fonts-dejavu-core,
pcf2bdf from pcf2bdf and the freetype module from python3-freetype, for the Python that
runs this script; without them the test is skipped, or fails under CI=true.
"""
import gzip
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unicodedata

X11 = "/usr/share/fonts/X11/misc"
CONSOLE = "/usr/share/consolefonts"
SKIP = 77


class Font:
    """A font as this script reads it: its height; each glyph's set pixels, as (column, row)
    of the description's cell; the first glyph of each code point; each table code's glyph."""

    def __init__(self):
        self.height = 0
        self.pixels = []
        self.glyph_of_code_point = {}
        self.glyph_of_code = {}

    def fits(self, glyph):
        return all(0 <= x < 7 and 0 <= y < self.height for x, y in self.pixels[glyph])

    def rows(self, glyph):
        """The rows of the glyph's description block, what fits of it."""
        rows = [["."] * 7 for _ in range(self.height)]
        for x, y in self.pixels[glyph]:
            if 0 <= x < 7 and 0 <= y < self.height:
                rows[y][x] = "#"
        return ["".join(r) for r in rows]


def read_bdf(text):
    font, props, code, lines = Font(), {}, None, iter(text.splitlines())
    codec = None
    for line in lines:
        words = line.split()
        if not words:
            continue
        if words[0] in ("FONT_ASCENT", "FONT_DESCENT"):
            props[words[0]] = int(words[1])
        elif words[0] in ("CHARSET_REGISTRY", "CHARSET_ENCODING"):
            props[words[0]] = words[1].strip('"')
        elif words[0] == "CHARS":
            ascent = props["FONT_ASCENT"]
            font.height = ascent + props["FONT_DESCENT"]
            name = props["CHARSET_REGISTRY"] + "-" + props["CHARSET_ENCODING"]
            codec = None if name.startswith("ISO10646") else name.lower().replace("-", "_")
        elif words[0] == "ENCODING":
            code = int(words[1]) if words[1] != "-1" else None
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
            if code is None:
                continue
            point = code
            if codec is not None:
                try:
                    point = ord(bytes([code]).decode(codec)) if code < 256 else None
                except UnicodeDecodeError:
                    point = None
            takes_code = code < 0x80 and code not in font.glyph_of_code
            new_point = point is not None and point not in font.glyph_of_code_point
            if takes_code or new_point:
                font.pixels.append(pixels)
            if takes_code:
                font.glyph_of_code[code] = len(font.pixels) - 1
            if new_point:
                font.glyph_of_code_point[point] = len(font.pixels) - 1
    return font


def read_psf2_with_table(data):
    data = gzip.decompress(data)
    assert data[:4] == b"\x72\xb5\x4a\x86", "not a PSF 2 font"
    _, start, flags, count, size, height, width = struct.unpack("<7I", data[4:32])
    assert flags & 1, "no Unicode table"
    font, stride = Font(), (width + 7) // 8
    font.height = height
    for g in range(count):
        bitmap = data[start + g * size : start + (g + 1) * size]
        font.pixels.append({(x, y) for y in range(height) for x in range(width)
                            if bitmap[y * stride + x // 8] >> (7 - x % 8) & 1})
    entries = data[start + count * size :].split(b"\xff")
    for g in range(count):
        for point in entries[g].split(b"\xfe")[0].decode("utf-8"):
            font.glyph_of_code_point.setdefault(ord(point), g)
    font.glyph_of_code = {p: g for p, g in font.glyph_of_code_point.items() if p < 0x80}
    return font


def read_outline(path, size):
    """An outline font through python3-freetype at size pixels per em, rendered one bit a
    pixel, each pixel at column left + x and row ascent - top + y of the cell."""
    import freetype

    face = freetype.Face(path)
    face.set_pixel_sizes(0, size)
    face.select_charmap(freetype.FT_ENCODING_UNICODE)
    ascent = -((-face.size.ascender) // 64)
    font = Font()
    font.height = ascent + (-face.size.descender + 63) // 64
    index_of = {}

    def glyph(index):
        if index not in index_of:
            face.load_glyph(index, freetype.FT_LOAD_RENDER | freetype.FT_LOAD_TARGET_MONO)
            slot, bitmap = face.glyph, face.glyph.bitmap
            pitch, buffer = abs(bitmap.pitch), bitmap.buffer
            font.pixels.append({(slot.bitmap_left + x, ascent - slot.bitmap_top + y)
                                for y in range(bitmap.rows) for x in range(bitmap.width)
                                if buffer[y * pitch + x // 8] >> (7 - x % 8) & 1})
            index_of[index] = len(font.pixels) - 1
        return index_of[index]

    for code in range(0x80):
        if face.get_char_index(code):
            font.glyph_of_code[code] = glyph(face.get_char_index(code))
    # python3-freetype ends its characters with (0, 0), which is none.
    for point, index in face.get_chars():
        if index:
            font.glyph_of_code_point.setdefault(point, glyph(index))
    return font


def printable(point):
    """Whether --list shows the character: none of the categories of controls, format
    characters, surrogates, private use, unassigned code points and separators of lines and
    paragraphs, by Python's own Unicode database."""
    return unicodedata.category(chr(point)) not in {"Cc", "Cf", "Cs", "Co", "Cn", "Zl", "Zp"}


def want_listing(font):
    """(code point, character or None, codes, fits) for each line that --list must give."""
    lines = []
    for point, glyph in sorted(font.glyph_of_code_point.items()):
        codes = ",".join(f"0x{c:02x}" for c, g in sorted(font.glyph_of_code.items()) if g == glyph)
        lines.append((f"U+{point:04X}", chr(point) if printable(point) else None, codes or "-",
                      font.fits(glyph)))
    return lines


# Fixed columns, whatever the font: 8 for the code point, the quoted character, 19 for the
# codes, then the fit, and the codes that a description cannot hold.
LINE = re.compile(r"^(U\+[0-9A-F]{4,6} *|0x[0-9a-f]+ *)  (?:'(.)'  |     )(\S+ *)  "
                  r"(fits|does not fit: ink in columns [^;]*)(?:; a description cannot hold (.*))?$")


def blocks(description, height):
    """The rows of each code's block in a description."""
    lines = description.split("\n")
    found = {}
    at = 1
    while at + height < len(lines):
        found[ord(lines[at])] = lines[at + 1 : at + 1 + height]
        at += 1 + height
    return found


def run(args):
    return subprocess.run(args, capture_output=True, text=True, encoding="utf-8")


def check(importer, label, path, font, placed, absent, options):
    failures = []
    listing = run([importer, "--list", path] + options)
    got = []
    for line in listing.stdout.splitlines():
        m = LINE.match(line)
        if not m:
            failures.append(f"{label}: --list line {line!r} is not of the form of the others")
            continue
        if len(m.group(1)) != 8 or len(m.group(3)) != 19:
            failures.append(f"{label}: --list line {line!r} is not in the fixed columns")
        codes = m.group(3).strip()
        unheld = [c for c in codes.split(",") if c in ("0x00", "0x0a", "0x0d")]
        if (m.group(5) or "") != (", ".join(unheld[:-1]) + " or " + unheld[-1] if len(unheld) > 1
                                  else "".join(unheld)):
            failures.append(f"{label}: --list line {line!r} marks {m.group(5)!r}, want {unheld}")
        got.append((m.group(1).strip(), m.group(2), codes, m.group(4) == "fits"))
    want = want_listing(font)
    if listing.returncode != 0 or got != want:
        extra = [l for l in got if l not in want][:3]
        lacking = [l for l in want if l not in got][:3]
        failures.append(f"{label}: --list status {listing.returncode}, {len(got)} lines for "
                        f"{len(want)} code points; not wanted {extra}, missing {lacking}")

    pairs = ",".join(f"0x{code:02x}=U+{point:04X}" for code, point in placed)
    mapped = run([importer, "--clip", "--map", pairs + ",0x41=U+0042", path] + options)
    plain = run([importer, "--clip", path] + options)
    got_blocks = blocks(mapped.stdout, font.height)
    for code, point in placed:
        if point not in font.glyph_of_code_point:
            failures.append(f"{label}: U+{point:04X} is not in the font, as this script reads it")
        elif got_blocks.get(code) != font.rows(font.glyph_of_code_point[point]):
            failures.append(f"{label}: code 0x{code:02x} holds {got_blocks.get(code)}, "
                            f"U+{point:04X} is {font.rows(font.glyph_of_code_point[point])}")
    plain_b = blocks(plain.stdout, font.height).get(0x42)
    if mapped.returncode != 0 or plain_b is None or got_blocks.get(0x41) != plain_b:
        failures.append(f"{label}: --map 0x41=U+0042 status {mapped.returncode}, 0x41 holds "
                        f"{got_blocks.get(0x41)}, the import's 0x42 {plain_b}")

    missing = run([importer, "--map", f"0x41=U+{absent:04X}", path] + options)
    named = f"the font has no glyph for U+{absent:04X}, which the map places at 0x41"
    if absent in font.glyph_of_code_point or missing.returncode != 1 or missing.stdout \
            or named not in missing.stderr:
        failures.append(f"{label}: --map 0x41=U+{absent:04X} status {missing.returncode}, "
                        f"stderr {missing.stderr!r}")
    return failures, len(got), len(placed)


def main():
    importer = sys.argv[1]
    paths = [os.path.join(X11, n) for n in ("6x13.pcf.gz", "6x13-ISO8859-2.pcf.gz",
                                            "6x13-KOI8-R.pcf.gz")]
    psf = os.path.join(CONSOLE, "spleen-6x12.psfu.gz")
    outline = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"
    missing = [p for p in paths + [psf, outline] if not os.path.exists(p)]
    if shutil.which("pcf2bdf") is None:
        missing.append("pcf2bdf")
    try:
        import freetype  # noqa: F401
    except ImportError:
        missing.append(f"the freetype module for {sys.executable}")
    if missing:
        print(f"missing: {', '.join(missing)} (Debian packages pcf2bdf, xfonts-base, "
              "fonts-spleen, fonts-dejavu-core, python3-freetype)")
        sys.exit(1 if os.environ.get("CI") == "true" else SKIP)

    # (label, path, reading, (code, code point) placed, a code point the font lacks, options)
    fonts = []
    with tempfile.TemporaryDirectory() as work:
        choices = {
            "6x13.pcf.gz": ([(0x01, 0xB0), (0x02, 0x2192), (0x7F, 0x3A9)], 0x1F600),
            "6x13-ISO8859-2.pcf.gz": ([(0x01, 0x141), (0x02, 0x10D), (0x60, 0xB0)], 0x2192),
            "6x13-KOI8-R.pcf.gz": ([(0x01, 0x416), (0x02, 0x44F), (0x61, 0x2502)], 0x141),
        }
        for path in paths:
            name = os.path.basename(path)
            bdf = os.path.join(work, name.replace(".pcf.gz", ".bdf"))
            subprocess.run(["pcf2bdf", "-o", bdf, path], check=True)
            with open(bdf, encoding="latin-1") as f:
                reading = read_bdf(f.read())
            fonts.append((name + " as BDF", bdf, reading) + choices[name] + ([],))
            fonts.append((name, path, reading) + choices[name] + ([],))
        with open(psf, "rb") as f:
            fonts.append((os.path.basename(psf), psf, read_psf2_with_table(f.read()),
                          [(0x01, 0xB0), (0x02, 0xB5), (0x03, 0x2460)], 0x2192, []))
        fonts.append((os.path.basename(outline) + " at 8 px", outline, read_outline(outline, 8),
                      [(0x01, 0xB0), (0x02, 0x2192), (0x03, 0x3A9)], 0x1F600, ["--size", "8"]))
        failures, summary = [], []
        for label, path, font, placed, absent, options in fonts:
            found, listed, mapped = check(importer, label, path, font, placed, absent, options)
            failures += found
            summary.append(f"{label}: {listed} glyphs listed, {mapped} placed")
    print("\n".join(summary + failures))
    sys.exit(1 if failures else 0)


main()

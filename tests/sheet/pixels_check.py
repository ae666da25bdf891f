#!/usr/bin/env python3
"""Decodes fonttab-sheet's PNGs with Pillow and checks their pixels against the layout of
the manual page, from descriptions read here independently of the program.

For each description and scale: the image's size, mode, chunks and text chunk; every pixel of the
margins, which hold the labels drawn in the sample font and nothing else; and every pixel
of a few cells and of the grid lines around them.

Usage: pixels_check.py FONTTAB_SHEET SAMPLE_FONT DESCRIPTION
Exits 77 (a skip) when Pillow is missing, unless CI=true, where that is a failure.
"""
import io
import os
import struct
import subprocess
import sys

try:
    from PIL import Image
except ImportError:
    print(f"Pillow is missing for {sys.executable} (Debian: python3-pil)")
    sys.exit(1 if os.environ.get("CI") == "true" else 77)

PAPER, INK, GRID, MISSING = 255, 0, 128, 200


def read_description(path):
    """The height and the glyphs, {code: [row bits]}, of a description that fonttab accepts."""
    with open(path, "rb") as f:
        lines = [l.split(b"\r")[0] for l in f.read().split(b"\n")]
    if lines and lines[-1] == b"":
        lines.pop()
    digits = lines[0].lstrip()
    digits = digits[: len(digits) - len(digits.lstrip(b"0123456789"))]
    height = int(digits) % 256
    glyphs, i = {}, 1
    while i < len(lines):
        code = lines[i][0]
        rows = [sum(1 << x for x, c in enumerate(l) if c in b"#1")
                for l in lines[i + 1 : i + 1 + height]]
        glyphs[code] = rows + [0] * (height - len(rows))
        i += 1 + height
    return height, glyphs


def chunks(png):
    """Each chunk's type and data, in order."""
    found, at = [], 8
    while at < len(png):
        length, kind = struct.unpack(">I4s", png[at : at + 8])
        found.append((kind.decode(), png[at + 8 : at + 8 + length]))
        at += 12 + length
    return found


class Sheet:
    def __init__(self, png, height, glyphs, scale):
        self.image = Image.open(io.BytesIO(png))
        self.px = self.image.load()
        self.height, self.glyphs, self.n = height, glyphs, scale
        self.l = max(1, scale // 2)
        self.cell_w = 7 * scale
        self.cell_h = max(height * scale, 8 * self.l)
        self.grid_left, self.grid_top = 32 * self.l, 12 * self.l
        self.size = (34 * self.l + 112 * scale + 17, 14 * self.l + 8 * self.cell_h + 9)

    def cell_origin(self, code):
        """The top left pixel inside the cell of code."""
        row, column = divmod(code, 16)
        return (self.grid_left + 1 + column * (self.cell_w + 1),
                self.grid_top + 1 + row * (self.cell_h + 1))


def margins(sheet, font):
    """The image that the sheet's margins must show: paper and the labels in the label font."""
    l = sheet.l
    texts = [(c, sheet.cell_origin(i)[0] + (sheet.cell_w - 7 * l) // 2, 2 * l)
             for i, c in enumerate("0123456789ABCDEF")]
    for row in range(8):
        top = sheet.cell_origin(16 * row)[1] + (sheet.cell_h - 8 * l) // 2
        texts += [(c, 2 * l + 7 * l * k, top) for k, c in enumerate(f"0x{row}0")]
    image = Image.new("L", sheet.size, PAPER)
    for c, x0, y0 in texts:
        glyph = Image.new("L", (7, 8), PAPER)
        for y, bits in enumerate(font[ord(c)]):
            for x in range(7):
                if bits >> x & 1:
                    glyph.putpixel((x, y), INK)
        image.paste(glyph.resize((7 * l, 8 * l), Image.NEAREST), (x0, y0))
    return image


def check(sheet, font, png, cells, what):
    problems = []

    def expect(xy, want, where):
        got = sheet.px[xy]
        if got != want and len(problems) < 10:
            problems.append(f"{what}: {where} pixel {xy} is {got}, not {want}")

    if sheet.image.mode != "L" or sheet.image.size != sheet.size:
        return [f"{what}: {sheet.image.mode} {sheet.image.size}, not L {sheet.size}"]
    # The header, the text chunk that says the glyphs' rows, the scale and the text's codes
    # (none here), the pixels and the end.
    types = [kind for kind, _ in chunks(png)]
    hint = f"fonttab-sheet\0rows {sheet.height} scale {sheet.n} text 0".encode()
    if types != ["IHDR", "tEXt"] + ["IDAT"] * (len(types) - 3) + ["IEND"]:
        problems.append(f"{what}: chunks {types}")
    elif chunks(png)[1][1] != hint:
        problems.append(f"{what}: text chunk {chunks(png)[1][1]!r}, not {hint!r}")
    width, height = sheet.size
    grid_right = sheet.grid_left + 16 * (sheet.cell_w + 1)
    grid_bottom = sheet.grid_top + 8 * (sheet.cell_h + 1)
    # The margins all round the grid: paper but for the labels' pixels.
    want = margins(sheet, font)
    for box in ((0, 0, width, sheet.grid_top), (0, grid_bottom + 1, width, height),
                (0, 0, sheet.grid_left, height), (grid_right + 1, 0, width, height)):
        got, expected = sheet.image.crop(box).tobytes(), want.crop(box).tobytes()
        if got != expected:
            at = next(i for i in range(len(got)) if got[i] != expected[i])
            x, y = box[0] + at % (box[2] - box[0]), box[1] + at // (box[2] - box[0])
            problems.append(f"{what}: margin pixel {(x, y)} is {got[at]}, not {expected[at]}")
    for code in cells:
        x0, y0 = sheet.cell_origin(code)
        for y in range(-1, sheet.cell_h + 1):
            for x in range(-1, sheet.cell_w + 1):
                if x in (-1, sheet.cell_w) or y in (-1, sheet.cell_h):
                    want = GRID
                elif code not in sheet.glyphs:
                    want = MISSING
                elif y // sheet.n >= sheet.height:
                    want = PAPER
                else:
                    want = INK if sheet.glyphs[code][y // sheet.n] >> (x // sheet.n) & 1 else PAPER
                expect((x0 + x, y0 + y), want, f"cell {code:#x}")
    return problems


def main():
    program, sample, own = sys.argv[1:4]
    _, font = read_description(sample)
    # The space, glyphs that touch their cells' edges, missing codes, both corners; in the
    # description of this directory, 0x7f ends two rows into its block.
    cases = [(own, 1, (0x00, 0x20, 0x21, 0x41, 0x6b, 0x7e, 0x7f)),
             (own, 5, (0x00, 0x20, 0x21, 0x41, 0x6b, 0x7e, 0x7f)),
             (sample, 4, (0x00, 0x20, 0x41, 0x67, 0x7e, 0x7f)),
             (sample, 32, (0x00, 0x20, 0x5f, 0x67, 0x7f))]
    problems = []
    for path, scale, cells in cases:
        run = subprocess.run([program, "--scale", str(scale), path], capture_output=True)
        what = f"{os.path.basename(path)} at scale {scale}"
        if run.returncode != 0:
            problems.append(f"{what}: status {run.returncode}, {run.stderr!r}")
            continue
        height, glyphs = read_description(path)
        problems += check(Sheet(run.stdout, height, glyphs, scale), font, run.stdout, cells, what)
    for p in problems:
        print(p)
    print(f"{len(cases)} sheets checked, {len(problems)} problems")
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()

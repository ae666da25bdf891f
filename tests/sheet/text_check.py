#!/usr/bin/env python3
"""Decodes fonttab-sheet --text and --text-only PNGs with Pillow and checks every pixel of
the line of text against the glyphs read here from the description, independently of the
program: each code 7 pixels wide, ink and paper, grey for a code without a glyph, within a
margin of paper; under the sheet, the sheet above it is the sheet without text, pixel for
pixel. The escapes \\xHH and \\\\ are read here too.

Usage: text_check.py FONTTAB_SHEET SAMPLE_FONT DESCRIPTION
Exits 77 (a skip) when Pillow is missing, unless CI=true, where that is a failure.
"""
import io
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
# Skips, as it says, when Pillow is missing.
from pixels_check import INK, MISSING, PAPER, Image, read_description  # noqa: E402


def codes(text):
    """The codes of text as the manual page gives them."""
    out, data = [], text.encode()
    i = 0
    while i < len(data):
        if data[i: i + 2] == b"\\\\":
            out.append(0x5C)
            i += 2
        elif re.fullmatch(rb"\\x[0-9a-fA-F]{2}", data[i: i + 4]):
            out.append(int(data[i + 2: i + 4], 16))
            i += 4
        else:
            out.append(data[i])
            i += 1
    return out


def sheet(program, *args):
    run = subprocess.run([program, *args], capture_output=True)
    if run.returncode != 0:
        raise AssertionError(f"{args}: status {run.returncode}, {run.stderr!r}")
    return Image.open(io.BytesIO(run.stdout))


def main():
    program, sample, own = sys.argv[1:4]
    # Escapes, a code above 0x7f, UTF-8, a missing glyph, a backslash that stands for
    # itself; a block that ends early (0x7f of the directory's description).
    cases = [(sample, 1, "Hi\\x01!\\\\\\x80é\\q", True), (sample, 3, "Hello, world", False),
             (own, 2, "A~\\x7f ", True), (own, 5, "\\x41\\x4", False)]
    problems = []
    for path, scale, text, alone in cases:
        what = f"{os.path.basename(path)} at scale {scale}, {text!r}{' alone' if alone else ''}"
        args = ["--scale", str(scale), "--text", text] + (["--text-only"] if alone else []) + [path]
        image = sheet(program, *args)
        plain = sheet(program, "--scale", str(scale), path)
        height, glyphs = read_description(path)
        rows = max(height, 1)
        label = max(1, scale // 2)
        pad = 2 * label
        text_codes = codes(text)
        left, top = (pad, pad) if alone else (32 * label, plain.size[1])
        width = left + 7 * scale * len(text_codes) + pad
        size = (width, pad + rows * scale + pad) if alone else (
            max(plain.size[0], width), plain.size[1] + rows * scale + pad)
        if image.mode != "L" or image.size != size:
            problems.append(f"{what}: {image.mode} {image.size}, not L {size}")
            continue
        want = Image.new("L", size, PAPER)
        if not alone:
            want.paste(plain, (0, 0))
        for i, code in enumerate(text_codes):
            for y in range(rows * scale):
                for x in range(7 * scale):
                    if code not in glyphs:
                        level = MISSING
                    else:
                        row = y // scale
                        level = INK if row < height and glyphs[code][row] >> (x // scale) & 1 else PAPER
                    want.putpixel((left + 7 * scale * i + x, top + y), level)
        got, expected = image.tobytes(), want.tobytes()
        if got != expected:
            at = next(i for i in range(len(got)) if got[i] != expected[i])
            problems.append(f"{what}: pixel {(at % size[0], at // size[0])} is {got[at]}, "
                            f"not {expected[at]}")
    for p in problems:
        print(p)
    print(f"{len(cases)} texts checked, {len(problems)} problems")
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()

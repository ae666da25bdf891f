#!/usr/bin/env python3
"""Builds examples/page-display against this build's fonttab installed into a scratch
prefix and compares the display memory that it shows, pixel for pixel, with the same lines
of text drawn here from the sample font's description, read independently of fonttab.

board: built for the ATmega328P and run under simavr, the memory as its serial port sends
it. Then draws that memory as the README's picture into BUILD_DIR/doc and checks that the
committed picture shows the same pixels.
host: built for this machine, by the README's plain gcc commands and by the example's CMake
project, the PNG image that the program writes, as Pillow decodes it.
Either way the code that the README shows must be the program's.

Usage: page_display_check.py board|host BUILD_DIR SOURCE_DIR
A missing avr-gcc, simavr or Pillow skips the test (status 77), or fails it under CI=true.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "sheet"))
from pixels_check import Image, read_description  # noqa: E402 (exits 77 without Pillow)

COLUMNS, ROWS = 128, 64
# What the program draws, as (x, y, text): cut off at the top, on a page's first row, across
# two pages at an odd row, cut off on the left, cut off on the right and at the bottom.
LINES = [(80, -4, "y=-4"), (0, 8, "y=8: page 1"), (9, 21, "y=21: pages 2, 3"), (-4, 38, "x=-4, cut off"),
         (88, 59, "cut off")]
# The picture: each display pixel a square of SCALE, lit or dark, and the first image row of
# every page but the first marked where its pixels are dark.
SCALE, DARK, LIT, PAGE_EDGE = 4, 24, 230, 90
PICTURE = "page-display.png"


def skip(reason):
    print(reason)
    sys.exit(1 if os.environ.get("CI") == "true" else 77)


def fail(message):
    print(f"page-display: {message}")
    sys.exit(1)


def run(command, what):
    done = subprocess.run(command, capture_output=True, text=True, timeout=120)
    if done.returncode != 0:
        fail(f"{what} failed:\n{done.stdout}{done.stderr}")
    return done.stdout


def board_pixels(build, source, work):
    """The set (x, y) of lit pixels in the memory that the program sends."""
    run(["cmake", "-S", f"{source}/examples/page-display", "-B", f"{work}/page",
         "--toolchain", "../atmega328p/atmega328p.cmake", f"-DCMAKE_PREFIX_PATH={work}/prefix"],
        "configuring the example")
    run(["cmake", "--build", f"{work}/page"], "building the example")
    # The program ends the run itself by sleeping with interrupts off; the time limit only
    # stops one that does not.
    try:
        done = subprocess.run(["simavr", "-m", "atmega328p", "-f", "16000000",
                               f"{work}/page/page-display.elf"],
                              capture_output=True, text=True, timeout=60)
    except subprocess.TimeoutExpired:
        fail("simavr did not end by itself")
    # simavr shows each line that the serial port sends in green, its line feed as a dot.
    lines = re.findall(r"\x1b\[32m([0-9a-f]*)\.$", done.stdout + done.stderr, re.M)
    memory = bytes.fromhex("".join(lines))
    if len(lines) != 32 or len(memory) != COLUMNS * ROWS // 8:
        fail(f"the serial port sent {len(lines)} lines, {len(memory)} bytes, not 32 lines of "
             f"the {COLUMNS * ROWS // 8} bytes of the memory:\n{done.stdout}{done.stderr}")
    # Page p is bytes 128p to 128p+127, one for each column; bit b is row 8p+b.
    return {(x, 8 * page + bit) for page in range(ROWS // 8) for x in range(COLUMNS)
            for bit in range(8) if memory[COLUMNS * page + x] >> bit & 1}


def png_pixels(path):
    """The set (x, y) of lit display pixels in the host program's PNG image, each a square of
    SCALE image pixels, all white or all black; what is neither fails."""
    image = Image.open(path)
    if image.size != (COLUMNS * SCALE, ROWS * SCALE):
        fail(f"{path} is {image.size[0]} by {image.size[1]} pixels, not {COLUMNS * SCALE} by {ROWS * SCALE}")
    grey = image.convert("L")
    lit = set()
    for y in range(ROWS):
        for x in range(COLUMNS):
            square = {grey.getpixel((SCALE * x + i, SCALE * y + j)) for i in range(SCALE) for j in range(SCALE)}
            if square not in ({0}, {255}):
                fail(f"{path}: the square of display pixel ({x}, {y}) holds the greys {sorted(square)}")
            if square == {255}:
                lit.add((x, y))
    return lit


def host_pixels(readme_section, build, source, work):
    """The lit pixels of the PNG images that the host program writes, built by the README's
    commands and by the example's CMake project, which must agree: (what, pixels) each."""
    commands = re.findall(r"^```sh\n(.*?)^```$", readme_section, re.M | re.S)
    if len(commands) != 1:
        fail(f"the README's section shows {len(commands)} sh blocks, not the one of the host build")
    readme = f"{work}/readme"
    os.mkdir(readme)
    os.symlink(os.path.abspath(build), f"{readme}/build")
    for tree in ("examples", "fonts"):
        os.symlink(os.path.join(os.path.abspath(source), tree), f"{readme}/{tree}")
    done = subprocess.run(["sh", "-ec", commands[0]], cwd=readme, capture_output=True, text=True,
                          timeout=120)
    if done.returncode != 0 or done.stdout or done.stderr:
        fail(f"the README's host build said:\n{done.stdout}{done.stderr}")
    images = [("the README's commands", f"{readme}/page-display.png")]

    run(["cmake", "-S", f"{source}/examples/page-display", "-B", f"{work}/host",
         f"-DCMAKE_PREFIX_PATH={work}/prefix"], "configuring the example for the host")
    run(["cmake", "--build", f"{work}/host"], "building the example for the host")
    with open(f"{work}/cmake.png", "wb") as out:
        if subprocess.run([f"{work}/host/page-display"], stdout=out, timeout=60).returncode != 0:
            fail("the host program built by CMake failed")
    images.append(("the CMake project", f"{work}/cmake.png"))
    return [(what, png_pixels(path)) for what, path in images]


def drawn_pixels(font):
    """The set (x, y) of the pixels that LINES set on the screen, drawn from the font."""
    height, glyphs = read_description(font)
    lit = set()
    for x0, y0, text in LINES:
        for k, c in enumerate(text):
            for row, bits in enumerate(glyphs.get(ord(c), [0] * height)):
                lit |= {(x0 + 7 * k + x, y0 + row) for x in range(7) if bits >> x & 1}
    return {(x, y) for x, y in lit if 0 <= x < COLUMNS and 0 <= y < ROWS}


def picture(lit):
    image = Image.new("L", (COLUMNS * SCALE, ROWS * SCALE), DARK)
    for y in range(ROWS):
        for x in range(COLUMNS):
            box = (x * SCALE, y * SCALE, (x + 1) * SCALE, (y + 1) * SCALE)
            if (x, y) in lit:
                image.paste(LIT, box)
            elif y % 8 == 0 and y > 0:
                image.paste(PAGE_EDGE, (box[0], box[1], box[2], box[1] + 1))
    return image


def show(lit, rows):
    return "\n".join("".join("#" if (x, y) in lit else "." for x in range(COLUMNS))
                     for y in rows)


def compare(got, want, what):
    if got != want:
        rows = sorted({y for x, y in got ^ want})
        fail(f"{what}: {len(got - want)} pixels lit that the font does not draw, "
             f"{len(want - got)} missing, in rows {rows}\n{what}:\n{show(got, rows)}\n"
             f"the font:\n{show(want, rows)}")


def main():
    mode, build, source = sys.argv[1:4]
    with open(os.path.join(source, "README.md"), encoding="utf-8") as f:
        section = f.read().split("### Text on a page-addressed display\n", 1)[-1].split("\n## ", 1)[0]
    with open(os.path.join(source, "examples", "page-display", "page-display.c"), encoding="utf-8") as f:
        program = f.read()
    shown = re.findall(r"^```c\n(.*?)^```$", section, re.M | re.S)
    if not shown or any(code not in program for code in shown):
        fail("the README's section shows no code, or code that page-display.c does not hold")
    want = drawn_pixels(os.path.join(source, "fonts", "basic-8.txt"))
    for tool in ("avr-gcc", "simavr") if mode == "board" else ("gcc",):
        if not shutil.which(tool):
            skip(f"{tool} not found")
    with tempfile.TemporaryDirectory() as work:
        run(["cmake", "--install", build, "--prefix", f"{work}/prefix"], "cmake --install")
        if mode == "host":
            for what, got in host_pixels(section, build, source, work):
                compare(got, want, what)
            print(f"{len(want)} pixels of {len(LINES)} lines as the font draws them, in the PNG "
                  "images of the README's build and of CMake's")
            return
        got = board_pixels(build, source, work)
    compare(got, want, "the board")
    fresh = os.path.join(build, "doc", PICTURE)
    os.makedirs(os.path.dirname(fresh), exist_ok=True)
    picture(got).save(fresh)
    committed = os.path.join(source, "doc", PICTURE)
    if not os.path.exists(committed):
        fail(f"doc/{PICTURE} is missing: {fresh} shows the board's memory")
    old, new = Image.open(committed), Image.open(fresh)
    if (old.mode, old.size, old.tobytes()) != (new.mode, new.size, new.tobytes()):
        fail(f"doc/{PICTURE} differs from {fresh}, which shows the board's memory")
    print(f"{len(got)} pixels of {len(LINES)} lines as the font draws them")


if __name__ == "__main__":
    main()

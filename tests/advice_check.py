#!/usr/bin/env python3
"""A font or an image given in place of a description is pointed to fonttab-import: fonttab
and fonttab-sheet add one line after the diagnostic, naming the format by its signature,
and keep status 1; fonttab-edit refuses to start on it with the same advice. A malformed
description of no such signature gets no advice. Real fonts are read where Debian installs
them (a raw PCF and PSF are un-gzipped into the scratch directory); the formats that it
installs no font of are their headers alone, which is all the advice looks at.
Usage: advice_check.py FONTTAB FONTTAB_SHEET FONTTAB_EDIT TINY_BDF TINY_TXT
A missing font package skips (status 77), and fails under CI=true."""
import gzip
import os
import subprocess
import sys
import tempfile

PCF_GZ = "/usr/share/fonts/X11/misc/6x13.pcf.gz"
PSF2_GZ = "/usr/share/consolefonts/spleen-12x24.psfu.gz"
TTF = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
OTB = "/usr/share/fonts/opentype/terminus/terminus-normal.otb"


def header(signature):
    """A file of a format's signature followed by zeros, as its header would be, and a line
    of text that no description has."""
    return signature + bytes(60) + b"\nno description\n"


def main():
    fonttab, sheet, edit, tiny_bdf, tiny_txt = map(os.path.abspath, sys.argv[1:6])
    missing = [f for f in (PCF_GZ, PSF2_GZ, TTF, OTB) if not os.path.exists(f)]
    if missing:
        print("missing", missing, "(Debian xfonts-base, fonts-spleen, fonts-dejavu-core, fonts-terminus-otb)")
        sys.exit(1 if os.environ.get("CI") == "true" else 77)
    failures = []
    with tempfile.TemporaryDirectory() as d:
        def made(name, data):
            path = os.path.join(d, name)
            with open(path, "wb") as f:
                f.write(data)
            return path

        with gzip.open(PCF_GZ) as f:
            pcf = made("6x13.pcf", f.read())
        with gzip.open(PSF2_GZ) as f:
            psf2 = made("spleen.psfu", f.read())
        png = os.path.join(d, "sheet.png")
        subprocess.run([sheet, "-o", png, tiny_txt], check=True)
        # (file, the format the advice names, the first line of fonttab's diagnostic)
        cases = [
            (tiny_bdf, "a BDF font", b"Line 1, containing 'STARTFONT 2.1', gives a height of 0\n"),
            (pcf, "a PCF font", None),
            (PCF_GZ, "a gzip-compressed file", b"Line 1, containing '\\x1f\\x8b\\x08', gives a height of 0\n"),
            # A PSF 1 font of 256 glyphs of 8 rows, whose rows are the bytes 0 to 255.
            (made("font.psf", b"\x36\x04\x00\x08" + bytes(range(256)) * 8), "a PSF 1 font", None),
            (psf2, "a PSF 2 font", None),
            (TTF, "a TrueType font", b"Line 1, containing '', gives a height of 0\n"),
            (OTB, "a TrueType font", None),
            (made("font.ttf", header(b"true")), "a TrueType font", None),
            (made("fonts.ttc", header(b"ttcf\x00\x01\x00\x00")), "a TrueType collection", None),
            (made("font.otf", header(b"OTTO\x00\x0a")), "an OpenType font", None),
            (made("font.woff", header(b"wOFF\x00\x01\x00\x00")), "a WOFF font", None),
            (made("font.woff2", header(b"wOF2\x00\x01\x00\x00")), "a WOFF2 font", None),
            (png, "a PNG image", None),
        ]
        for path, format, first in cases:
            advice = f"{path} is {format}, not a font description: fonttab-import {path} makes one\n".encode()
            got = subprocess.run([fonttab, path], capture_output=True, timeout=30)
            lines = got.stderr.splitlines(keepends=True)
            if (got.returncode != 1 or len(lines) != 2 or lines[1] != advice
                    or not lines[0].startswith(b"Line ") or (first and lines[0] != first)):
                failures.append(f"fonttab {path}: status {got.returncode}, stderr {got.stderr!r}")
            got = subprocess.run([sheet, "-o", os.path.join(d, "out.png"), path], capture_output=True,
                                 timeout=30)
            if got.returncode != 1 or not got.stderr.endswith(b"\nfonttab-sheet: " + advice):
                failures.append(f"fonttab-sheet {path}: status {got.returncode}, stderr {got.stderr!r}")
        # fonttab-edit refuses to start, with the advice alone.
        for path, format, _ in (cases[1], cases[5], cases[-1]):
            advice = f"fonttab-edit: {path} is {format}, not a font description: fonttab-import {path} makes one\n"
            try:
                got = subprocess.run([edit, path], capture_output=True, timeout=10)
            except subprocess.TimeoutExpired:
                failures.append(f"fonttab-edit {path}: serves it")
                continue
            if got.returncode != 1 or got.stdout or got.stderr != advice.encode():
                failures.append(f"fonttab-edit {path}: status {got.returncode}, stdout {got.stdout!r}, "
                                f"stderr {got.stderr!r}")
        # A malformed description, also one that begins as a BDF font's keyword does, and a
        # file that only looks like the start of a signature, get no advice.
        for text in (b"eight\nA\n", b"1\nA\n#....\n", b"STARTFONTS\n", b"\x1f\n", b"\x89PNG\n"):
            path = made("bad.txt", text)
            got = subprocess.run([fonttab, path], capture_output=True, timeout=30)
            if got.returncode != 1 or len(got.stderr.splitlines()) != 1:
                failures.append(f"fonttab {text!r}: status {got.returncode}, stderr {got.stderr!r}")
    for failure in failures:
        print("FAIL:", failure)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()

"""The routes of fonttab-edit's panel that takes glyphs from another font: the fonts offered
are under /usr/share/fonts and /usr/share/consolefonts and each a font by its signature; a
path to anything but a font that the panel opens (a text file and a gzip-compressed one, a
link to one, a directory, a FIFO, a device, a file beyond the bound) is refused with a reason
that shows none of its bytes and without waiting; a font is opened at a size, its glyphs
given in its own cell, one fitted to the cell of the font drawn with the import's message,
refused without clip and clipped with it, each within the bound of a request.
Usage: panel_check.py FONTTAB_IMPORT FONTTAB_EDIT SAMPLE_FONT"""
import gzip
import os
import subprocess
import sys
import tempfile
import time

from editor import Editor, check, report

TERMINUS = "/usr/share/fonts/opentype/terminus/terminus-normal.otb"
SECRET = "a secret line of a file that is no font\n"


def description_rows(text, code):
    """The rows of code's block in a description, as values with the leftmost pixel bit 0."""
    lines = text.split("\n")
    height = int(lines[0].split()[0])
    at = lines.index(chr(code), 1)
    return [sum(1 << i for i, c in enumerate(row) if c == "#") for row in lines[at + 1: at + 1 + height]]


def main():
    importer, program, sample = map(os.path.abspath, sys.argv[1:4])
    with tempfile.TemporaryDirectory() as scratch:
        font = os.path.join(scratch, "font.txt")
        with open(sample, "rb") as f, open(font, "wb") as out:
            out.write(f.read())
        secret = os.path.join(scratch, "secret.txt")
        with open(secret, "w") as f:
            f.write(SECRET)
        with gzip.open(os.path.join(scratch, "secret.gz"), "wt") as f:
            f.write(SECRET)
        os.symlink(secret, os.path.join(scratch, "link.pcf"))
        os.mkfifo(os.path.join(scratch, "fifo.bdf"))
        with open(os.path.join(scratch, "huge.bdf"), "wb") as f:
            f.write(b"STARTFONT 2.1\n")
            f.truncate(17 << 20)
        with Editor(program, font) as editor:
            status, listed = editor.json("GET", "/api/fonts")
            check(status == 200 and listed["fonts"], f"the fonts installed: {status}")
            for path in listed.get("fonts", []):
                check(path.startswith(("/usr/share/fonts/", "/usr/share/consolefonts/")),
                      f"a font offered outside the folders: {path}")
            for what, path in (("a text file", secret), ("a gzip-compressed text", secret[:-4] + ".gz"),
                               ("a link to a text file", os.path.join(scratch, "link.pcf")),
                               ("a directory", scratch), ("a FIFO", os.path.join(scratch, "fifo.bdf")),
                               ("a device", "/dev/zero"), ("beyond 16 MiB", os.path.join(scratch, "huge.bdf")),
                               ("a missing file", os.path.join(scratch, "none.bdf"))):
                start = time.monotonic()
                status, answer = editor.json("POST", "/api/source", {"path": path, "size": 0})
                check(status == 422 and "secret line" not in str(answer) and time.monotonic() - start < 2,
                      f"{what}: {status} {answer}")
            if not os.path.exists(TERMINUS):
                check(os.environ.get("CI") != "true", f"{TERMINUS} is missing")
                report()
            # A font at a size: its cell, and its glyphs as the import writes them.
            status, opened = editor.json("POST", "/api/source", {"path": TERMINUS, "size": 12})
            check(status == 200 and opened["height"] == 12, f"Terminus at 12 px: {status} {opened}")
            imported = subprocess.run([importer, "--size", "12", "--codes", "A-Z,a-z", TERMINUS],
                                      capture_output=True, text=True).stdout
            status, glyphs = editor.json("POST", "/api/glyphs", {"path": TERMINUS, "size": 12,
                                                                 "codePoints": [0x41, 0x78, 0x10ffff]})
            check(status == 200 and [g["codePoint"] for g in glyphs["glyphs"]] == [0x41, 0x78],
                  f"the glyphs asked for: {status} {glyphs}")
            for g in glyphs.get("glyphs", []):
                check(g["rows"] == description_rows(imported, g["codePoint"]),
                      f"U+{g['codePoint']:04X} in its own cell is not the import's")
            # Fitted to the 8 rows of the sample font, the baseline 2 rows above the bottom
            # as in Terminus: 'x' fits, 'A' fits only clipped, with the import's message.
            take = {"path": TERMINUS, "size": 12, "code": 0x41, "height": 8}
            status, x = editor.json("POST", "/api/take", {**take, "codePoint": 0x78})
            check(status == 200 and x["rows"] == description_rows(imported, 0x78)[4:] and "note" not in x,
                  f"'x' in 8 rows: {status} {x}")
            status, refused = editor.json("POST", "/api/take", {**take, "codePoint": 0x41})
            check(status == 422 and refused["error"].startswith(
                "glyph 0x41 'A' (U+0041) does not fit the 7 by 8 cell: ink in columns"),
                f"'A' in 8 rows without clip: {status} {refused}")
            status, clipped = editor.json("POST", "/api/take", {**take, "codePoint": 0x41, "clip": True})
            check(status == 200 and clipped["rows"] == description_rows(imported, 0x41)[4:] and
                  clipped["note"].startswith("glyph 0x41 'A' (U+0041) clipped to the 7 by 8 cell"),
                  f"'A' in 8 rows clipped: {status} {clipped}")
            status, placed = editor.json("POST", "/api/take", {**take, "codePoint": 0x41, "ascent": 8,
                                                               "clip": True})
            check(status == 200 and placed["rows"] == description_rows(imported, 0x41)[2:10],
                  f"'A' with 8 rows above the baseline: {status} {placed}")
            status, _ = editor.json("POST", "/api/take", {**take, "codePoint": 0x78, "code": 10})
            check(status == 400, f"a glyph for 0x0a: {status}")
            status, stderr = editor.stop()
            check((status, stderr) == (0, ""), f"the stop: {status} {stderr!r}")
    report()


if __name__ == "__main__":
    main()

"""The texts of a file cross to the page's JSON and back losslessly: well-formed UTF-8 as
characters, every other byte and every control as \\xHH, a backslash as \\\\; what the page
did not change comes back byte for byte, and text typed in the page is saved in UTF-8, with
\\xHH for a byte of the user's choosing.
Usage: page_text_check.py FONTTAB_EDIT"""
import os
import sys
import tempfile

from editor import Editor, check, report

ROWS = b"#......\n.#.....\n..#....\n"
ACCEPTED = b"3 caf\xc3\xa9 \xe9 \\x41\nA\n" + ROWS
REJECTED = b"3\nA\n#......\ncaf\xc3\xa9\n..#....\nA\ncaf\xc3\xa9 \xe9 \\x41 \x01\xc2\x85\r\n"


def main():
    program = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as d:
        path = os.path.join(d, "font.txt")
        with open(path, "wb") as f:
            f.write(ACCEPTED)
        with Editor(program, path) as editor:
            status, loaded = editor.load()
            line = loaded["font"]["heightLine"]
            check(status == 200 and line == "3 café \\xe9 \\\\x41", f"the height line on the page: {line!r}")

            # What the page loaded comes back byte for byte.
            status, answer = editor.save(loaded["font"], loaded["revision"])
            with open(path, "rb") as f:
                check(status == 200 and f.read() == ACCEPTED, f"a save of the font as loaded: {status}")

            # A height line typed in the page: its é in UTF-8, \xe9 the byte 0xe9.
            font = dict(loaded["font"], heightLine="3 né \\xe9")
            status, answer = editor.save(font, answer.get("revision"))
            with open(path, "rb") as f:
                saved = f.read()
            check(status == 200 and saved == b"3 n\xc3\xa9 \xe9\nA\n" + ROWS, f"typed text saved as {saved!r}")

        with open(path, "wb") as f:
            f.write(REJECTED)
        with Editor(program, path) as editor:
            status, loaded = editor.load()
            font = loaded["font"]
            rows = font["glyphs"][0]["rows"]
            check(rows[1] == "café", f"a row to mend on the page: {rows[1]!r}")
            texts = [t["text"] for t in font["texts"]]
            check(texts == ["A\ncafé \\xe9 \\\\x41 \\x01\\xc2\\x85\\x0d\n"],
                  f"the lines the page cannot draw: {texts!r}")
            # The program reads again what the page sends: the same texts come back.
            status, again = editor.json("POST", "/api/read", {"font": font})
            check(status == 200 and again["font"]["glyphs"] == font["glyphs"]
                  and [t["text"] for t in again["font"]["texts"]] == texts,
                  f"the font read again: {again!r}")
    report()


if __name__ == "__main__":
    main()

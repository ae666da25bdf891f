"""Whatever fonttab-edit loads it can render and save after a change: files at the load cap
of 4 MiB whose bytes take the most of the page's JSON (a row of control bytes, bytes from
0x80, each shown as \\xHH), 50,000 glyph blocks, and one line of 4 MiB. Each is loaded, its
font sent back with a pixel drawn as the page sends it (JSON.stringify's bytes), rendered,
and saved: the save names what fonttab cannot read, and saved with that confirmed it
writes the rest, which fonttab accepts.
Usage: load_cap_check.py FONTTAB FONTTAB_EDIT"""
import json
import os
import subprocess
import sys
import tempfile

from editor import Editor, check, report

CAP = 4 << 20


def cases():
    head = b"1\nA\n#......\n"
    yield "a row of control bytes", head + b"\x01" * (CAP - len(head))
    yield "bytes from 0x80", head + bytes(0x80 + i % 0x80 for i in range(CAP - len(head)))
    block = b"A\n" + b"#.#.#.#\n" * 8
    blocks = b"8\n" + block * ((CAP - 2) // len(block))
    yield "50,000 blocks and more", blocks
    yield "one line of 4 MiB", b"8 " + b"x" * (CAP - 3) + b"\n"


def page_json(body):
    """body as a browser's JSON.stringify writes it: UTF-8, no spaces."""
    return json.dumps(body, ensure_ascii=False, separators=(",", ":")).encode()


def main():
    fonttab, program = map(os.path.abspath, sys.argv[1:3])
    with tempfile.TemporaryDirectory() as d:
        path = os.path.join(d, "font.txt")
        for what, data in cases():
            with open(path, "wb") as f:
                f.write(data)
            with Editor(program, path) as editor:
                status, loaded = editor.load()
                check(status == 200, f"{what}: load {status}")
                if status != 200:
                    continue
                font = loaded["font"]
                rows = font["glyphs"][0]["rows"]
                if rows and isinstance(rows[0], int):
                    rows[0] |= 2
                else:
                    rows[:1] = [1]
                body = page_json({"font": font})
                check(len(body) > 1 << 20 or what.startswith("50,000"),
                      f"{what}: the page's JSON is only {len(body)} bytes")
                status, _, answer = editor.request("POST", "/api/render", body)
                check(status == 200, f"{what}: render {status} {answer[:100]!r}")
                save = {"font": font, "revision": loaded["revision"], "overwrite": False}
                status, _, answer = editor.request("POST", "/api/save", page_json(save))
                answer = json.loads(answer) if answer.startswith(b"{") else {}
                check(status == 422 and answer.get("drops"), f"{what}: save {status}")
                save["drop"] = answer.get("drops")
                status, _, answer = editor.request("POST", "/api/save", page_json(save))
                check(status == 200, f"{what}: save confirmed {status} {answer[:100]!r}")
            got = subprocess.run([fonttab, path], capture_output=True)
            check(got.returncode == 0 and not got.stderr, f"{what}: fonttab on the saved file: {got.stderr[:200]!r}")
    report()


if __name__ == "__main__":
    main()

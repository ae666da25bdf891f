"""fonttab-edit from outside the browser, over plain HTTP: the URL line and its token, the
token and the Host header on every request, no path but the page's, no CORS headers, capped
bodies, saves that fonttab accepts and that see a change on disk, the signals that stop it.
Usage: http_check.py FONTTAB FONTTAB_EDIT SAMPLE_FONT"""
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

from editor import Editor

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def largest_font():
    """The largest font a description holds, 125 glyphs of 255 rows, as the page's JSON."""
    codes = [c for c in range(1, 128) if c not in (10, 13)]
    return {"height": 255, "glyphs": [{"code": c, "rows": [c] * 255} for c in codes]}


def main():
    fonttab, program, sample = map(os.path.abspath, sys.argv[1:])
    scratch = tempfile.mkdtemp()
    try:
        run(fonttab, program, sample, scratch)
    finally:
        shutil.rmtree(scratch)
    for failure in failures:
        print("FAIL:", failure)
    sys.exit(1 if failures else 0)


def run(fonttab, program, sample, scratch):
    path = os.path.join(scratch, "font.txt")
    shutil.copy(sample, path)
    with open(path, "rb") as f:
        original = f.read()

    with Editor(program, path) as editor, Editor(program, path) as other:
        check(len(editor.token) >= 32, f"a token of {len(editor.token)} hex digits")
        check(editor.token != other.token, "two runs print the same token")
        port, token = editor.port, editor.token

        # No GET answers the token, and none sets a cookie, which a browser would send to
        # every port of the host: the page takes the token from its address. The page's files
        # load without it, as a reload does; a token given must be the right one; every call
        # of the API needs it in its header, and a cookie of it stands for nothing.
        wrong = token[:-1] + ("0" if token[-1] != "0" else "1")
        for target in (f"/?token={token}", "/", "/page.js", "/page.css", "/api/font"):
            status, headers, body = editor.request("GET", target)
            names = [h.lower() for h, _ in headers]
            check(status == 200 and token.encode() not in body and "set-cookie" not in names,
                  f"GET {target}: {status}, the token in it {token.encode() in body}, {names}")
        for target in ("/", "/page.js"):
            status, _, body = editor.request("GET", target, token=False)
            check(status == 200 and token.encode() not in body, f"GET {target} without the token: {status}")
        refused = [
            ("no token", "GET", "/api/font", {}),
            ("a wrong token", "GET", f"/?token={wrong}", {}),
            ("a token cut short", "GET", f"/?token={token[:-1]}", {}),
            ("an empty token", "GET", "/?token=", {}),
            ("a wrong token's header", "GET", "/api/font", {"X-Fonttab-Token": wrong}),
            ("the token as the cookie that earlier versions set", "GET", "/api/font",
             {"Cookie": f"fonttab-edit-{port}={token}"}),
            ("the token in the query of a call", "GET", f"/api/font?token={token}", {}),
            ("another editor's token", "GET", "/api/font", {"X-Fonttab-Token": other.token}),
        ]
        for what, method, target, headers in refused:
            status, _, body = editor.request(method, target, headers=headers, token=False)
            check(status == 403 and b"<html" not in body, f"{what}, {method} {target}: {status}")
        status, _, body = editor.request("GET", "/nowhere", token=False)
        check(status == 404, f"GET /nowhere without the token: {status}")
        status, _, _ = editor.request("POST", "/api/save", {"font": largest_font()}, token=False)
        check(status == 403, f"a save without the token: {status}")

        # The Host header, against DNS rebinding, with the token or without.
        for host in (f"localhost:{port}", f"127.0.0.1:{port}"):
            status, _, _ = editor.request("GET", "/api/font", host=host)
            check(status == 200, f"Host {host}: {status}")
        # Another host is 403; a value outside the Host grammar is 400.
        for host, want in ((f"evil.example:{port}", 403), (f"127.0.0.1:{port + 1}", 403),
                           ("127.0.0.1", 403), ("localhost", 403),
                           (f"localhost.evil.example:{port}", 403), ("", 403), (False, 403),
                           (f"127.0.0.1:{port}.evil.example", 400),
                           (f"127.0.0.1:{port}/x", 400), (f"127.0.0.1:{port}\x7f", 400)):
            for target in (f"/?token={token}", "/api/font"):
                status, _, _ = editor.request("GET", target, host=host)
                check(status == want, f"Host {host!r}, GET {target}: {status}, want {want}")

        # No path leads anywhere but to the page's own files.
        base = os.path.basename(path)
        for target in ("/../../../../etc/passwd", "/%2e%2e/%2e%2e/%2e%2e/etc/passwd",
                       "/..%2f..%2f..%2fetc%2fpasswd", "/page.js/../../../../etc/passwd",
                       "//etc/passwd", "/etc/passwd", f"/{base}", f"/%2e%2e/{base}",
                       f"/{os.path.basename(scratch)}/{base}", "/pageXjs", "/page.js.bak",
                       "/api/../page.js", "/api/font/../../etc/passwd", "/index.html",
                       "/page.html", "/api"):
            status, _, body = editor.request("GET", target)
            check(status == 404 and b"root:" not in body and original[:20] not in body,
                  f"GET {target}: {status} {body[:60]!r}")
        for target, kind in (("/", b"text/html"), ("/page.css", b"text/css"),
                             ("/page.js", b"text/javascript")):
            status, headers, body = editor.request("GET", target)
            check(status == 200 and dict(headers)["Content-Type"].encode().startswith(kind)
                  and body, f"GET {target}: {status}")

        # No CORS headers, also not to a preflight or a request from another origin.
        for method, target in (("OPTIONS", "/api/save"), ("GET", "/api/font"),
                               ("POST", "/api/render")):
            status, headers, _ = editor.request(
                method, target, body=b"{}" if method == "POST" else None,
                headers={"Origin": "http://evil.example",
                         "Access-Control-Request-Method": "POST",
                         "Access-Control-Request-Headers": "content-type"})
            cors = [h for h, _ in headers if h.lower().startswith("access-control-")]
            check(not cors, f"{method} {target} answers {cors}")

        # The largest description fits the body cap; a body above the cap, 21 MiB, does not.
        largest = {"font": largest_font()}
        status, answer = editor.json("POST", "/api/render", largest)
        check(status == 200 and answer["accepted"], f"the largest font: {status}")
        status, _, _ = editor.request("POST", "/api/render",
                                      b'{"font": {"height": 1, "glyphs": []}}' + b" " * (21 << 20))
        check(status == 413, f"a body above the cap: {status}")

        # Bodies that are no font of the page's shape.
        font = {"height": 8, "glyphs": [{"code": 65, "rows": [1]}]}
        for what, body in (
            ("no JSON", b"{"), ("no object", [1]), ("no font", {"fnt": font}),
            ("height 256", {"font": {**font, "height": 256}}),
            ("height -1", {"font": {**font, "height": -1}}),
            ("height 8.5", {"font": {**font, "height": 8.5}}),
            ("height as text", {"font": {**font, "height": "8"}}),
            ("no glyph list", {"font": {"height": 8}}),
            ("code 128", {"font": {"height": 8, "glyphs": [{"code": 128, "rows": []}]}}),
            ("a code twice", {"font": {"height": 8, "glyphs": [{"code": 65, "rows": []}] * 2}}),
            ("row 128", {"font": {"height": 8, "glyphs": [{"code": 65, "rows": [128]}]}}),
            ("256 rows", {"font": {"height": 8, "glyphs": [{"code": 65, "rows": [0] * 256}]}}),
        ):
            status, _, _ = editor.request("POST", "/api/render", body)
            check(status == 400, f"{what}: {status}")

        # Saves: only what fonttab accepts, and not over a change on disk.
        status, loaded = editor.json("GET", "/api/font")
        revision = loaded["revision"]
        status, answer = editor.json("POST", "/api/save",
                                     {"font": {**font, "height": 0}, "revision": revision})
        check(status == 422 and "height of 0" in answer["diagnostics"],
              f"a save of height 0: {status}")
        status, _ = editor.json("POST", "/api/save", {"font": font, "revision": revision + 1})
        check(status == 409, f"a save from another revision: {status}")
        with open(path, "rb") as f:
            check(f.read() == original, "a refused save changed the file")

        status, answer = editor.json("POST", "/api/save", {"font": font, "revision": revision})
        check(status == 200, f"a save: {status}")
        converted = subprocess.run([fonttab, path], capture_output=True, text=True)
        check(converted.returncode == 0 and converted.stdout == answer["table"],
              "fonttab's table of the saved file is not the one the save answered")
        # The other editor loaded the file before this save.
        status, _ = other.json("POST", "/api/save", {"font": font, "revision": revision})
        check(status == 409, f"a save over another editor's save: {status}")
        with open(path, "a") as f:
            f.write("B\n")
        status, _ = editor.json("POST", "/api/save", {"font": font, "revision": answer["revision"]})
        check(status == 409, f"a save over a change on disk: {status}")
        status, _ = editor.json("POST", "/api/save", {"font": font, "overwrite": True})
        check(status == 200, f"an overwrite: {status}")
        converted = subprocess.run([fonttab, path], capture_output=True, text=True)
        check(converted.stdout.count("Char") == 1, "the overwrite did not write the font")

        # SIGINT and SIGTERM end it with status 0, also with a connection kept open.
        kept = socket.create_connection(("127.0.0.1", port))
        kept.sendall(f"GET /api/font HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\n"
                     f"X-Fonttab-Token: {token}\r\n\r\n".encode())
        kept.recv(100)
        start = time.monotonic()
        for process, signum in ((editor, signal.SIGINT), (other, signal.SIGTERM)):
            status, stderr = process.stop(signum)
            check(status == 0 and stderr == "", f"signal {signum}: status {status}, {stderr!r}")
        check(time.monotonic() - start < 5, "the stop took more than 5 s")
        kept.close()

    # A new file is created by the first save; a file that cannot be read stops it at once.
    new = os.path.join(scratch, "new", "font.txt")
    os.mkdir(os.path.dirname(new))
    with Editor(program, new) as editor:
        status, loaded = editor.json("GET", "/api/font")
        check(status == 200 and not loaded["exists"] and loaded["font"]["glyphs"] == [],
              "a new font is not an empty one")
        status, _ = editor.json("POST", "/api/save", {"font": font, "revision": loaded["revision"]})
        check(status == 200 and os.path.exists(new), f"the first save of a new font: {status}")
        editor.stop()
    for args, message in (([scratch], f"fonttab-edit: {scratch}: Is a directory\n"),):
        run = subprocess.run([program, *args], capture_output=True, text=True, timeout=10)
        check((run.returncode, run.stdout, run.stderr) == (1, "", message),
              f"{args}: {run.returncode} {run.stdout!r} {run.stderr!r}")
    with Editor(program, path) as editor:
        run = subprocess.run([program, "--port", str(editor.port), path], capture_output=True,
                             text=True, timeout=10)
        check((run.returncode, run.stderr) ==
              (1, f"fonttab-edit: cannot listen on 127.0.0.1:{editor.port}: Address already in use\n"),
              f"a port in use: {run.returncode} {run.stderr!r}")
        editor.stop()
    rejected_file(program, sample, scratch)


def rejected_file(program, sample, scratch):
    """A file with a typo in glyph B loads whole; a save of it as it is asks to drop exactly
    glyph B's block, and writes the rest byte for byte only with that confirmation."""
    with open(sample, "rb") as f:
        lines = f.read().split(b"\n")
    typo = lines.index(b"B") + 3
    lines[typo] = lines[typo][:6]
    text = b"\n".join(lines)
    path = os.path.join(scratch, "mid.txt")
    with open(path, "wb") as f:
        f.write(text)
    block = b"\n".join(lines[typo - 3: typo + 6]) + b"\n"
    with Editor(program, path) as editor:
        status, loaded = editor.json("GET", "/api/font")
        font = loaded["font"]
        glyphs = {g["code"]: g["rows"] for g in font["glyphs"]}
        check(not loaded["accepted"] and len(glyphs) == text.count(b"\n") // 9,
              f"glyphs loaded of a rejected file: {len(glyphs)}")
        check(glyphs[0x42][2] == lines[typo].decode() and font["texts"] == [],
              f"the typo as loaded: {glyphs[0x42]}")
        # Read again as the file it makes, the font is the font as loaded.
        status, again = editor.json("POST", "/api/read", {"font": font})
        check(status == 200 and again["font"] == font, f"the font read again: {status}")
        first = text[: text.index(block)].count(b"\n") + 1
        drops = [f"glyph block 0x42 'B' (lines {first} to {first + 8})"]
        for what, confirm in (("no confirmation", None), ("another block", ["glyph block 0x41"]),
                              ("more than what goes", drops * 2)):
            body = {"font": font, "revision": loaded["revision"]}
            if confirm:
                body["drop"] = confirm
            status, answer = editor.json("POST", "/api/save", body)
            check(status == 422 and answer.get("drops") == drops,
                  f"a save with {what}: {status} {answer.get('drops')}")
        with open(path, "rb") as f:
            check(f.read() == text, "a save without the right confirmation wrote the file")
        status, answer = editor.json("POST", "/api/save", {"font": font, "drop": drops,
                                                           "revision": loaded["revision"]})
        with open(path, "rb") as f:
            check(status == 200 and f.read() == text.replace(block, b""),
                  f"the confirmed save did not write all but glyph B's block: {status}")
        editor.stop()


if __name__ == "__main__":
    main()

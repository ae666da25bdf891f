"""fonttab-edit against hostile clients on 127.0.0.1: clients that would stall it before they
show the token (slow headers, idle connections, floods of header lines), each followed by a
real request that must answer within 2 s; requests refused before their body is taken
(bodies above the cap, chunked or not; two readings of where a request ends or goes; calls
from another page); saves of glyphs that a description cannot hold; a FIFO or a device as
FILE, at the start and under a running editor, with SIGTERM after it.
Usage: hostile_check.py FONTTAB_EDIT SAMPLE_FONT"""
import http.client
import json
import os
import resource
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

from editor import Editor, check, report


def answers_quickly(editor, what, within=2.0):
    """A real request, with the token, must be answered within the given seconds."""
    start = time.monotonic()
    try:
        connection = http.client.HTTPConnection("127.0.0.1", editor.port, timeout=within)
        connection.request("GET", "/api/font", headers={
            "Host": f"127.0.0.1:{editor.port}", "X-Fonttab-Token": editor.token})
        status = connection.getresponse().status
        connection.close()
    except OSError as e:
        status = repr(e)
    took = time.monotonic() - start
    check(status == 200 and took < within,
          f"{what}: a real request got {status} after {took:.2f} s")


def raw(editor, data, wait=5.0):
    """The bytes that the editor answers to data sent on a connection of its own."""
    with socket.create_connection(("127.0.0.1", editor.port), timeout=wait) as s:
        try:
            s.sendall(data)
        except (BrokenPipeError, ConnectionResetError):
            pass  # answered and closed before the whole request was sent
        answer = b""
        try:
            while chunk := s.recv(65536):
                answer += chunk
                if b"\r\n\r\n" in answer and b"Connection: close" not in answer:
                    break  # kept alive: the first answer is all there is
        except OSError:
            pass
    return answer


def status_of(answer):
    parts = answer.split(b" ", 2)
    return int(parts[1]) if len(parts) > 1 and parts[1].isdigit() else None


def closed_by_server(s, deadline):
    """Whether the server closes s, which is sending nothing more, before deadline."""
    s.settimeout(max(deadline - time.monotonic(), 0.01))
    try:
        while s.recv(4096):
            pass
        return True
    except OSError as e:
        return isinstance(e, ConnectionResetError)


# --- Clients that would stall it.

def slow_headers(editor):
    """Fifty clients, more than a pool of worker threads would have, each sending a header
    line every 0.5 s; the editor answers others meanwhile and closes each within the 5 s
    that a request has, with 2 s to spare."""
    start = time.monotonic()
    sockets = [socket.create_connection(("127.0.0.1", editor.port)) for _ in range(50)]
    for s in sockets:
        s.sendall(f"GET / HTTP/1.1\r\nHost: 127.0.0.1:{editor.port}\r\n".encode())
    open_ones = list(sockets)
    answered = False
    for tick in range(16):  # 8 s at most
        time.sleep(0.5)
        for s in list(open_ones):
            try:
                s.sendall(f"X-Slow-{tick}: 1\r\n".encode())
            except OSError:
                open_ones.remove(s)
        if tick == 2 and not answered:
            answers_quickly(editor, "while slow clients send their headers")
            answered = True
        if not open_ones:
            break
    took = time.monotonic() - start
    check(not open_ones and took < 7.5,
          f"{len(open_ones)} of 50 slow clients still open after {took:.1f} s")
    for s in sockets:
        s.close()


def idle_connections(editor):
    """3,000 connections that send nothing and stay open: the editor keeps the newest and
    closes the longest waiting, so a real request still gets its answer."""
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    count = min(3000, hard - 100)
    resource.setrlimit(resource.RLIMIT_NOFILE, (min(hard, count + 100), hard))
    sockets = []
    try:
        for _ in range(count):
            sockets.append(socket.create_connection(("127.0.0.1", editor.port), timeout=5))
        answers_quickly(editor, f"with {count} idle connections open")
    finally:
        for s in sockets:
            s.close()
        resource.setrlimit(resource.RLIMIT_NOFILE, (soft, hard))


def peak_memory(editor):
    """The most memory that the editor's process has held, in bytes."""
    with open(f"/proc/{editor.process.pid}/status") as f:
        return next(int(l.split()[1]) << 10 for l in f if l.startswith("VmHWM:"))


def header_flood(editor):
    """Header lines of 8,000 bytes without end, as many as 64 MiB, before any token: the
    editor answers 431 and closes within its 32 KiB of memory for a request's headers."""
    before = peak_memory(editor)
    sent = 0
    with socket.create_connection(("127.0.0.1", editor.port), timeout=5) as s:
        s.sendall(f"GET / HTTP/1.1\r\nHost: 127.0.0.1:{editor.port}\r\n".encode())
        line = b"X-Flood: " + b"a" * 7989 + b"\r\n"
        try:
            while sent < 64 << 20:
                s.sendall(line)
                sent += len(line)
        except OSError:
            pass
        answer = b""
        try:
            answer = s.recv(200)
        except OSError:
            pass
    grown = peak_memory(editor) - before
    check(status_of(answer) == 431 and sent < 4 << 20 and grown < 16 << 20,
          f"a flood of header lines: {answer[:40]!r} after {sent} bytes, {grown} bytes more")
    answers_quickly(editor, "after a flood of header lines")


def many_header_lines(editor):
    """A hundred short header lines, well within the memory, are too many all the same."""
    lines = "".join(f"X-Line-{i}: {i}\r\n" for i in range(100))
    answer = raw(editor, f"GET /api/font HTTP/1.1\r\nHost: 127.0.0.1:{editor.port}\r\n"
                         f"{credentials(editor)}{lines}\r\n".encode())
    check(status_of(answer) == 431, f"a hundred header lines: {answer[:40]!r}")
    answers_quickly(editor, "after a hundred header lines")


STALLS = [slow_headers, idle_connections, header_flood, many_header_lines]


# --- Requests refused before their body is taken.

def font_body(padding=0):
    body = json.dumps({"font": {"height": 1, "glyphs": [{"code": 65, "rows": [1]}]}}).encode()
    return body + b" " * padding


def chunked(body, piece=64 << 10):
    return b"".join(b"%x\r\n%s\r\n" % (len(body[i:i + piece]), body[i:i + piece])
                    for i in range(0, len(body), piece)) + b"0\r\n\r\n"


def post(editor, head, body, path="/api/render"):
    """A POST with the token and the given framing lines, on a connection of its own."""
    return (f"POST {path} HTTP/1.1\r\nHost: 127.0.0.1:{editor.port}\r\n"
            f"{credentials(editor)}Content-Type: application/json\r\n{head}\r\n").encode() + body


def credentials(editor):
    """The token's header, as the page sends it."""
    return f"X-Fonttab-Token: {editor.token}\r\n"


def refused_requests(editor):
    small, large = font_body(), font_body(22 << 20)
    port = editor.port
    rows = [
        # (sentence, request, status)
        ("a chunked body, however small: a body needs its length",
         post(editor, "Transfer-Encoding: chunked\r\n", chunked(small)), 411),
        ("a chunked body of 22 MiB",
         post(editor, "Transfer-Encoding: chunked\r\n", chunked(large)), 411),
        ("a Content-Length of 22 MiB is refused before the body comes",
         post(editor, f"Content-Length: {len(large)}\r\n", b""), 413),
        ("two Host headers, of which a proxy could take the other",
         f"GET /api/font HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nHost: evil.example\r\n"
         f"{credentials(editor)}\r\n".encode(), 400),
        ("two Host headers, both right",
         f"GET /api/font HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nHost: 127.0.0.1:{port}\r\n"
         f"{credentials(editor)}\r\n".encode(), 400),
        ("two different Content-Lengths",
         post(editor, f"Content-Length: {len(small)}\r\nContent-Length: {len(small) + 5}\r\n",
              small + b"     "), 400),
        ("Transfer-Encoding with Content-Length",
         post(editor, f"Content-Length: {len(small)}\r\nTransfer-Encoding: chunked\r\n",
              chunked(small)), 400),
        ("a call with the token from a page of another port",
         post(editor, f"Origin: http://127.0.0.1:{port + 1}\r\nContent-Length: {len(small)}\r\n",
              small), 403),
        ("a call with the token that the browser marks as from another site",
         post(editor, f"Sec-Fetch-Site: same-site\r\nContent-Length: {len(small)}\r\n", small),
         403),
        ("a call with the token as the cookie that earlier versions set, not in its header",
         f"POST /api/render HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\n"
         f"Cookie: fonttab-edit-{port}={editor.token}\r\n"
         f"Content-Type: application/json\r\nContent-Length: {len(small)}\r\n\r\n".encode()
         + small, 403),
        ("a body that a form or a no-cors fetch could send, as text/plain",
         post(editor, f"Content-Length: {len(small)}\r\n", small).replace(
             b"Content-Type: application/json", b"Content-Type: text/plain"), 415),
    ]
    for what, request, want in rows:
        answer = raw(editor, request)
        check(status_of(answer) == want, f"{what}: {answer[:60]!r}, want {want}")
    answers_quickly(editor, "after the refused requests")


# --- The answers of the HTTP layer itself: one well-formed answer each, with the
# program's security headers, at once.

def answers_in(data):
    """The answers that data holds, each (status, {header: [values]}, body), or None when
    they are not well-formed HTTP/1.1 answers with a Content-Length each."""
    answers = []
    while data:
        head, blank, data = data.partition(b"\r\n\r\n")
        lines = head.split(b"\r\n")
        parts = lines[0].split(b" ", 2)
        if not blank or len(parts) < 3 or parts[0] != b"HTTP/1.1" or not parts[1].isdigit():
            return None
        headers = {}
        for line in lines[1:]:
            name, colon, value = line.partition(b":")
            if not colon:
                return None
            headers.setdefault(name.strip().lower().decode(), []).append(value.strip().decode())
        lengths = headers.get("content-length", [])
        if len(lengths) != 1 or not lengths[0].isdigit():
            return None
        answers.append((int(parts[1]), headers, data[:int(lengths[0])]))
        data = data[int(lengths[0]):]
    return answers


def own_answers(editor):
    port, small = editor.port, font_body()
    host = f"Host: 127.0.0.1:{port}\r\n"
    _, _, page = editor.request("GET", "/", token=False)
    _, _, font = editor.request("GET", "/api/font")
    rows = [
        # (sentence, request, status, the body wanted, or None for any)
        ("a Content-Length with a sign", post(editor, "Content-Length: +5\r\n", b"{}   "), 400, None),
        ("a negative Content-Length", post(editor, "Content-Length: -1\r\n", b""), 400, None),
        ("a Content-Length of a list", post(editor, "Content-Length: 5, 5\r\n", b"{}   "), 400,
         None),
        ("a Content-Length of 2^64", post(editor, f"Content-Length: {1 << 64}\r\n", b""), 413,
         None),
        ("a Transfer-Encoding of gzip, chunked",
         post(editor, "Transfer-Encoding: gzip, chunked\r\n", chunked(small)), 501, None),
        ("a Transfer-Encoding of xchunked",
         post(editor, "Transfer-Encoding: xchunked\r\n", chunked(small)), 501, None),
        ("a chunk of 2^64 - 1 bytes",
         post(editor, "Transfer-Encoding: chunked\r\n", b"ffffffffffffffff\r\n{}"), 411, None),
        ("a Host with a NUL byte after the right one",
         f"GET /api/font HTTP/1.1\r\nHost: 127.0.0.1:{port}\0.evil\r\n{credentials(editor)}\r\n"
         .encode(), 400, None),
        ("a header line folded onto the one before",
         f"GET /api/font HTTP/1.1\r\n{host}{credentials(editor)} folded\r\n\r\n".encode(), 400,
         None),
        ("HEAD of the page, answered as GET without the body",
         f"HEAD / HTTP/1.1\r\n{host}\r\n".encode(), 200, b""),
        ("HEAD of the font",
         f"HEAD /api/font HTTP/1.1\r\n{host}{credentials(editor)}\r\n".encode(), 200, b""),
        ("a GET in absolute form, served as in origin form",
         f"GET http://127.0.0.1:{port}/api/font HTTP/1.1\r\n{host}{credentials(editor)}\r\n"
         .encode(), 200, font),
        ("a GET in absolute form of another host",
         f"GET http://evil.example/api/font HTTP/1.1\r\n{host}{credentials(editor)}\r\n".encode(),
         403, None),
    ]
    for what, request, want, body in rows:
        start = time.monotonic()
        answer = raw(editor, request)
        took = time.monotonic() - start
        answers = answers_in(answer)
        if answers is None or len(answers) != 1:
            check(False, f"{what}: not one well-formed answer: {answer[:300]!r}")
            continue
        status, headers, got = answers[0]
        check(status == want and took < 1, f"{what}: {status} after {took:.2f} s, want {want}")
        check("content-security-policy" in headers and headers.get("x-content-type-options") ==
              ["nosniff"], f"{what}: without the security headers: {sorted(headers)}")
        if body is not None:
            check(got == body, f"{what}: the body {got[:60]!r}")
        if what.startswith("HEAD"):
            whole = page if "page" in what else font
            check(headers["content-length"] == [str(len(whole))],
                  f"{what}: Content-Length {headers['content-length']}, GET's body {len(whole)}")
    answers_quickly(editor, "after the HTTP layer's own answers")


# --- Saves of codes that a description cannot hold.

def unholdable_codes(editor, path):
    with open(path, "rb") as f:
        before = f.read()
    _, loaded = editor.json("GET", "/api/font")
    for code in (0, 10, 13):
        font = {"height": 1, "glyphs": [{"code": 65, "rows": [1]}, {"code": code, "rows": [1]}]}
        for route in ("/api/save", "/api/render"):
            status, answer = editor.json(
                "POST", route, {"font": font, "revision": loaded["revision"]})
            check(status == 400 and f"0x{code:02x}" in answer.get("error", ""),
                  f"a glyph at {code:#04x} in {route}: {status} {answer}")
    with open(path, "rb") as f:
        check(f.read() == before, "a refused save changed the file")


# --- A FIFO or a device as FILE.

def not_regular(program, scratch):
    fifo = os.path.join(scratch, "fifo.txt")
    os.mkfifo(fifo)
    for what, path in (("a FIFO", fifo), ("a device", "/dev/zero")):
        try:
            run = subprocess.run([program, path], capture_output=True, text=True, timeout=5)
            got = (run.returncode, run.stdout, run.stderr)
        except subprocess.TimeoutExpired:
            got = "no exit within 5 s"
        check(got == (1, "", f"fonttab-edit: {path}: not a regular file\n"),
              f"{what} at the start: {got}")
    os.remove(fifo)

    # Under a running editor, the file becomes a FIFO: loads and saves are refused at once,
    # and SIGTERM still stops it.
    path = os.path.join(scratch, "font.txt")
    with open(path, "w") as f:
        f.write("1\nA\n#......\n")
    with Editor(program, path) as editor:
        _, loaded = editor.json("GET", "/api/font")
        os.remove(path)
        os.mkfifo(path)
        font = {"height": 1, "glyphs": [{"code": 65, "rows": [1]}]}
        for what, method, route, body in (
                ("a load", "GET", "/api/font", None),
                ("a save", "POST", "/api/save", {"font": font, "revision": loaded["revision"]}),
                ("an overwrite", "POST", "/api/save", {"font": font, "overwrite": True})):
            result = {}

            def ask():
                try:
                    result["answer"] = editor.json(method, route, body)
                except OSError:
                    pass
            thread = threading.Thread(target=ask, daemon=True)
            thread.start()
            thread.join(2)
            status, answer = result.get("answer", (None, {}))
            check(status == 500 and answer.get("error") == f"{path}: not a regular file",
                  f"{what} of a FIFO: {status} {answer}")
        try:
            status, stderr = editor.stop(signal.SIGTERM, timeout=5)
            check(status == 0 and stderr == "", f"SIGTERM after a FIFO: {status} {stderr!r}")
        except AssertionError as e:
            check(False, f"SIGTERM after a FIFO: {e}")
        check(os.path.exists(path) and not os.path.isfile(path), "a save replaced the FIFO")


def main():
    program, sample = map(os.path.abspath, sys.argv[1:])
    scratch = tempfile.mkdtemp()
    try:
        path = os.path.join(scratch, "sample.txt")
        shutil.copy(sample, path)
        with Editor(program, path) as editor:
            for attack in STALLS:
                attack(editor)
            refused_requests(editor)
            own_answers(editor)
            unholdable_codes(editor, path)
            status, stderr = editor.stop()
            check(status == 0 and stderr == "", f"the stop: {status} {stderr!r}")
        not_regular(program, scratch)
    finally:
        shutil.rmtree(scratch)
    report()


if __name__ == "__main__":
    main()

"""The editor's token never leaves its port: with the editor's page open in headless Chromium,
as 127.0.0.1 and as localhost, two other servers, one on another port of 127.0.0.1 and one
reached as localhost, are visited by a link from the editor's page and by a page of their
own that fetches from them; no request that they receive holds the token anywhere, and a
save to the editor with any header they received, or any value of one as the token, is
refused. The page itself still loads with the printed address, loses the token from its
address bar, loads again on a reload, and saves; a new tab without the address cannot call.
Usage: token_check.py FONTTAB_EDIT SAMPLE_FONT
A missing browser or Selenium skips (status 77), and fails under CI=true."""
import http.client
import http.server
import json
import os
import shutil
import sys
import tempfile
import threading
import time

import browser_check
from browser_check import CHROMIUM, DRIVER, Page, browser, unavailable
from editor import Editor, check, failures, report

ATTACK = {"font": {"height": 1, "glyphs": [{"code": 65, "rows": [1]}]}, "overwrite": True}


class Recorder:
    """A server on 127.0.0.1 that records the request line and headers of every request, and
    answers each with a page that fetches once more from its own origin."""

    def __init__(self):
        self.requests = []
        recorder = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                recorder.requests.append((self.requestline, list(self.headers.items())))
                body = (b"<title>other</title><script>fetch('/fetched', {credentials: 'include'})"
                        b".finally(() => { document.title = 'fetched'; });</script>")
                if self.path == "/fetched":
                    body = b"{}"
                self.send_response(200)
                self.send_header("Content-Type", "text/html; charset=utf-8")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *_):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.port = self.server.server_port
        threading.Thread(target=self.server.serve_forever, daemon=True).start()


def wait_title(driver, title, what):
    deadline = time.monotonic() + 10
    while driver.title != title:
        if time.monotonic() > deadline:
            check(False, f"{what}: the page's title is {driver.title!r}, not {title!r}")
            return
        time.sleep(0.05)


def save_status(editor, headers):
    """The status of a save to the editor with the given headers besides its own Host."""
    connection = http.client.HTTPConnection("127.0.0.1", editor.port, timeout=10)
    connection.putrequest("POST", "/api/save", skip_host=True, skip_accept_encoding=True)
    connection.putheader("Host", f"127.0.0.1:{editor.port}")
    body = json.dumps(ATTACK).encode()
    for name, value in headers:
        if name.lower() not in ("host", "content-length", "content-type"):
            connection.putheader(name, value)
    connection.putheader("Content-Type", "application/json")
    connection.putheader("Content-Length", str(len(body)))
    connection.endheaders(body)
    status = connection.getresponse().status
    connection.close()
    return status


def visit_others(driver, editor, others):
    """Each other server by a link from the editor's page, opened as each of its hosts, and
    by its own page."""
    for host in ("127.0.0.1", "localhost"):
        for name, other in others:
            page = Page(driver, f"http://{host}:{editor.port}/?token={editor.token}")
            check("token" not in driver.current_url,
                  f"the address bar keeps the token: {driver.current_url}")
            # A link that the user follows: put in the page by the driver, which the page's
            # policy would not let a script of its own do.
            driver.execute_script(
                "const a = document.createElement('a'); a.href = arguments[0];"
                "a.textContent = 'elsewhere'; a.id = 'elsewhere'; document.body.append(a);",
                f"http://{name}:{other.port}/linked")
            page.driver.find_element("css selector", "#elsewhere").click()
            wait_title(driver, "fetched", f"the link from {host} to {name}")
            driver.get(f"http://{name}:{other.port}/own")
            wait_title(driver, "fetched", f"the page of {name}")


def page_works(driver, editor, path):
    """The printed address loads the font; a reload loads it again; the page saves; a new tab
    without the address cannot call."""
    with open(path, "rb") as f:
        before = f.read()
    page = Page(driver, editor.url)
    html = driver.execute_script("return document.documentElement.outerHTML")
    check(editor.token not in html, "the page's own HTML holds the token")
    driver.refresh()
    page.wait_status("Loaded")
    check("token" not in driver.current_url, f"after a reload: {driver.current_url}")
    page.click("cell-41")
    page.click("pixel-0-0")
    page.click("save")
    page.wait_status("Saved")
    with open(path, "rb") as f:
        check(f.read() != before, "the page's save did not write the file")
    driver.switch_to.new_window("tab")
    driver.get(f"http://127.0.0.1:{editor.port}/")
    page.wait_status("no token")


def main():
    program, sample = map(os.path.abspath, sys.argv[1:])
    for tool in (CHROMIUM, DRIVER):
        if not os.access(tool, os.X_OK):
            unavailable(f"needs {tool} (Debian chromium and chromium-driver)")
    scratch = tempfile.mkdtemp()
    driver = browser(os.path.join(scratch, "profile"))
    others = [("127.0.0.1", Recorder()), ("localhost", Recorder())]
    try:
        path = os.path.join(scratch, "font.txt")
        shutil.copy(sample, path)
        with open(path, "rb") as f:
            original = f.read()
        with Editor(program, path) as editor:
            visit_others(driver, editor, others)
            for name, other in others:
                check(len(other.requests) >= 4, f"{name}: {len(other.requests)} requests came")
                for line, headers in other.requests:
                    seen = line + "".join(f"\n{n}: {v}" for n, v in headers)
                    check(editor.token not in seen, f"{name} received the token: {seen!r}")
                    statuses = {save_status(editor, headers)}
                    for _, value in headers:
                        statuses.add(save_status(editor, [("X-Fonttab-Token", value)]))
                        for piece in value.replace(";", "=").split("="):
                            statuses.add(save_status(editor, [("X-Fonttab-Token", piece.strip())]))
                    check(statuses == {403}, f"a save with what {name} received: {statuses}")
            with open(path, "rb") as f:
                check(f.read() == original, "a save with what the others received wrote")
            page_works(driver, editor, path)
            status, stderr = editor.stop()
            check((status, stderr) == (0, ""), f"the stop: {status} {stderr!r}")
    finally:
        driver.quit()
        for _, other in others:
            other.server.shutdown()
        shutil.rmtree(scratch)
    failures.extend(browser_check.failures)  # the page's waits report there
    report()


if __name__ == "__main__":
    main()

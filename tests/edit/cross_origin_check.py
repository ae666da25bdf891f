"""No other page can write through fonttab-edit: with the editor's page open in headless
Chromium, and so its token in the browser's storage, pages served by a second server on another port
of 127.0.0.1 try to overwrite the edited file in the ways a browser allows a page of another
origin, and the file must stay as it was.
Usage: cross_origin_check.py FONTTAB_EDIT SAMPLE_FONT
A missing browser or Selenium skips (status 77), and fails under CI=true."""
import html
import http.server
import json
import os
import shutil
import sys
import tempfile
import threading
import time

from browser_check import CHROMIUM, DRIVER, browser, unavailable
from editor import Editor, check, report

# What each page sends: the whole file replaced by one glyph, past the check of the revision.
ATTACK = {"font": {"height": 1, "glyphs": [{"code": 65, "rows": [1]}]}, "overwrite": True}

# (sentence, the page's body, where {save} is the editor's /api/save). Each page sets its
# title to "sent" once the browser has sent the request, or navigates to the editor.
PAGES = [
    ("a fetch in no-cors mode with the credentials, its body as text/plain",
     """<script>
fetch("{save}", {{method: "POST", mode: "no-cors", credentials: "include",
                 headers: {{"Content-Type": "text/plain"}}, body: {body}}})
  .finally(() => {{ document.title = "sent"; }});
</script>"""),
    ("a form of enctype text/plain, submitted as the page loads, whose field makes the JSON",
     """<form method="post" enctype="text/plain" action="{save}">
<input type="hidden" name="{field}" value='"}}'></form>
<script>document.forms[0].submit();</script>"""),
]


def serve_pages(pages):
    """A server on 127.0.0.1 whose path /N answers the Nth page; returns it and its port."""
    class Handler(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            body = pages.get(self.path, "").encode()
            self.send_response(200 if body else 404)
            self.send_header("Content-Type", "text/html; charset=utf-8")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def log_message(self, *_):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def main():
    program, sample = map(os.path.abspath, sys.argv[1:])
    for tool in (CHROMIUM, DRIVER):
        if not os.access(tool, os.X_OK):
            unavailable(f"needs {tool} (Debian chromium and chromium-driver)")
    scratch = tempfile.mkdtemp()
    driver = browser(os.path.join(scratch, "profile"))
    try:
        path = os.path.join(scratch, "font.txt")
        shutil.copy(sample, path)
        with open(path, "rb") as f:
            original = f.read()
        with Editor(program, path) as editor:
            # The editor's own page first, which keeps its token in the browser.
            driver.get(editor.url)
            deadline = time.monotonic() + 10
            while "Loaded" not in driver.find_element("css selector", "#status").text:
                if time.monotonic() > deadline:
                    sys.exit("the editor's page did not load")
                time.sleep(0.05)
            save = f"http://127.0.0.1:{editor.port}/api/save"
            text = json.dumps(ATTACK)
            # The form's field name=value: the name holds the JSON up to a string that the
            # value closes.
            field = html.escape(text[:-1] + ', "x": "', quote=True)
            pages = {f"/{i}": page.format(save=save, body=json.dumps(text), field=field)
                     for i, (_, page) in enumerate(PAGES)}
            server = serve_pages(pages)
            try:
                for i, (what, _) in enumerate(PAGES):
                    driver.get(f"http://127.0.0.1:{server.server_port}/{i}")
                    deadline = time.monotonic() + 10
                    while (driver.title != "sent"
                           and not driver.current_url.startswith(save)):
                        if time.monotonic() > deadline:
                            check(False, f"{what}: the page sent nothing")
                            break
                        time.sleep(0.05)
                    time.sleep(0.3)  # for the editor to answer
                    with open(path, "rb") as f:
                        changed = f.read() != original
                    check(not changed, f"{what}: the file was changed")
                    if changed:
                        shutil.copy(sample, path)
            finally:
                server.shutdown()
            status, stderr = editor.stop()
            check((status, stderr) == (0, ""), f"the stop: {status} {stderr!r}")
    finally:
        driver.quit()
        shutil.rmtree(scratch)
    report()


if __name__ == "__main__":
    main()

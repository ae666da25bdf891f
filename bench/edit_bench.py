"""Times fonttab-edit in headless Chromium: from a click on a pixel to the updated table on
the screen, for the sample font and for the largest valid font (125 glyphs of 255 rows);
for the largest font, each glyph tool and an undo, from the click on its button to the
updated table; a save of the largest font, from the click on Save to "Saved" on the
screen; and the start, from starting fonttab-edit to a usable page ("Loaded"), against a
static page of the same size (the bytes of the page, its modules and its font) served by
python3 -m http.server, from its start to the page's load event. Each time of a click runs
from the input event's time stamp to the first frame after the page changed; prints a
Markdown table.
Usage: /usr/bin/python3 bench/edit_bench.py [FONTTAB_EDIT]"""
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "tests", "edit"))
from browser_check import browser  # noqa: E402
from editor import Editor  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402

CLICKS, SAVES, TOOL_RUNS, STARTS = 30, 10, 10, 10
TOOLS = ["shift-up", "shift-down", "shift-left", "shift-right", "flip-horizontal",
         "flip-vertical", "invert", "clear", "paste"]
# The drawing tools whose click on a pixel changes the glyph (the selection's moves it not).
DRAW_TOOLS = ["pencil", "line", "rectangle", "filled-rectangle", "fill"]

# Stores in window.latency the time from the next event of type on the element with testid
# to the first frame after target changed (and, with text, holds text).
MEASURE = """
const [testid, type, target, text] = arguments;
window.latency = null;
let start = null;
const element = document.querySelector(`[data-testid="${testid}"]`);
const watched = document.querySelector(`[data-testid="${target}"]`);
element.addEventListener(type, (e) => { start = e.timeStamp; }, { capture: true, once: true });
const observer = new MutationObserver(() => {
  if (start === null || (text && !watched.textContent.startsWith(text))) return;
  observer.disconnect();
  requestAnimationFrame(() => setTimeout(() => { window.latency = performance.now() - start; }));
});
observer.observe(watched, { childList: true, characterData: true, subtree: true });
"""


def measure(driver, testid, type, target, text, runs):
    times = []
    for _ in range(runs):
        driver.execute_script(MEASURE, testid, type, target, text)
        driver.find_element(By.CSS_SELECTOR, f'[data-testid="{testid}"]').click()
        deadline = time.monotonic() + 10
        while (latency := driver.execute_script("return window.latency")) is None:
            if time.monotonic() > deadline:
                sys.exit(f"no change of {target} after a click on {testid}")
            time.sleep(0.005)
        times.append(latency)
    return times


def open_page(driver, program, path):
    editor = Editor(program, path)
    driver.get(editor.url)
    deadline = time.monotonic() + 10
    status = '[data-testid="status"]'
    while not driver.find_element(By.CSS_SELECTOR, status).text.startswith("Loaded"):
        if time.monotonic() > deadline:
            sys.exit(f"{path} did not load")
        time.sleep(0.01)
    return editor


def row(what, times, target):
    times = sorted(times)
    print(f"| {what}, median of {len(times)} (lowest, highest) | {statistics.median(times):.1f} ms "
          f"({times[0]:.1f}, {times[-1]:.1f}) | {target} |")


def tools_and_undo(driver, name):
    """Each tool on the selected glyph, each time undone; a pixel first makes its rows
    differ, so that every tool changes them."""
    driver.find_element(By.CSS_SELECTOR, '[data-testid="pixel-0-3"]').click()
    driver.find_element(By.CSS_SELECTOR, '[data-testid="copy"]').click()
    undo = []
    for tool in TOOLS:
        if tool == "paste":
            driver.find_element(By.CSS_SELECTOR, '[data-testid="cell-02"]').click()
        times = []
        for _ in range(TOOL_RUNS):
            times += measure(driver, tool, "click", "table", None, 1)
            undo += measure(driver, "undo", "click", "table", None, 1)
        row(f"{tool} to updated table, {name}", times, "16 ms")
    for tool in DRAW_TOOLS:
        driver.find_element(By.CSS_SELECTOR, f'[data-testid="tool-{tool}"]').click()
        times = []
        for _ in range(TOOL_RUNS):
            times += measure(driver, "pixel-2-2", "pointerdown", "table", None, 1)
            undo += measure(driver, "undo", "click", "table", None, 1)
        row(f"{tool} click to updated table, {name}", times, "16 ms")
    driver.find_element(By.CSS_SELECTOR, '[data-testid="tool-pencil"]').click()
    row(f"undo to updated table, {name}", undo, "16 ms")


def page_bytes(editor):
    """The bytes that the page loads before it is usable: the page, its style, its modules
    and its font."""
    total = 0
    for path in ["/", "/page.css", "/page.js"] + [f"/{m}" for m in (
            "document.js", "dom.js", "drawing.js", "grid.js", "overview.js", "panels.js",
            "server.js", "source.js", "tools.js", "view.js")] + ["/api/font"]:
        status, _, body = editor.request("GET", path)
        total += len(body) if status == 200 else 0
    return total


def wait_ready(driver, condition, what):
    deadline = time.monotonic() + 20
    while not driver.execute_script(condition):
        if time.monotonic() > deadline:
            sys.exit(f"{what} never became usable")
        time.sleep(0.002)


def start_up(driver, program, path, work):
    """The start of fonttab-edit to a usable page, against a plain server's static page of
    the same size, alternating."""
    with Editor(program, path) as editor:
        size = page_bytes(editor)
        editor.stop()
    static = os.path.join(work, "static")
    os.makedirs(static, exist_ok=True)
    with open(os.path.join(static, "index.html"), "w") as f:
        head = "<!DOCTYPE html><html><head><meta charset=utf-8><title>x</title></head><body><pre>"
        tail = "</pre></body></html>\n"
        f.write(head + "x" * max(0, size - len(head) - len(tail)) + tail)
    edit, plain = [], []
    for _ in range(STARTS):
        start = time.monotonic()
        with Editor(program, path) as editor:
            driver.get(editor.url)
            wait_ready(driver, "const s = document.querySelector('[data-testid=\"status\"]');"
                       "return s && s.textContent.startsWith('Loaded')", "fonttab-edit's page")
            edit.append((time.monotonic() - start) * 1000)
            editor.stop()
        start = time.monotonic()
        server = subprocess.Popen([sys.executable, "-u", "-m", "http.server", "0", "--bind", "127.0.0.1",
                                   "--directory", static], stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL)
        port = re.search(rb"port (\d+)", server.stdout.readline())[1].decode()
        driver.get(f"http://127.0.0.1:{port}/")
        wait_ready(driver, "return document.readyState === 'complete'", "the static page")
        plain.append((time.monotonic() - start) * 1000)
        server.terminate()
        server.wait()
    return size, edit, plain


def main():
    program = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                              os.path.join(here, "..", "build", "fonttab-edit"))
    work = tempfile.mkdtemp()
    try:
        subprocess.run([sys.executable, os.path.join(here, "make_inputs.py"),
                        os.path.join(here, "..", "fonts", "basic-8.txt"), work], check=True)
        fonts = {"sample font (95 glyphs of 8 rows)": os.path.join(work, "sample.txt"),
                 "largest font (125 glyphs of 255 rows)": os.path.join(work, "largest.txt")}
        shutil.copy(os.path.join(here, "..", "fonts", "basic-8.txt"), fonts["sample font (95 glyphs of 8 rows)"])
        shutil.copy(os.path.join(work, "big-000.txt"), fonts["largest font (125 glyphs of 255 rows)"])
        driver = browser(os.path.join(work, "profile"))
        print("| measure | value | target |")
        print("|---|---|---|")
        try:
            for name, path in fonts.items():
                with open_page(driver, program, path) as editor:
                    row(f"click to updated table, {name}",
                        measure(driver, "pixel-0-0", "pointerdown", "table", None, CLICKS), "16 ms")
                    if "largest" in name:
                        tools_and_undo(driver, name)
                        row(f"save, {name}",
                            measure(driver, "save", "click", "status", "Saved", SAVES), "200 ms")
                    editor.stop()
                size, edit, plain = start_up(driver, program, path, work)
                row(f"start to a usable page, {name}", edit, "")
                row(f"a static page of the same size ({size} bytes), python3 -m http.server",
                    plain, "")
                print(f"| start-up ratio, {name} | {statistics.median(edit) / statistics.median(plain):.2f} "
                      f"| at most 1.5 |")
        finally:
            driver.quit()
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()

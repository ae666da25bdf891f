"""Times fonttab-edit in headless Chromium: from a click on a pixel to the updated table on
the screen, for the sample font and for the largest valid font (125 glyphs of 255 rows);
for the largest font, each glyph tool and an undo, from the click on its button to the
updated table; and a save of the largest font, from the click on Save to "Saved" on the
screen. Each time
runs from the input event's time stamp to the first frame after the page changed; prints a
Markdown table.
Usage: /usr/bin/python3 bench/edit_bench.py [FONTTAB_EDIT]"""
import os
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

CLICKS, SAVES, TOOL_RUNS = 30, 10, 10
TOOLS = ["shift-up", "shift-down", "shift-left", "shift-right", "flip-horizontal",
         "flip-vertical", "invert", "clear", "paste"]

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
        row(f"{tool} to updated table, {name}", times, "50 ms")
    row(f"undo to updated table, {name}", undo, "50 ms")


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
                        measure(driver, "pixel-0-0", "pointerdown", "table", None, CLICKS), "50 ms")
                    if "largest" in name:
                        tools_and_undo(driver, name)
                        row(f"save, {name}",
                            measure(driver, "save", "click", "status", "Saved", SAVES), "200 ms")
                    editor.stop()
        finally:
            driver.quit()
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()

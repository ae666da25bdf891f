"""fonttab-edit in headless Chromium with fonts nobody here drew: --from a PCF, a TrueType font
at a size and a PSF shows the import's notes, and saved is what fonttab-import writes with the
same options; a glyph taken from Terminus into the sample font through the page's panel is,
pixel for pixel, the import's (its rows below the baseline kept), one step that undo takes
back; and a click on one pixel sends that glyph alone and shows the one entry answered.
Usage: from_check.py FONTTAB_IMPORT FONTTAB_EDIT SAMPLE_FONT
A missing browser skips (status 77), a missing font skips its case; under CI=true both fail."""
import json
import os
import shutil
import subprocess
import sys
import tempfile

import browser_check
from browser_check import Page, browser, failures
from editor import Editor

TERMINUS = "/usr/share/fonts/opentype/terminus/terminus-normal.otb"
STARTS = [
    ("a PCF", "/usr/share/fonts/X11/misc/5x8.pcf.gz", []),
    ("a TrueType font at a size", "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", ["--size", "10"]),
    ("a PSF", "/usr/share/consolefonts/spleen-5x8.psfu.gz", ["--codes", "0x20-0x7e"]),
]

# Keeps the bodies of the page's calls and of their answers, in window.calls.
WATCH = """
window.calls = [];
const fetched = window.fetch;
window.fetch = async (path, init) => {
  const response = await fetched(path, init);
  const copy = response.clone();
  window.calls.push({ path, body: init && init.body, answer: await copy.text() });
  return response;
};
"""


def present(path):
    if os.path.exists(path):
        return True
    if os.environ.get("CI") == "true":
        failures.append(f"{path} is missing")
    return False


def rows_of(text, code):
    lines = text.split("\n")
    height = int(lines[0].split()[0])
    at = lines.index(chr(code), 1)
    return [sum(1 << i for i, c in enumerate(r) if c == "#") for r in lines[at + 1: at + 1 + height]]


def starts(driver, importer, program, scratch):
    for what, font, options in STARTS:
        if not present(font):
            continue
        path = os.path.join(scratch, "new.txt")
        if os.path.exists(path):
            os.remove(path)
        want = subprocess.run([importer, *options, font], capture_output=True, text=True)
        with Editor(program, path, "--from", font, *options) as editor:
            page = Page(driver, editor.url)
            if not page.wait_status("Imported"):
                continue
            notes = page.text("diagnostics")
            failures.extend(f"{what}: the note {line!r} is not shown" for line in want.stderr.splitlines()
                            if line not in notes)
            page.click("save")
            page.wait_status("Saved")
            with open(path) as f:
                failures.append(f"{what}: saved is not fonttab-import's") if f.read() != want.stdout else None
            editor.stop()


def panel(driver, importer, program, sample, scratch):
    if not present(TERMINUS):
        return
    path = os.path.join(scratch, "sample.txt")
    shutil.copy(sample, path)
    imported = subprocess.run([importer, "--size", "12", "--codes", "x", TERMINUS],
                              capture_output=True, text=True).stdout
    with Editor(program, path) as editor:
        page = Page(driver, editor.url)
        page.click("cell-78")
        before = page.text("table")
        page.find("source-area").find_element(browser_check.By.TAG_NAME, "summary").click()
        page.find("source-path").send_keys(TERMINUS)
        page.find("source-size").send_keys("12")
        page.click("source-open")
        page.wait(lambda: "glyphs" in page.text("source-note"), "the font opened")
        page.find("source-find").send_keys("x")
        page.wait(lambda: page.driver.find_elements(browser_check.By.CSS_SELECTOR,
                                                    '[data-testid="source-U+0078"]'), "the glyph of x")
        page.click("source-U+0078")
        page.wait(lambda: page.text("table") != before, "the table after the glyph was taken")
        want = rows_of(imported, 0x78)[4:]  # its 2 rows below the baseline kept, of 12
        got = [sum(1 << c for c in range(7) if page.pixel_on(r, c)) for r in range(8)]
        if got != want:
            failures.append(f"the glyph taken: {got}, the import's {want}")
        page.click("save")
        page.wait_status("Saved")
        with open(path) as f:
            if rows_of(f.read(), 0x78) != want:
                failures.append("the glyph saved is not the one taken")
        page.click("undo")
        page.wait(lambda: page.text("table") == before, "the table after undoing the glyph taken")

        # One pixel: one glyph sent, one entry answered and shown.
        driver.execute_script(WATCH)
        shown = page.text("table")
        page.click("pixel-0-0")
        page.wait(lambda: page.text("table") != shown, "the table after a click")
        page.wait(lambda: page.find("table").get_attribute("aria-busy") == "false", "the answer")
        calls = [c for c in driver.execute_script("return window.calls") if c["path"] == "/api/change"]
        sent = [json.loads(c["body"]) for c in calls]
        answered = [json.loads(c["answer"]) for c in calls]
        if [[g["code"] for g in s["glyphs"]] for s in sent] != [[0x78]]:
            failures.append(f"a click sent {[s['glyphs'] for s in sent]}")
        elif [[code for code, _ in a["entries"]] for a in answered] != [[0x78]]:
            failures.append(f"a click was answered {answered}")
        editor.stop()


def main():
    importer, program, sample = map(os.path.abspath, sys.argv[1:4])
    for tool in (browser_check.CHROMIUM, browser_check.DRIVER):
        if not os.access(tool, os.X_OK):
            browser_check.unavailable(f"needs {tool} (Debian chromium and chromium-driver)")
    scratch = tempfile.mkdtemp()
    driver = browser(os.path.join(scratch, "profile"))
    try:
        starts(driver, importer, program, scratch)
        panel(driver, importer, program, sample, scratch)
    finally:
        driver.quit()
        shutil.rmtree(scratch)
    for failure in failures:
        print("FAIL:", failure)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()

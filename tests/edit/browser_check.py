"""fonttab-edit in a real browser, headless Chromium driven by Selenium: a font loaded, a glyph
drawn by clicks, a drag and the keyboard, saved with Ctrl+S and converted by fonttab into the
drawn table; a save refused after a change on disk with the drawing kept, then an overwrite;
a new font made with a height, glyphs added and removed; and a screenshot for the README.
Usage: browser_check.py FONTTAB FONTTAB_EDIT SAMPLE_FONT SCREENSHOT
A missing browser or Selenium skips (status 77), and fails under CI=true."""
import os
import shutil
import subprocess
import sys
import tempfile

from editor import Editor

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def unavailable(reason):
    print(reason)
    sys.exit(1 if os.environ.get("CI") == "true" else 77)


try:
    from selenium import webdriver
    from selenium.webdriver.chrome.options import Options
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
    from selenium.webdriver.support.ui import WebDriverWait
except ImportError:
    unavailable("needs Selenium for this Python (Debian python3-selenium)")

CHROMIUM, DRIVER = "/usr/bin/chromium", "/usr/bin/chromedriver"

# The glyph drawn at 0x01: the rows as drawn, "#" set, the leftmost pixel bit 0.
SMILE = [".#####.", "#.....#", "#.#.#.#", "#.....#", "#.#.#.#", "#..#..#", ".#####.", "......."]


def row_value(row):
    return sum(1 << i for i, c in enumerate(row) if c == "#")


def glyph_entry(code, rows):
    """A glyph's entry as the README gives the table."""
    char = f"    /* Char '{chr(code)}', ASCII code 0x{code:x} */\n\t{{\n"
    return char + "".join(f"\t0x{r:x},\n" for r in rows) + "    },\n"


def empty_entry(code):
    return f"    /* ASCII code 0x{code:x} */ {{0}},\n"


def browser(user_data):
    options = Options()
    options.binary_location = CHROMIUM
    for flag in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", "--window-size=1280,860", f"--user-data-dir={user_data}"):
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium's sandbox refuses to run as root
    return webdriver.Chrome(service=Service(DRIVER), options=options)


class Page:
    def __init__(self, driver, url):
        self.driver = driver
        driver.get(url)
        self.wait_status("Loaded", "does not exist")

    def find(self, testid):
        return self.driver.find_element(By.CSS_SELECTOR, f'[data-testid="{testid}"]')

    def text(self, testid):
        return self.find(testid).get_property("textContent")

    def wait(self, condition, what):
        try:
            WebDriverWait(self.driver, 10, poll_frequency=0.05).until(lambda _: condition())
        except Exception:
            failures.append(f"waited in vain for {what}; status {self.text('status')!r}")
            return False
        return True

    def wait_status(self, *starts):
        return self.wait(lambda: any(s in self.text("status") for s in starts), f"status {starts}")

    def click(self, testid):
        self.find(testid).click()

    def pixel_on(self, row, column):
        return "on" in self.find(f"pixel-{row}-{column}").get_attribute("class").split()

    def cell_levels(self, code):
        """The grey levels in code's cell of the overview, from dark to light."""
        return self.driver.execute_script(
            "const c = arguments[0], data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;"
            "return [...new Set(data.filter((_, i) => i % 4 == 0))].sort((a, b) => a - b)",
            self.find(f"cell-{code:02x}"))


def draw_smile(page):
    """Draws SMILE by clicks, drags along rows 0 and 6, the keyboard for the bottom of the
    mouth, and a pixel set and cleared again."""
    drag = ActionChains(page.driver)
    for row in (0, 6):
        drag.click_and_hold(page.find(f"pixel-{row}-1"))
        for column in range(2, 6):
            drag.move_to_element(page.find(f"pixel-{row}-{column}"))
        drag.release()
    drag.perform()
    for row in range(len(SMILE)):
        for column, c in enumerate(SMILE[row]):
            if c == "#" and row not in (0, 6) and (row, column) != (5, 3):
                page.click(f"pixel-{row}-{column}")
    page.click("pixel-7-0")
    page.click("pixel-7-0")  # and cleared
    # From the cursor at (7, 0): up two, right three, Space.
    grid = page.find("grid")
    grid.send_keys(Keys.ARROW_UP, Keys.ARROW_UP, Keys.ARROW_RIGHT, Keys.ARROW_RIGHT,
                   Keys.ARROW_RIGHT, Keys.SPACE)


def fonttab_table(fonttab, path):
    run = subprocess.run([fonttab, path], capture_output=True, text=True)
    check(run.returncode == 0 and run.stderr == "", f"fonttab {path}: {run.returncode} {run.stderr}")
    return run.stdout


def existing_font(driver, fonttab, program, sample, scratch, screenshot):
    path = os.path.join(scratch, "basic.txt")
    shutil.copy(sample, path)
    before = fonttab_table(fonttab, path)
    # Given as a relative path, as a user would, which the page shows.
    with Editor(program, "basic.txt", cwd=scratch) as editor:
        page = Page(driver, editor.url)
        check(page.text("table") == before, "the table as loaded is not fonttab's")
        check(page.text("path") == "basic.txt", f"the path shown: {page.text('path')!r}")
        # A missing glyph looks unlike a blank one, as on the sheet.
        levels = [page.cell_levels(code) for code in (0x01, 0x20, 0x41)]
        check(levels == [[200], [255], [0, 255]],
              f"the overview's cells for a missing, a blank and an inked glyph: {levels}")
        page.click("cell-21")
        page.click("remove-glyph")
        page.click("cell-01")
        check(page.find("add-glyph").is_enabled(), "0x01 cannot be added")
        page.click("add-glyph")
        draw_smile(page)
        rows = [row_value(r) for r in SMILE]
        want = (before.replace(empty_entry(1), glyph_entry(1, rows))
                .replace(glyph_entry(0x21, [0x8, 0x8, 0x8, 0x8, 0x8, 0x0, 0x8, 0x0]), empty_entry(0x21)))
        check(want.count("Char") == before.count("Char"), "the expected table is not made")
        page.wait(lambda: page.text("table") == want, "the drawn table")
        ActionChains(driver).key_down(Keys.CONTROL).send_keys("s").key_up(Keys.CONTROL).perform()
        page.wait_status("Saved")
        check(fonttab_table(fonttab, path) == want, "fonttab's table of the saved file")
        driver.save_screenshot(screenshot)

        # A change on disk: the save is refused, explained, and the drawing kept; an
        # overwrite then saves it.
        with open(path, "w") as f:
            f.write("1\nA\n#......\n")
        page.click("pixel-7-6")
        page.click("save")
        page.wait_status("Not saved")
        status = page.text("status")
        check("changed" in status and "still here" in status, f"the conflict explained: {status!r}")
        check(page.find("overwrite").is_displayed(), "no way to overwrite")
        check(page.pixel_on(7, 6) and page.pixel_on(5, 3), "the drawing lost after a conflict")
        with open(path) as f:
            check(f.read() == "1\nA\n#......\n", "a refused save wrote the file")
        page.click("overwrite")
        page.wait_status("Saved")
        rows[7] = 0x40
        check(fonttab_table(fonttab, path) == want.replace(glyph_entry(1, rows[:7] + [0]),
                                                            glyph_entry(1, rows)),
              "fonttab's table of the overwritten file")
        check(not page.find("overwrite").is_displayed(), "overwrite offered after a save")

        # The page's files come from the program alone, and run without errors.
        origin = f"http://127.0.0.1:{editor.port}/"
        urls = driver.execute_script(
            "return performance.getEntriesByType('resource').map(e => e.name)")
        check(urls and all(u.startswith(origin) for u in urls), f"requests elsewhere: {urls}")
        errors = [e for e in driver.get_log("browser") if e["level"] == "SEVERE"
                  and "status of 409" not in e["message"]]
        check(not errors, f"the browser's errors: {errors}")
        status, _ = editor.stop()
        check(status == 0, f"fonttab-edit's status {status}")


def new_font(driver, fonttab, program, scratch):
    path = os.path.join(scratch, "new-font.txt")
    with Editor(program, path) as editor:
        page = Page(driver, editor.url)
        check("does not exist" in page.text("status"), f"a new font: {page.text('status')!r}")
        height = page.find("height")
        height.clear()
        height.send_keys("3")
        page.click("set-height")
        page.click("cell-0a")
        check(not page.find("add-glyph").is_enabled(), "a glyph for 0x0a can be added")
        page.click("cell-41")
        page.click("add-glyph")
        for row, column in ((0, 0), (1, 1), (2, 6)):
            page.click(f"pixel-{row}-{column}")
        page.click("cell-42")
        page.click("pixel-1-1")  # drawing adds the glyph
        page.click("remove-glyph")
        page.click("cell-43")
        page.click("add-glyph")
        want = ("uint8_t new_font[128][3] = {\n" + "".join(empty_entry(c) for c in range(0x41))
                + glyph_entry(0x41, [0x1, 0x2, 0x40]) + empty_entry(0x42)
                + glyph_entry(0x43, [0, 0, 0]) + "};\n\n")
        page.wait(lambda: page.text("table") == want, "the new font's table")
        check([page.cell_levels(0x42), page.cell_levels(0x43)] == [[200], [255]],
              "a removed glyph looks like a blank one")
        page.click("save")
        page.wait_status("Saved")
        check(os.path.exists(path) and fonttab_table(fonttab, path) == want,
              "fonttab's table of the new font")
        editor.stop()


def main():
    fonttab, program, sample, screenshot = map(os.path.abspath, sys.argv[1:])
    for tool in (CHROMIUM, DRIVER):
        if not os.access(tool, os.X_OK):
            unavailable(f"needs {tool} (Debian chromium and chromium-driver)")
    os.makedirs(os.path.dirname(screenshot), exist_ok=True)
    scratch = tempfile.mkdtemp()
    driver = browser(os.path.join(scratch, "profile"))
    try:
        existing_font(driver, fonttab, program, sample, scratch, screenshot)
        new_font(driver, fonttab, program, scratch)
    finally:
        driver.quit()
        shutil.rmtree(scratch)
    for failure in failures:
        print("FAIL:", failure)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()

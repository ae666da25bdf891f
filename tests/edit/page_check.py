"""fonttab-edit's page in headless Chromium, one group of cases a run:
  rejected  a file with a typo in glyph B loads whole; a save names what it would drop and
            needs a confirmation; the row mended in the page saves the file byte for byte;
            a wrong height shows the rows it leaves over, and the right one reads them back
  undo      a drawing undone step by step back to the file as loaded, and redone; a history
            of more than 1,000 steps
  tools     each glyph tool, by its button and by its key, against the rows it must give
  keyboard  the keyboard alone: select a code, draw, change the height, save; every button
            reached by Tab and named; a warning before leaving unsaved changes
  layout    heights 1, 5, 8, 40 and 255 in a 1280 by 800 window, each in a screenshot, and
            then every height from 1 to 255: no horizontal scroll bar,
            square grid pixels large enough to click, cells of the glyph's aspect
  preview   the preview text drawn in the font as it stands, updated as you draw, pixel for
            pixel what fonttab-sheet --text-only draws
  texts     text from the file shown as characters, a byte of no character as \\xHH, and
            typed text saved as UTF-8; a new height keeps the rest of the height line; a
            row with a character that is no pixel marked in the overview, the grid and the
            diagnostics, and saved as it stands
Usage: page_check.py GROUP FONTTAB FONTTAB_EDIT FONTTAB_SHEET SAMPLE_FONT OUTPUT_DIR
A missing browser or Selenium skips (status 77), and fails under CI=true."""
import io
import os
import shutil
import subprocess
import sys
import tempfile

import browser_check
from browser_check import browser, check, empty_entry, fonttab_table, glyph_entry, row_value
from editor import Editor

try:
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
except ImportError:
    browser_check.unavailable("needs Selenium for this Python (Debian python3-selenium)")


class Page(browser_check.Page):
    def __init__(self, driver, url, *starts):
        self.driver = driver
        driver.get(url)
        self.wait_status(*(starts or ("Loaded", "does not exist")))

    def settled(self):
        """Waits until no rendering is on its way, and returns the table."""
        self.wait(lambda: self.find("table").get_attribute("aria-busy") == "false",
                  "the rendering to settle")
        return self.text("table")

    def keys(self, *keys):
        ActionChains(self.driver).send_keys(*keys).perform()

    def control(self, key, shift=False):
        chain = ActionChains(self.driver).key_down(Keys.CONTROL)
        if shift:
            chain.key_down(Keys.SHIFT)
        chain.send_keys(key)
        if shift:
            chain.key_up(Keys.SHIFT)
        chain.key_up(Keys.CONTROL).perform()

    def active(self):
        return self.driver.execute_script(
            "const e = document.activeElement; return e && (e.dataset.testid || e.id || e.tagName)")

    def focus(self, testid):
        self.driver.execute_script("arguments[0].focus()", self.find(testid))

    def table_has(self, entry, what):
        return self.wait(lambda: entry in self.text("table"), what)


def write(path, text):
    with open(path, "wb") as f:
        f.write(text)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def description(height, glyphs):
    """A description of height rows: glyphs is {code: [rows as "#" and "."]}."""
    text = f"{height}\n"
    for code in sorted(glyphs):
        text += chr(code) + "\n" + "".join(r + "\n" for r in glyphs[code])
    return text.encode()


def rejected(driver, tools, scratch):
    sample = read(tools["sample"])
    lines = sample.split(b"\n")
    b = lines.index(b"B")
    row = lines[b + 3]
    lines[b + 3] = row[:6]
    text = b"\n".join(lines)
    path = os.path.join(scratch, "mid.txt")
    write(path, text)
    block_lines = f"lines {b + 1} to {b + 9}"
    os.mkdir(os.path.join(scratch, "want"))
    write(os.path.join(scratch, "want", "mid.txt"), sample)
    want_table = fonttab_table(tools["fonttab"], os.path.join(scratch, "want", "mid.txt"))
    with Editor(tools["edit"], "mid.txt", cwd=scratch) as editor:
        page = Page(driver, editor.url, "does not accept")
        check(page.text("selected") == "Glyph 0x42 'B'", f"selected first: {page.text('selected')}")
        field = page.find("row-text-2")
        check(field.get_property("value") == row[:6].decode(), "the typo is not shown as text")
        inked = [c for c in range(128) if page.cell_levels(c) != [200]]
        check(len(inked) == sample.count(b"\n") // 9, f"{len(inked)} glyphs loaded of a rejected file")

        # A save names what it would drop and waits for a confirmation; Cancel keeps all.
        page.click("save")
        page.wait(lambda: page.find("drop-dialog").get_attribute("open") is not None, "the question")
        items = [li.text for li in page.find("drop-list").find_elements(By.TAG_NAME, "li")]
        check(items == [f"glyph block 0x42 'B' ({block_lines})"], f"what a save would drop: {items}")
        page.click("drop-cancel")
        check(read(path) == text, "a save that was not confirmed wrote the file")

        # An edit of the row as text is a step that undo takes back.
        field.send_keys("x")
        page.wait(lambda: page.find("undo").is_enabled(), "undo after an edit of the row")
        page.click("undo")
        page.wait(lambda: field.get_property("value") == row[:6].decode(), "the row's edit undone")

        # The row mended as text in the page: the grid draws it, and the file saved is the
        # sample byte for byte.
        field.send_keys(Keys.CONTROL, "a")
        field.send_keys(row.decode())
        page.wait(lambda: page.driver.find_elements(By.CSS_SELECTOR, '[data-testid="pixel-2-0"]'),
                  "the mended row drawn")
        page.wait(lambda: page.text("table") == want_table, "the mended table")
        page.control("s")
        page.wait_status("Saved")
        check(read(path) == sample, "the mended file is not the sample byte for byte")
        check(page.find("drop-dialog").get_attribute("open") is None, "a question for a valid font")

        # A confirmed save drops exactly glyph B's block; undo brings it back to the page.
        write(path, text)
        page = Page(driver, editor.url, "does not accept")
        page.click("save")
        page.wait(lambda: page.find("drop-dialog").get_attribute("open") is not None, "the question")
        page.click("drop-save")
        page.wait_status("Saved")
        block = b"\n".join(text.split(b"\n")[b: b + 9]) + b"\n"
        check(read(path) == text.replace(block, b""), "the confirmed save wrote more or less than all but B")
        check(page.cell_levels(0x42) == [200], "glyph B stays in the page after it was dropped")
        page.click("undo")
        page.wait(lambda: page.cell_levels(0x42) != [200], "glyph B back after an undo")
        editor.stop()

    # A wrong height: each block's last row stands where the next block should begin, shown
    # as a line to mend; the right height, applied by Enter, reads them back into the blocks.
    write(path, b"7" + sample[1:])
    with Editor(tools["edit"], "mid.txt", cwd=scratch) as editor:
        page = Page(driver, editor.url, "does not accept")
        check(page.find("texts-area").is_displayed(), "no lines to mend after a wrong height")
        check(page.find("text-0").get_property("value") == sample.split(b"\n")[9].decode() + "\n",
              f"the line after the first block: {page.find('text-0').get_property('value')!r}")
        field = page.find("height")
        field.send_keys(Keys.CONTROL, "a")
        field.send_keys("8", Keys.ENTER)
        page.wait(lambda: page.text("table") == want_table, "the table at the right height")
        check(not page.find("texts-area").is_displayed(), "lines to mend at the right height")
        page.click("save")
        page.wait_status("Saved")
        check(read(path) == sample, "the file at the right height is not the sample byte for byte")
        editor.stop()


def undo(driver, tools, scratch):
    path = os.path.join(scratch, "basic.txt")
    shutil.copy(tools["sample"], path)
    original = read(path)
    with Editor(tools["edit"], path) as editor:
        page = Page(driver, editor.url)
        tables = [page.settled()]

        def drag(row):
            chain = ActionChains(driver).click_and_hold(page.find(f"pixel-{row}-0"))
            for column in range(1, 5):
                chain.move_to_element(page.find(f"pixel-{row}-{column}"))
            chain.release().perform()

        def paste():
            page.control("c")
            page.click("cell-02")
            page.control("v")

        def height():
            field = page.find("height")
            field.send_keys(Keys.CONTROL, "a")
            field.send_keys("10", Keys.ENTER)

        steps = [
            ("a click on a missing glyph", lambda: (page.click("cell-01"), page.click("pixel-0-0"))),
            ("a drag", lambda: drag(1)),
            ("a flip", lambda: page.click("flip-vertical")),
            ("a paste", paste),
            ("a removal", lambda: (page.click("cell-41"), page.click("remove-glyph"))),
            ("a height", height),
            ("a pixel by the keyboard", lambda: (page.click("cell-01"), page.find("grid").send_keys(Keys.SPACE))),
        ]
        for what, act in steps:
            act()
            page.wait(lambda: page.text("table") != tables[-1], f"the table after {what}")
            tables.append(page.settled())
        # Back one step at a time, by the button and by both keys; then forward again.
        for i in range(len(steps), 0, -1):
            if i % 2:
                page.click("undo")
            else:
                page.focus("overview")
                page.control("z")
            page.wait(lambda: page.text("table") == tables[i - 1], f"the table after undoing {steps[i - 1][0]}")
        check(not page.find("undo").is_enabled(), "undo offered at the file as loaded")
        page.click("save")
        page.wait_status("Saved")
        check(read(path) == original, "the file after undoing everything is not the file as loaded")
        for i in range(1, len(steps) + 1):
            if i % 3 == 0:
                page.click("redo")
            else:
                page.focus("overview")
                page.control("z", shift=True) if i % 3 == 1 else page.control("y")
            page.wait(lambda: page.text("table") == tables[i], f"the table after redoing {steps[i - 1][0]}")
        check(not page.find("redo").is_enabled(), "redo offered at the last step")

        # More than a thousand steps, each undone.
        many = 1201
        page.focus("grid")
        driver.execute_script("""
            const grid = document.querySelector('[data-testid="grid"]');
            for (let i = 0; i < arguments[0]; ++i)
              grid.dispatchEvent(new KeyboardEvent("keydown", { key: " ", bubbles: true }));
        """, many)
        page.wait(lambda: page.text("table") != tables[-1], "the table after many steps")
        driver.execute_script("""
            for (let i = 0; i < arguments[0]; ++i)
              document.body.dispatchEvent(new KeyboardEvent("keydown", { key: "z", ctrlKey: true, bubbles: true }));
        """, many)
        page.wait(lambda: page.settled() == tables[-1], f"the table after undoing {many} steps")
        page.click("undo")
        page.wait(lambda: page.text("table") == tables[-2], f"the step before the {many}")
        editor.stop()


# Glyph A of the tools' font, and what each tool makes of it.
TOOL_GLYPH = ["#......", "##.....", ".#.#...", "......#"]
TOOLS = [  # testid, key, rows after
    ("shift-up", (Keys.SHIFT, Keys.ARROW_UP), [0x03, 0x0a, 0x40, 0x00]),
    ("shift-down", (Keys.SHIFT, Keys.ARROW_DOWN), [0x00, 0x01, 0x03, 0x0a]),
    ("shift-left", (Keys.SHIFT, Keys.ARROW_LEFT), [0x00, 0x01, 0x05, 0x20]),
    ("shift-right", (Keys.SHIFT, Keys.ARROW_RIGHT), [0x02, 0x06, 0x14, 0x00]),
    ("flip-horizontal", ("h",), [0x40, 0x60, 0x28, 0x01]),
    ("flip-vertical", ("v",), [0x40, 0x0a, 0x03, 0x01]),
    ("invert", ("i",), [0x7e, 0x7c, 0x75, 0x3f]),
    ("clear", (Keys.DELETE,), [0x00, 0x00, 0x00, 0x00]),
]


def glyph_tools(driver, tools, scratch):
    path = os.path.join(scratch, "tools.txt")
    write(path, description(4, {0x41: TOOL_GLYPH}))
    original = [row_value(r) for r in TOOL_GLYPH]
    with Editor(tools["edit"], path) as editor:
        page = Page(driver, editor.url)
        check(page.text("selected") == "Glyph 0x41 'A'", "A is not selected")
        for testid, key, rows in TOOLS:
            for how in ("button", "key"):
                if how == "button":
                    page.click(testid)
                else:
                    # In the overview, Shift and an arrow extend the range: the keys go to
                    # the grid.
                    page.focus("grid")
                    page.keys(*key) if len(key) == 1 else (
                        ActionChains(driver).key_down(key[0]).send_keys(key[1]).key_up(key[0]).perform())
                page.table_has(glyph_entry(0x41, rows), f"{testid} by its {how}")
                page.focus("overview")
                page.control("z")
                page.table_has(glyph_entry(0x41, original), f"{testid} by its {how} undone")
        # Copy and paste, by the keys and by the button.
        page.focus("overview")
        page.control("c")
        page.click("cell-42")
        page.control("v")
        page.click("cell-43")
        page.click("paste")
        page.table_has(glyph_entry(0x42, original) + glyph_entry(0x43, original), "the pasted glyphs")
        editor.stop()


def keyboard(driver, tools, scratch):
    path = os.path.join(scratch, "typed.txt")
    with Editor(tools["edit"], path) as editor:
        page = Page(driver, editor.url)
        # Every button that can be used is reached by Tab, and has a name.
        reached = []
        for _ in range(200):
            page.keys(Keys.TAB)
            reached.append(page.active())
        buttons = driver.execute_script("""
            return [...document.querySelectorAll("button")].filter(b => !b.disabled && b.offsetParent)
              .map(b => [b.dataset.testid || b.id, (b.getAttribute("aria-label") || b.textContent).trim()])""")
        for testid, name in buttons:
            check(testid in reached, f"Tab does not reach {testid}")
            check(name, f"button {testid} has no name")
        check("overview" in reached and "grid" in reached and "height" in reached,
              f"Tab does not reach the overview, the grid and the height: {set(reached)}")

        # Select a code, draw, change the height, save: with keys alone.
        driver.find_element(By.TAG_NAME, "body").click()
        for _ in range(60):
            if page.active() == "overview":
                break
            page.keys(Keys.TAB)
        check(page.active() == "overview", "Tab never reached the overview")
        page.keys(Keys.ARROW_RIGHT, Keys.ARROW_DOWN, Keys.ARROW_UP, Keys.ARROW_LEFT, Keys.ARROW_LEFT)
        check(page.text("selected") == "Glyph 0x40 '@'", f"arrows selected {page.text('selected')}")
        page.keys(Keys.ARROW_RIGHT, Keys.ENTER)
        check(page.active() == "grid", f"Enter opened {page.active()}, not the grid")
        page.keys(Keys.SPACE, Keys.ARROW_RIGHT, Keys.ARROW_RIGHT, Keys.ARROW_DOWN, Keys.SPACE)
        for _ in range(40):
            if page.active() == "height":
                break
            ActionChains(driver).key_down(Keys.SHIFT).send_keys(Keys.TAB).key_up(Keys.SHIFT).perform()
        check(page.active() == "height", "Shift+Tab never reached the height")
        page.keys(Keys.CONTROL + "a", "3", Keys.ENTER)
        page.wait(lambda: page.pixel_on(1, 2) and len(page.driver.find_elements(
            By.CSS_SELECTOR, '#grid div[data-row="2"]')) == 7, "the grid of 3 rows")
        leave = "const e = new Event('beforeunload', { cancelable: true }); window.dispatchEvent(e); return e.defaultPrevented"
        check(driver.execute_script(leave), "no warning before leaving unsaved changes")
        page.control("s")
        page.wait_status("Saved")
        check(read(path) == b"3\nA\n#......\n..#....\n.......\n", f"the typed font: {read(path)!r}")
        check(not driver.execute_script(leave), "a warning before leaving a saved font")
        editor.stop()


def layout(driver, tools, scratch):
    driver.set_window_size(1280, 800)
    inner = driver.execute_script("return [innerWidth, innerHeight]")
    driver.set_window_size(1280 + 1280 - inner[0], 800 + 800 - inner[1])
    inner = driver.execute_script("return [innerWidth, innerHeight]")
    check(inner == [1280, 800], f"the window is {inner}")
    # What the page's layout must be at a height: no scroll bar of the page's own; the grid
    # whole in the window up to 24 rows, and scrolled in its box beyond; square grid pixels
    # large enough to click; cells of the glyph's aspect within 32 by 80.
    measure = """
        const h = arguments[0], root = document.documentElement, wrong = [];
        const box = (id) => document.querySelector(`[data-testid="${id}"]`).getBoundingClientRect();
        const grid = box("grid"), pixel = box("pixel-0-0"), cell = box("cell-41");
        const gridBox = document.getElementById("grid-box");
        if (root.scrollWidth > root.clientWidth) wrong.push(`${root.scrollWidth} px wide`);
        if (root.scrollHeight > root.clientHeight) wrong.push(`${root.scrollHeight} px high`);
        if (h <= 24 && (grid.bottom > innerHeight || gridBox.scrollHeight > gridBox.clientHeight))
          wrong.push(`the grid reaches ${grid.bottom} px, its box scrolls ${gridBox.scrollHeight}`);
        if (grid.top > innerHeight / 2) wrong.push(`the grid begins at ${grid.top} px`);
        if (gridBox.scrollWidth > gridBox.clientWidth) wrong.push(`the grid's box scrolls sideways`);
        if (pixel.width !== pixel.height || pixel.width < 14) wrong.push(`pixels of ${pixel.width} by ${pixel.height}`);
        if (Math.abs(cell.width / cell.height / (7 / h) - 1) > 0.02 || cell.width > 33 || cell.height > 81)
          wrong.push(`a cell of ${cell.width} by ${cell.height}`);
        return wrong"""
    for height in (1, 5, 8, 16, 24, 40, 255):
        path = os.path.join(scratch, f"height-{height}.txt")
        write(path, description(height, {0x41: [("#" * 7)[: 1 + y % 7].ljust(7, ".") for y in range(height)],
                                         0x7e: ["#.#.#.#"] * height}))
        with Editor(tools["edit"], path) as editor:
            page = Page(driver, editor.url)
            driver.save_screenshot(os.path.join(tools["output"], f"edit-height-{height}.png"))
            wrong = driver.execute_script(measure, height)
            check(wrong == [], f"height {height}: {wrong}")
            # The lowest row can be clicked.
            page.click(f"pixel-{height - 1}-6")
            page.wait(lambda: page.pixel_on(height - 1, 6), f"height {height}: the lowest right pixel drawn")
            editor.stop()
    # Every height on one page, set as the height field sets it, each measured as soon as
    # the page has laid it out.
    path = os.path.join(scratch, "every-height.txt")
    write(path, description(8, {0x41: ["#......"] * 8}))
    with Editor(tools["edit"], path) as editor:
        page = Page(driver, editor.url)
        wrong = driver.execute_script("""
            const measure = new Function(arguments[0]), wrong = [];
            for (let h = 1; h <= 255; ++h) {
              document.querySelector('[data-testid="height"]').value = h;
              document.querySelector('[data-testid="set-height"]').click();
              const found = measure.call(null, h);
              if (found.length > 0) wrong.push([h, ...found]);
            }
            return wrong""", measure)
        check(wrong == [], f"heights whose layout is wrong: {wrong[:5]}")
        page.settled()
        editor.stop()


def sheet_text(tools, path, text):
    """The grey levels of fonttab-sheet --text-only's PNG, decoded by Pillow, as rows."""
    from PIL import Image
    run = subprocess.run([tools["sheet"], "--scale", "1", "--text-only", "--text", text, path],
                         capture_output=True)
    check(run.returncode == 0, f"fonttab-sheet --text-only: {run.returncode} {run.stderr!r}")
    image = Image.open(io.BytesIO(run.stdout))
    return image.convert("L"), image.size


def preview(driver, tools, scratch):
    path = os.path.join(scratch, "basic.txt")
    shutil.copy(tools["sample"], path)
    text = "Hi\\x01!\\\\"
    with Editor(tools["edit"], path) as editor:
        page = Page(driver, editor.url)
        field = page.find("preview-text")
        field.send_keys(Keys.CONTROL, "a")
        field.send_keys(text)
        levels = lambda: driver.execute_script("""
            const c = document.querySelector('[data-testid="preview"]');
            const d = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
            return [c.width, c.height, Array.from(d.filter((_, i) => i % 4 == 0))]""")
        width, height, shown = levels()
        # What the test reads of the sample itself: H, i, no glyph at 0x01, !, a backslash.
        lines = read(path).decode().split("\n")
        rows = {lines[i][0]: lines[i + 1: i + 9] for i in range(1, len(lines) - 8, 9)}
        want = []
        for y in range(8):
            for c in "Hi\x01!\\":
                want += [200] * 7 if c not in rows else [0 if p == "#" else 255 for p in rows[c][y]]
        check((width, height) == (35, 8) and shown == want, f"the preview of {text!r}: {width} x {height}")
        image, size = sheet_text(tools, path, text)
        # The sheet's text alone has a margin of 2 pixels at scale 1.
        sheet = [image.getpixel((2 + x, 2 + y)) for y in range(8) for x in range(35)]
        check(size == (39, 12) and sheet == shown, f"the sheet's text is not the preview: {size}")
        # Updated as you draw: a pixel of H appears in the preview at once.
        page.click("cell-48")
        page.click("pixel-0-3")
        _, _, after = levels()
        check(after[3] == 0 and after[:3] == shown[:3] and after[4:] == shown[4:],
              "the preview does not show the pixel drawn")
        editor.stop()


def texts(driver, tools, scratch):
    path = os.path.join(scratch, "texts.txt")
    write(path, b"4\nA\n#......\n#.o...#\n..#....\n...#...\nB\n#......\ncaf\xc3\xa9\n..#....\n...#...\n")
    with Editor(tools["edit"], path) as editor:
        page = Page(driver, editor.url, "does not accept")
        # B's row of five bytes is text to mend, in characters.
        check(page.text("selected") == "Glyph 0x42 'B'", f"selected first: {page.text('selected')}")
        field = page.find("row-text-1")
        check(field.get_property("value") == "café", f"the row as text: {field.get_property('value')!r}")

        # A's row "#.o...#": marked in the overview and, from column 2 on, in the grid; its
        # warning among the diagnostics.
        warning = "Line 4, containing '#.o...#', has 'o' in column 2: columns 2 to 6 count as clear"
        check(warning in page.text("diagnostics"), f"the diagnostics: {page.text('diagnostics')!r}")
        marks = lambda code: "stray" in driver.find_element(By.ID, f"code-{code:02x}").get_attribute("class").split()
        check(marks(0x41) and not marks(0x42), "the cells marked are not A's alone")
        page.click("cell-41")
        page.wait(lambda: page.text("selected") == "Glyph 0x41 'A'", "A selected")
        marked = [(r, c) for r in range(4) for c in range(7)
                  if "stray" in page.find(f"pixel-{r}-{c}").get_attribute("class").split()]
        check(marked == [(1, c) for c in range(2, 7)], f"the pixels marked in A's grid: {marked}")
        check(page.pixel_on(1, 0) and not page.pixel_on(1, 6), "A's row 1 not drawn as 0x1")

        # B's row typed with an é: the file saved holds it in UTF-8, and A's row as it stood.
        page.click("cell-42")
        page.wait(lambda: page.text("selected") == "Glyph 0x42 'B'", "B selected")
        field = page.find("row-text-1")
        field.send_keys(Keys.CONTROL, "a")
        field.send_keys("né....")
        page.settled()
        page.control("s")
        page.wait_status("Saved")
        want = b"4\nA\n#......\n#.o...#\n..#....\n...#...\nB\n#......\nn\xc3\xa9....\n..#....\n...#...\n"
        check(read(path) == want, f"the file saved: {read(path)!r}")
        page.wait(lambda: marks(0x42), "B's typed row marked once saved")
        editor.stop()

    # A new height keeps what follows the numeral of the height line, a byte of no
    # character in it too.
    write(path, b"4 caf\xc3\xa9 \xe9 from t.bdf at 4 px\nA\n#......\n.#.....\n..#....\n...#...\n")
    with Editor(tools["edit"], path) as editor:
        page = Page(driver, editor.url)
        height = page.find("height")
        height.send_keys(Keys.CONTROL, "a")
        height.send_keys("5", Keys.ENTER)
        page.wait(lambda: len(page.driver.find_elements(By.CSS_SELECTOR, '#grid div[data-row="4"]')) == 7,
                  "the grid of 5 rows")
        page.control("s")
        page.wait_status("Saved")
        want = b"5 caf\xc3\xa9 \xe9 from t.bdf at 4 px\nA\n#......\n.#.....\n..#....\n...#...\n.......\n"
        check(read(path) == want, f"the file at a new height: {read(path)!r}")
        editor.stop()

    # A byte of no character shows as \\xHH, and comes back as that byte.
    write(path, b"1\nA\n#\xe9\n")
    with Editor(tools["edit"], path) as editor:
        page = Page(driver, editor.url, "does not accept")
        field = page.find("row-text-0")
        check(field.get_property("value") == "#\\xe9", f"a byte of no character: {field.get_property('value')!r}")
        field.send_keys(Keys.END, ".....")
        page.settled()
        page.control("s")
        page.wait_status("Saved")
        check(read(path) == b"1\nA\n#\xe9.....\n", f"the byte typed after: {read(path)!r}")
        editor.stop()


GROUPS = {"rejected": rejected, "undo": undo, "tools": glyph_tools, "keyboard": keyboard,
          "layout": layout, "preview": preview, "texts": texts}


def main():
    group = sys.argv[1]
    fonttab, program, sheet, sample, output = map(os.path.abspath, sys.argv[2:7])
    tools = {"fonttab": fonttab, "edit": program, "sheet": sheet, "sample": sample, "output": output}
    for tool in (browser_check.CHROMIUM, browser_check.DRIVER):
        if not os.access(tool, os.X_OK):
            browser_check.unavailable(f"needs {tool} (Debian chromium and chromium-driver)")
    os.makedirs(output, exist_ok=True)
    scratch = tempfile.mkdtemp()
    driver = browser(os.path.join(scratch, "profile"))
    try:
        GROUPS[group](driver, tools, scratch)
    finally:
        driver.quit()
        shutil.rmtree(scratch)
    for failure in browser_check.failures:
        print("FAIL:", failure)
    sys.exit(1 if browser_check.failures else 0)


if __name__ == "__main__":
    main()

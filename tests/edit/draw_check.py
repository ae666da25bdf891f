"""fonttab-edit's drawing, ranges, view and redrawing in headless Chromium, one group of
cases a run, driven through the page's data-testid hooks:
  drag     drags of pointer events 3, 5 and 9 pixels apart, synthetic and the browser's
           own, set every pixel of the line between them, the coalesced positions that an
           event carries too; each drag one step
  tools    each drawing tool, chosen by its button and by its key, on a glyph, with the
           left button, the right one and Alt, in one table of cases, each undone
  select   pixels selected, moved by a drag and by the arrow keys, copied to another glyph
  range    a range of codes shifted, flipped, pasted and removed, each undone as one step;
           what a paste cannot place named and left out
  view     zoom by the buttons and the keys; the guide row kept for the file across a
           reload and not written to it; the marks of glyphs changed since the last save
  redraw   a click, a key and a tool on a font of 255 rows change the elements that show
           what changed, and no others
Usage: draw_check.py GROUP FONTTAB_EDIT OUTPUT_DIR
A missing browser or Selenium skips (status 77), and fails under CI=true."""
import os
import shutil
import sys
import tempfile

import browser_check
from browser_check import browser, check, glyph_entry, row_value
from editor import Editor
from page_check import Page, description, read, write

try:
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
except ImportError:
    browser_check.unavailable("needs Selenium for this Python (Debian python3-selenium)")

ALT = 1  # the modifier bit of Alt in the browser's input commands


class DrawPage(Page):
    def center(self, row, column):
        """The point at the middle of the grid's pixel (row, column), in the window."""
        return self.driver.execute_script("""
            const r = document.querySelector(`[data-testid="pixel-${arguments[0]}-${arguments[1]}"]`)
              .getBoundingClientRect();
            return [r.left + r.width / 2, r.top + r.height / 2]""", row, column)

    def mouse(self, kind, row, column, button="left", modifiers=0):
        """One mouse event of the browser's own input, over pixel (row, column)."""
        x, y = self.center(row, column)
        pressed = {"left": 1, "right": 2}[button] if kind != "mouseReleased" else 0
        self.driver.execute_cdp_cmd("Input.dispatchMouseEvent", {
            "type": kind, "x": x, "y": y, "button": button, "buttons": pressed,
            "clickCount": 1, "modifiers": modifiers})

    def drag(self, points, button="left", modifiers=0):
        """Presses at the first pixel, moves to each of the others and releases there."""
        self.mouse("mousePressed", *points[0], button, modifiers)
        for point in points[1:]:
            self.mouse("mouseMoved", *point, button, modifiers)
        self.mouse("mouseReleased", *points[-1], button, modifiers)

    def rows(self, height):
        """The selected glyph's rows as the grid shows them, bit 0 the leftmost pixel."""
        return self.driver.execute_script("""
            const rows = [];
            for (let r = 0; r < arguments[0]; ++r) {
              let bits = 0;
              for (let c = 0; c < 7; ++c)
                if (document.querySelector(`[data-testid="pixel-${r}-${c}"]`).classList.contains("on"))
                  bits |= 1 << c;
              rows.push(bits);
            }
            return rows""", height)

    def on_pixels(self, height):
        rows = self.rows(height)
        return {(r, c) for r in range(height) for c in range(7) if rows[r] >> c & 1}

    def undo(self):
        self.focus("overview")
        self.control("z")


def line(a, b):
    """The pixels of the line from a to b, one for each step along the longer axis, each
    the nearest to the exact line: for steps of an odd count no pixel is a tie."""
    steps = max(abs(b[0] - a[0]), abs(b[1] - a[1]))
    return {(round(a[0] + (b[0] - a[0]) * i / steps), round(a[1] + (b[1] - a[1]) * i / steps))
            for i in range(steps + 1)}


def drag(driver, tools, scratch):
    height = 40
    path = os.path.join(scratch, "drag.txt")
    write(path, description(height, {0x41: ["......."] * height}))
    # Each move 3, 5 or 9 pixels from the last along its longer axis.
    points = [(0, 0), (3, 0), (6, 3), (11, 5), (20, 1), (25, 6), (34, 2)]
    want = set().union(*(line(a, b) for a, b in zip(points, points[1:])))
    with Editor(tools["edit"], path) as editor:
        page = DrawPage(driver, editor.url)
        blank = page.settled()
        # Synthetic pointer events, as a script or a test sends them: no coalesced ones.
        driver.execute_script("""
            const grid = document.querySelector('[data-testid="grid"]');
            const at = ([r, c]) => {
              const b = document.querySelector(`[data-testid="pixel-${r}-${c}"]`).getBoundingClientRect();
              return { clientX: b.left + b.width / 2, clientY: b.top + b.height / 2, bubbles: true,
                       pointerId: 7, button: 0, buttons: 1, isPrimary: true };
            };
            const [first, ...rest] = arguments[0];
            grid.dispatchEvent(new PointerEvent("pointerdown", at(first)));
            for (const p of rest) grid.dispatchEvent(new PointerEvent("pointermove", { ...at(p), button: -1 }));
            grid.dispatchEvent(new PointerEvent("pointerup", { ...at(rest[rest.length - 1]), buttons: 0 }));
        """, points)
        got = page.on_pixels(height)
        check(got == want, f"synthetic drag: missing {sorted(want - got)}, extra {sorted(got - want)}")
        page.wait(lambda: page.settled() != blank, "the table after the synthetic drag")
        page.undo()
        page.wait(lambda: page.settled() == blank, "the synthetic drag undone in one step")
        check(page.on_pixels(height) == set(), "pixels left after the drag's undo")

        # The browser's own input, and a move that carries the positions it passed, which
        # the page draws through: (14, 6) lies off the line from (11, 5) to (20, 1).
        page.drag(points)
        got = page.on_pixels(height)
        check(got == want, f"the browser's drag: missing {sorted(want - got)}, extra {sorted(got - want)}")
        page.undo()
        page.wait(lambda: page.settled() == blank, "the browser's drag undone in one step")
        driver.execute_script("""
            const grid = document.querySelector('[data-testid="grid"]');
            const at = ([r, c]) => {
              const b = document.querySelector(`[data-testid="pixel-${r}-${c}"]`).getBoundingClientRect();
              return { clientX: b.left + b.width / 2, clientY: b.top + b.height / 2, bubbles: true,
                       pointerId: 8, buttons: 1 };
            };
            grid.dispatchEvent(new PointerEvent("pointerdown", { ...at([11, 5]), button: 0 }));
            grid.dispatchEvent(new PointerEvent("pointermove", { ...at([20, 1]), button: -1,
              coalescedEvents: [new PointerEvent("pointermove", at([14, 6])),
                                new PointerEvent("pointermove", at([20, 1]))] }));
            grid.dispatchEvent(new PointerEvent("pointerup", { ...at([20, 1]), buttons: 0 }));
        """)
        want = line((11, 5), (14, 6)) | line((14, 6), (20, 1))
        got = page.on_pixels(height)
        check(got == want, f"coalesced positions: missing {sorted(want - got)}, extra {sorted(got - want)}")
        editor.stop()


FRAME = ["#######", "#.....#", "#.....#", "#.....#", "#.....#", "#.....#", "#######"]
# tool, its key, the drag (pixels), the button, the modifiers, the glyph after, drawn on FRAME.
DRAWN = [
    ("pencil", "p", [(3, 1), (3, 5)], "left", 0,
     ["#######", "#.....#", "#.....#", "#######", "#.....#", "#.....#", "#######"]),
    ("pencil", "p", [(0, 2), (3, 2)], "right", 0,
     ["##.####", "#.....#", "#.....#", "#.....#", "#.....#", "#.....#", "#######"]),
    ("line", "l", [(1, 1), (5, 5)], "left", 0,
     ["#######", "##....#", "#.#...#", "#..#..#", "#...#.#", "#....##", "#######"]),
    ("line", "l", [(0, 0), (0, 6)], "right", 0,
     [".......", "#.....#", "#.....#", "#.....#", "#.....#", "#.....#", "#######"]),
    ("rectangle", "r", [(2, 2), (4, 4)], "left", 0,
     ["#######", "#.....#", "#.###.#", "#.#.#.#", "#.###.#", "#.....#", "#######"]),
    ("rectangle", "r", [(0, 0), (6, 6)], "left", ALT,
     [".......", ".......", ".......", ".......", ".......", ".......", "......."]),
    ("filled-rectangle", "R", [(4, 4), (2, 1)], "left", 0,
     ["#######", "#.....#", "#####.#", "#####.#", "#####.#", "#.....#", "#######"]),
    ("fill", "f", [(3, 3)], "left", 0,
     ["#######", "#######", "#######", "#######", "#######", "#######", "#######"]),
    ("fill", "f", [(0, 3)], "right", 0,
     [".......", ".......", ".......", ".......", ".......", ".......", "......."]),
]


def drawing_tools(driver, tools, scratch):
    path = os.path.join(scratch, "tools.txt")
    write(path, description(7, {0x41: FRAME}))
    frame = [row_value(r) for r in FRAME]
    with Editor(tools["edit"], path) as editor:
        page = DrawPage(driver, editor.url)
        for tool, key, points, button, modifiers, after in DRAWN:
            for how in ("button", "key"):
                what = f"{tool} by its {how}, the {button} button{' and Alt' if modifiers else ''}"
                page.click("tool-pencil" if tool != "pencil" else "tool-line")  # another first
                if how == "button":
                    page.click(f"tool-{tool}")
                else:
                    page.focus("grid")
                    page.keys(key)
                check(page.find(f"tool-{tool}").get_attribute("aria-pressed") == "true",
                      f"{what}: the tool is not shown as chosen")
                page.drag(points, button, modifiers)
                rows = [row_value(r) for r in after]
                check(page.rows(7) == rows, f"{what}: the grid shows {page.rows(7)}")
                page.table_has(glyph_entry(0x41, rows), f"{what}: the table")
                page.undo()
                page.table_has(glyph_entry(0x41, frame), f"{what}: undone in one step")
                check(page.rows(7) == frame, f"{what}: the grid after the undo")
        # The context menu stays shut over the grid, so that the right button draws.
        opened = driver.execute_script("""
            const e = new MouseEvent("contextmenu", { bubbles: true, cancelable: true });
            document.querySelector('[data-testid="pixel-0-0"]').dispatchEvent(e);
            return !e.defaultPrevented""")
        check(not opened, "the context menu opens over the grid")
        editor.stop()


def select_pixels(driver, tools, scratch):
    path = os.path.join(scratch, "select.txt")
    write(path, description(7, {0x41: FRAME, 0x42: ["......."] * 7}))
    with Editor(tools["edit"], path) as editor:
        page = DrawPage(driver, editor.url)
        page.click("tool-select")
        # The top left 2 by 2 of the frame, dragged 2 down and 2 right: the pixels move,
        # clear ones too, and leave clear pixels behind.
        page.drag([(0, 0), (1, 1)])
        picked = driver.execute_script(
            "return [...document.querySelectorAll('#grid .picked')].map(e => e.dataset.testid)")
        check(sorted(picked) == ["pixel-0-0", "pixel-0-1", "pixel-1-0", "pixel-1-1"],
              f"the pixels selected: {picked}")
        page.drag([(0, 0), (2, 2)])
        moved = ["..#####", "......#", "#.##..#", "#.#...#", "#.....#", "#.....#", "#######"]
        rows = [row_value(r) for r in moved]
        check(page.rows(7) == rows, f"the selection moved by a drag: {page.rows(7)}")
        page.table_has(glyph_entry(0x41, rows), "the table after the move")
        # Then by the arrow keys, a step each: where the selection left, the frame is back.
        page.focus("grid")
        page.keys(Keys.ARROW_RIGHT, Keys.ARROW_UP)
        moved = ["..#####", "...##.#", "#..#..#", "#.....#", "#.....#", "#.....#", "#######"]
        rows = [row_value(r) for r in moved]
        check(page.rows(7) == rows, f"the selection moved by the keys: {page.rows(7)}")
        page.table_has(glyph_entry(0x41, rows), "the table after the keys")
        page.control("c")
        check("Copied 2 by 2 pixels" in page.text("status"), f"the copy: {page.text('status')!r}")
        # An undo takes back the last key's move alone, and the selection with it.
        page.undo()
        once = ["..#####", "......#", "#..##.#", "#..#..#", "#.....#", "#.....#", "#######"]
        rows = [row_value(r) for r in once]
        page.table_has(glyph_entry(0x41, rows), "the last move undone")
        check(page.rows(7) == rows, f"the grid after the undo: {page.rows(7)}")
        check(not driver.find_elements(By.CSS_SELECTOR, "#grid .picked"), "a selection left after the undo")
        # The copy pasted into B, at the top left.
        page.click("cell-42")
        page.focus("grid")
        page.control("v")
        pasted = [row_value(r) for r in ["##.....", "#......"] + ["......."] * 5]
        page.table_has(glyph_entry(0x42, pasted), "the pixels pasted into B")
        # Delete clears the pixels selected alone: B's others stay.
        page.click("tool-pencil")
        page.click("pixel-6-6")
        page.click("tool-select")
        page.drag([(0, 1), (1, 1)])
        page.focus("grid")
        page.keys(Keys.DELETE)
        cleared = [row_value(r) for r in ["#......", "#......"] + ["......."] * 4 + ["......#"]]
        page.table_has(glyph_entry(0x42, cleared), "the selected pixels cleared")
        page.undo()
        page.undo()
        page.undo()
        page.table_has(glyph_entry(0x42, [0] * 7), "the paste undone")
        editor.stop()

GLYPHS = {0x41: ["#......", "##.....", "###...."], 0x42: ["..#....", ".#.#...", "#...#.."],
          0x43: ["#.#.#.#", ".......", "......#"]}


def range_tools(driver, tools, scratch):
    path = os.path.join(scratch, "range.txt")
    write(path, description(3, GLYPHS))
    rows = {code: [row_value(r) for r in g] for code, g in GLYPHS.items()}
    entries = lambda glyphs: "".join(glyph_entry(c, glyphs[c]) for c in sorted(glyphs))
    with Editor(tools["edit"], path) as editor:
        page = DrawPage(driver, editor.url)
        loaded = page.settled()
        # A to C by Shift and a click, shifted right by the button: one step undoes all.
        page.click("cell-41")
        ActionChains(driver).key_down(Keys.SHIFT).click(page.find("cell-43")).key_up(Keys.SHIFT).perform()
        marked = driver.execute_script(
            "return [...document.querySelectorAll('#overview td.in-range')].map(td => td.id)")
        check(marked == ["code-41", "code-42", "code-43"], f"the range marked: {marked}")
        page.click("shift-right")
        shifted = {c: [r << 1 & 0x7f for r in g] for c, g in rows.items()}
        page.table_has(entries(shifted), "the range shifted right")
        page.undo()
        page.wait(lambda: page.settled() == loaded, "the range's shift undone in one step")

        # B and C by Shift and an arrow in the overview, flipped by the key H.
        page.click("cell-42")
        page.focus("overview")
        ActionChains(driver).key_down(Keys.SHIFT).send_keys(Keys.ARROW_RIGHT).key_up(Keys.SHIFT).perform()
        check(page.text("selected") == "Glyph 0x43 'C'", f"Shift and an arrow moved to {page.text('selected')}")
        page.keys("h")
        mirror = lambda r: int(f"{r:07b}"[::-1], 2)  # bit k to bit 6 - k
        flipped = {**rows, 0x42: [mirror(r) for r in rows[0x42]], 0x43: [mirror(r) for r in rows[0x43]]}
        page.table_has(entries(flipped), "B and C flipped")
        page.undo()
        page.wait(lambda: page.settled() == loaded, "the flip undone in one step")

        # A to C copied and pasted at 0x7e: C would fall beyond 0x7f, and is named.
        page.click("cell-41")
        ActionChains(driver).key_down(Keys.SHIFT).click(page.find("cell-43")).key_up(Keys.SHIFT).perform()
        page.control("c")
        page.click("cell-7e")
        page.control("v")
        page.table_has(glyph_entry(0x7e, rows[0x41]) + glyph_entry(0x7f, rows[0x42]), "A and B pasted at 0x7e")
        status = page.text("status")
        check("Pasted 2 of 3" in status and "0x43 'C', which would fall beyond 0x7f" in status,
              f"the paste at 0x7e: {status!r}")
        # At 0x09: B would fall on 0x0a, which no description holds; A and C are pasted.
        page.click("cell-09")
        page.click("paste")
        page.table_has(glyph_entry(0x09, rows[0x41]), "A pasted at 0x09")
        page.table_has(glyph_entry(0x0b, rows[0x43]), "C pasted at 0x0b")
        status = page.text("status")
        check("Pasted 2 of 3" in status and "0x42 'B', which would fall on 0x0a" in status,
              f"the paste at 0x09: {status!r}")
        page.undo()
        page.undo()
        page.wait(lambda: page.settled() == loaded, "both pastes undone, a step each")

        # Ctrl+A selects every code, and Remove removes every glyph as one step.
        page.focus("overview")
        page.control("a")
        page.click("remove-glyph")
        page.wait(lambda: "Char" not in page.text("table"), "every glyph removed")
        page.undo()
        page.wait(lambda: page.settled() == loaded, "the removal undone in one step")
        editor.stop()


def pixel_width(page):
    return page.driver.execute_script(
        "return document.querySelector('[data-testid=\"pixel-0-0\"]').getBoundingClientRect().width")


def view(driver, tools, scratch):
    path = os.path.join(scratch, "view.txt")
    other = os.path.join(scratch, "other.txt")
    write(path, description(3, GLYPHS))
    write(other, description(3, GLYPHS))
    original = read(path)
    with Editor(tools["edit"], path) as editor:
        page = DrawPage(driver, editor.url)
        fitted = pixel_width(page)
        # Zoom by the buttons and by the keys, and back to the fit.
        sizes = []
        for act in (lambda: page.click("zoom-in"), lambda: page.control("="),
                    lambda: page.click("zoom-out"), lambda: page.control("-"),
                    lambda: page.control("-"), lambda: page.click("zoom-fit"),
                    lambda: page.control("+"), lambda: page.control("0")):
            act()
            sizes.append(pixel_width(page))
        a, b, c, d, e, f, g, h = sizes
        check(fitted < a < b and c < b and d < c and e < d and f == fitted and g > fitted and h == fitted,
              f"the pixel's size from {fitted} by zoom in, in, out, out, out, fit, in, fit: {sizes}")

        # The guide row: shown, kept for the file over a reload, not for another file, and
        # never written into the file.
        field = page.find("guide-row")
        field.send_keys("1", Keys.ENTER)
        guided = lambda: driver.execute_script(
            "return [...document.querySelectorAll('#grid .guide')].map(e => e.dataset.testid)")
        check(guided() == [f"pixel-1-{c}" for c in range(7)], f"the guide: {guided()}")
        driver.refresh()
        page.wait_status("Loaded")
        check(guided() == [f"pixel-1-{c}" for c in range(7)], f"the guide after a reload: {guided()}")
        check(page.find("guide-row").get_property("value") == "1", "the guide's field after a reload")
        # B sets it at the grid's cursor, and B again takes it away.
        page.focus("grid")
        page.keys(Keys.ARROW_DOWN, Keys.ARROW_DOWN, "b")
        check(guided() == [f"pixel-2-{c}" for c in range(7)], f"the guide set by B: {guided()}")
        page.keys("b")
        check(guided() == [], f"the guide taken away by B: {guided()}")
        page.keys("b")

        # The marks of glyphs changed since the last save: drawn, saved, undone.
        changed = lambda: driver.execute_script(
            "return [...document.querySelectorAll('#overview td.changed')].map(td => td.id)")
        check(changed() == [], f"changed marks after the load: {changed()}")
        page.click("pixel-0-6")
        check(changed() == ["code-41"], f"changed after drawing on A: {changed()}")
        page.click("save")
        page.wait_status("Saved")
        check(changed() == [], f"changed marks after the save: {changed()}")
        page.undo()
        page.wait(lambda: changed() == ["code-41"], "A marked again once undone after the save")
        page.click("redo")
        page.wait(lambda: changed() == [], "no mark once redone to what the file holds")
        # The file holds the drawing, and nothing of the guide.
        saved = read(path)
        check(saved == original.replace(b"A\n#......\n", b"A\n#.....#\n"), f"the file saved: {saved!r}")
        editor.stop()
    with Editor(tools["edit"], other) as editor:
        page = DrawPage(driver, editor.url)
        check(guided() == [], f"another file's guide: {guided()}")
        editor.stop()


# Collects the elements that change from now on, in the grid and in the overview, and the
# overview's canvases drawn.
WATCH = """
window.touched = { grid: new Set(), overview: new Set() };
const put = CanvasRenderingContext2D.prototype.putImageData;
CanvasRenderingContext2D.prototype.putImageData = function (...args) {
  if (this.canvas.closest('[data-testid="overview"]')) window.touched.overview.add(this.canvas.dataset.testid);
  return put.apply(this, args);
};
for (const part of ["grid", "overview"]) {
  const observer = new MutationObserver((records) => {
    for (const r of records) window.touched[part].add(r.target.dataset.testid || r.target.id || r.target.tagName);
  });
  observer.observe(document.querySelector(`[data-testid="${part}"]`),
                   { attributes: true, childList: true, subtree: true, characterData: true });
}
"""


def redraw(driver, tools, scratch):
    height = 255
    path = os.path.join(scratch, "tall.txt")
    glyph = [("#" * 7)[: 1 + y % 7].ljust(7, ".") for y in range(height)]
    write(path, description(height, {code: glyph for code in range(0x21, 0x7f)}))
    with Editor(tools["edit"], path) as editor:
        page = DrawPage(driver, editor.url)
        page.settled()
        touched = lambda: {k: sorted(v) for k, v in driver.execute_script(
            "return Object.fromEntries(Object.entries(window.touched).map(([k, v]) => [k, [...v]]))").items()}
        cases = [
            ("a click on a pixel", lambda: (page.mouse("mousePressed", 3, 4), page.mouse("mouseReleased", 3, 4)),
             {"grid": ["pixel-0-0", "pixel-3-4"], "overview": ["cell-21", "code-21"]}),
            ("a key that moves the cursor", lambda: (page.focus("grid"), page.keys(Keys.ARROW_DOWN)),
             {"grid": ["pixel-3-4", "pixel-4-4"], "overview": []}),
            ("Space", lambda: page.keys(Keys.SPACE),
             {"grid": ["pixel-4-4"], "overview": ["cell-21"]}),
            ("a tool on a range of two", lambda: (
                ActionChains(driver).key_down(Keys.SHIFT).click(page.find("cell-22")).key_up(Keys.SHIFT).perform(),
                page.settled(), driver.execute_script(WATCH), page.click("invert")),
             {"grid": [f"pixel-{r}-{c}" for r in range(height) for c in range(7)],
              "overview": ["cell-21", "cell-22", "code-22"]}),
        ]
        for what, act, want in cases:
            driver.execute_script(WATCH)
            act()
            page.settled()
            got = touched()
            for part in ("grid", "overview"):
                check(got[part] == sorted(want[part]),
                      f"{what}: the {part}'s elements changed: {got[part][:12]} ({len(got[part])})")
        editor.stop()


def main():
    group = sys.argv[1]
    program, output = map(os.path.abspath, sys.argv[2:4])
    tools = {"edit": program, "output": output}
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


GROUPS = {"drag": drag, "tools": drawing_tools, "select": select_pixels, "range": range_tools,
          "view": view, "redraw": redraw}

if __name__ == "__main__":
    main()

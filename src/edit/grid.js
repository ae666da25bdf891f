// The selected glyph: a large grid of its pixels, drawn with the mouse and the keyboard; a
// row that fonttab cannot read is a line of text until it is a row.
import { $ } from "./dom.js";
import {
  canHold, codeName, commit, faulty, font, newGlyph, rowFromText, rowPixel, strays, touch,
  withPixel,
} from "./document.js";
import { drawCell, selected } from "./overview.js";
import { drawPreview } from "./panels.js";

let cursor = { row: 0, column: 0 };
let painting = null; // what a drag sets pixels to, while one goes on
let built = { height: -1, textRows: "" }; // what the grid was built for

function pixelSize() {
  return Math.max(14, Math.min(32, Math.floor(560 / Math.max(font.height, 1))));
}

export function buildGrid() {
  const grid = $("grid");
  grid.style.setProperty("--pixel", pixelSize() + "px");
  const glyph = font.glyphs.get(selected);
  const cells = [];
  for (let row = 0; row < font.height; ++row) {
    if (glyph && glyph.texts.has(row)) {
      cells.push(rowInput(glyph, row));
      continue;
    }
    for (let column = 0; column < 7; ++column) {
      const div = document.createElement("div");
      div.dataset.testid = `pixel-${row}-${column}`;
      div.dataset.row = row;
      div.dataset.column = column;
      cells.push(div);
    }
  }
  grid.replaceChildren(...cells);
  built = { height: font.height, textRows: textRows(glyph) };
  cursor.row = Math.min(cursor.row, Math.max(font.height - 1, 0));
  drawGrid();
}

function rowInput(glyph, row) {
  const input = document.createElement("input");
  input.type = "text";
  input.className = "row-text";
  input.spellcheck = false;
  input.dataset.testid = `row-text-${row}`;
  input.dataset.row = row;
  const text = glyph.texts.get(row);
  input.value = text === null ? "" : text;
  input.placeholder = "no line: type the row";
  input.title = "\\xHH is the byte 0xHH, \\\\ a backslash";
  input.setAttribute("aria-label", `Row ${row}, which fonttab cannot read: mend it as 7 of # and .`);
  input.addEventListener("input", () => {
    const code = selected;
    touch(code);
    const g = font.glyphs.get(code);
    const bits = rowFromText(input.value);
    if (bits === null) {
      g.texts.set(row, input.value);
      commit();
      return;
    }
    g.texts.delete(row);
    g.rows[row] = bits;
    commit();
    buildGrid();
    $("grid").focus();
  });
  return input;
}

function gridCell(row, column) {
  for (const div of $("grid").children)
    if (div.dataset.row == row && (div.dataset.column == column || div.tagName === "INPUT")) return div;
  return null;
}

function drawPixel(row, column) {
  const glyph = font.glyphs.get(selected);
  const div = gridCell(row, column);
  if (!div || div.tagName === "INPUT") return;
  div.classList.toggle("on", !!glyph && rowPixel(glyph.rows[row], column));
  div.classList.toggle("cursor", row === cursor.row && column === cursor.column);
}

// The rows given as text of a glyph, as one string to compare.
function textRows(glyph) {
  return glyph ? [...glyph.texts.keys()].sort((a, b) => a - b).join() : "";
}

// Draws the grid again after the selected glyph or the height changed; built again when
// the height or the rows given as text changed.
export function refreshGrid() {
  if (built.height !== font.height || built.textRows !== textRows(font.glyphs.get(selected))) buildGrid();
  else drawGrid();
}

export function drawGrid() {
  const glyph = font.glyphs.get(selected);
  const present = !!glyph;
  $("grid").classList.toggle("missing", !present);
  for (const div of $("grid").children) {
    if (div.tagName === "INPUT") {
      // A row given as text, which an undo may have changed.
      const text = present ? glyph.texts.get(Number(div.dataset.row)) : undefined;
      if (typeof text === "string" && div.value !== text) div.value = text;
      continue;
    }
    const row = Number(div.dataset.row), column = Number(div.dataset.column);
    div.classList.toggle("on", present && rowPixel(glyph.rows[row], column));
    const stray = present && strays.has(selected) ? strays.get(selected).get(row) : undefined;
    div.classList.toggle("stray", stray !== undefined && column >= stray);
    div.title = stray === undefined ? "" : `The line holds a character that is no pixel in column ${stray}: fonttab counts the pixels from there clear.`;
    div.classList.toggle("cursor", row === cursor.row && column === cursor.column);
  }
  $("selected").textContent = `Glyph ${codeName(selected)}`;
  $("glyph-note").textContent = !canHold(selected)
    ? `A description cannot hold a glyph for ${codeName(selected)}.`
    : present && faulty(glyph)
      ? "fonttab cannot read the rows given as text: mend each as 7 of # and ."
      : present
        ? "Click or drag to set and clear pixels; arrow keys and Space too."
        : "No glyph for this code: add one, or draw to add it.";
  for (const listener of drawnListeners) listener();
}

const drawnListeners = [];

// Calls listener() whenever the grid was drawn, for what shows the glyph's state.
export function onGridDrawn(listener) {
  drawnListeners.push(listener);
}

// Sets pixel (row, column) of the selected glyph to on, adding the glyph if it has none;
// part of the current step.
function setPixel(row, column, on) {
  if (!canHold(selected) || row >= font.height) return;
  touch(selected);
  let glyph = font.glyphs.get(selected);
  if (!glyph) {
    glyph = newGlyph();
    font.glyphs.set(selected, glyph);
    drawGrid();
  }
  if (glyph.texts.has(row)) return;
  const value = withPixel(glyph.rows[row], column, on);
  if (value === glyph.rows[row]) return;
  glyph.rows[row] = value;
  drawPixel(row, column);
  drawCell(selected);
  drawPreview();
}

function pixelAt(event) {
  const div = document.elementFromPoint(event.clientX, event.clientY);
  if (!div || div.parentElement !== $("grid") || div.tagName === "INPUT") return null;
  return { row: Number(div.dataset.row), column: Number(div.dataset.column) };
}

function moveCursor(row, column) {
  const old = cursor;
  cursor = { row, column };
  if (old.row < font.height) drawPixel(old.row, old.column);
  if (row < font.height) drawPixel(row, column);
}

export function wireGrid() {
  const grid = $("grid");
  grid.addEventListener("pointerdown", (event) => {
    const at = pixelAt(event);
    if (!at || event.button !== 0) return;
    const glyph = font.glyphs.get(selected);
    painting = !(glyph && rowPixel(glyph.rows[at.row], at.column));
    moveCursor(at.row, at.column);
    setPixel(at.row, at.column, painting);
    grid.focus();
    event.preventDefault();
  });
  grid.addEventListener("pointermove", (event) => {
    if (painting === null) return;
    const at = pixelAt(event);
    if (at) setPixel(at.row, at.column, painting);
  });
  // A drag is one step, which ends with it.
  window.addEventListener("pointerup", () => {
    if (painting === null) return;
    painting = null;
    commit();
  });
  grid.addEventListener("keydown", (event) => {
    if (event.target !== grid || event.shiftKey || event.ctrlKey || event.metaKey) return;
    const moves = { ArrowUp: [-1, 0], ArrowDown: [1, 0], ArrowLeft: [0, -1], ArrowRight: [0, 1] };
    if (moves[event.key]) {
      const [dr, dc] = moves[event.key];
      moveCursor(
        Math.max(0, Math.min(font.height - 1, cursor.row + dr)),
        Math.max(0, Math.min(6, cursor.column + dc)),
      );
    } else if (event.key === " " || event.key === "Enter") {
      const glyph = font.glyphs.get(selected);
      setPixel(cursor.row, cursor.column, !(glyph && rowPixel(glyph.rows[cursor.row], cursor.column)));
      commit();
    } else if (event.key === "Escape") {
      $("overview").focus();
    } else {
      return;
    }
    event.preventDefault();
  });
}

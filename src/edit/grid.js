// The selected glyph: a large grid of its pixels, drawn with the mouse and the keyboard; a
// row that fonttab cannot read is a line of text until it is a row. The grid writes only
// the pixels whose look changed since it last drew them.
import { $ } from "./dom.js";
import {
  canHold, drawing, codeName, commit, faulty, font, newGlyph, rowFromText, rowPixel, strays, touch,
  withPixel,
} from "./document.js";
import {
  clearRegion, dropRegion, move, nudge, press, release, selectedRegion, stroking,
} from "./drawing.js";
import { drawCell, selected } from "./overview.js";
import { drawPreview } from "./preview.js";
import { guideRow, pixelSize } from "./view.js";

let cursor = { row: 0, column: 0 };
let built = { height: -1, textRows: "", code: -1 }; // what the grid was built for
let cells = []; // cells[row][column]: the pixel's element; null for a row given as text
let shown = []; // shown[row]: the row's look as drawn, a string to compare
const drawnListeners = [];

// Calls listener() whenever the grid was drawn, for what shows the glyph's state.
export function onGridDrawn(listener) {
  drawnListeners.push(listener);
}

// The rows given as text of a glyph, as one string to compare.
function textRows(glyph) {
  return glyph ? [...glyph.texts.keys()].sort((a, b) => a - b).join() : "";
}

export function buildGrid() {
  const grid = $("grid");
  const glyph = font.glyphs.get(selected);
  // Selected pixels belong to the glyph and the height they were selected in.
  if (built.code !== selected || built.height !== font.height) dropRegion();
  const elements = [];
  cells = [];
  for (let row = 0; row < font.height; ++row) {
    if (glyph && glyph.texts.has(row)) {
      elements.push(rowInput(glyph, row));
      cells.push(null);
      continue;
    }
    const line = [];
    for (let column = 0; column < 7; ++column) {
      const div = document.createElement("div");
      div.dataset.testid = `pixel-${row}-${column}`;
      div.dataset.row = row;
      div.dataset.column = column;
      line.push(div);
      elements.push(div);
    }
    cells.push(line);
  }
  grid.replaceChildren(...elements);
  shown = new Array(font.height).fill("");
  built = { height: font.height, textRows: textRows(glyph), code: selected };
  cursor.row = Math.min(cursor.row, Math.max(font.height - 1, 0));
  sizeGrid();
  drawGrid();
}

// Sets the size of the grid's pixels, as the view has it.
export function sizeGrid() {
  $("grid").style.setProperty("--pixel", pixelSize() + "px");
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

// Draws the grid again after the selected glyph or the height changed; built again when
// the height or the rows given as text changed.
export function refreshGrid() {
  if (built.height !== font.height || built.textRows !== textRows(font.glyphs.get(selected))) buildGrid();
  else drawGrid();
}

// The look of pixel (row, column): on, stray, cursor, selected, guide, as class names.
function pixelLook(glyph, row, column, stray, region, guide) {
  const names = [];
  if (glyph && rowPixel(glyph.rows[row], column)) names.push("on");
  if (stray !== undefined && column >= stray) names.push("stray");
  if (row === cursor.row && column === cursor.column) names.push("cursor");
  if (region && row >= region.top && row < region.top + region.height && column >= region.left &&
      column < region.left + region.width) names.push("picked");
  if (row === guide) names.push("guide");
  return names.join(" ");
}

export function drawGrid() {
  const glyph = font.glyphs.get(selected);
  const present = !!glyph;
  const grid = $("grid");
  if (grid.classList.contains("missing") === present) grid.classList.toggle("missing", !present);
  const marks = present ? strays.get(selected) : undefined;
  const region = selectedRegion();
  const guide = guideRow();
  for (let row = 0; row < font.height; ++row) {
    const line = cells[row];
    if (!line) {
      // A row given as text, which an undo may have changed.
      const input = grid.querySelector(`[data-row="${row}"]`);
      const text = present ? glyph.texts.get(row) : undefined;
      if (typeof text === "string" && input.value !== text) input.value = text;
      continue;
    }
    const stray = marks ? marks.get(row) : undefined;
    const looks = [];
    for (let column = 0; column < 7; ++column) looks.push(pixelLook(glyph, row, column, stray, region, guide));
    const key = looks.join("|") + (stray ?? "");
    if (shown[row] === key) continue;
    shown[row] = key;
    for (let column = 0; column < 7; ++column) {
      const div = line[column];
      if (div.className !== looks[column]) div.className = looks[column];
      const title = stray === undefined ? "" : `The line holds a character that is no pixel in column ${stray}: fonttab counts the pixels from there clear.`;
      if (div.title !== title) div.title = title;
    }
  }
  const label = `Glyph ${codeName(selected)}`;
  if ($("selected").textContent !== label) $("selected").textContent = label;
  const note = !canHold(selected)
    ? `A description cannot hold a glyph for ${codeName(selected)}.`
    : present && faulty(glyph)
      ? "fonttab cannot read the rows given as text: mend each as 7 of # and ."
      : present
        ? "Draw with the tool chosen; the right button or Alt erases."
        : "No glyph for this code: add one, or draw to add it.";
  if ($("glyph-note").textContent !== note) $("glyph-note").textContent = note;
  for (const listener of drawnListeners) listener();
}

// Shows what a tool changed in the selected glyph before its step ends.
function showDrawing() {
  drawing(selected);
  drawGrid();
  drawCell(selected);
  drawPreview(new Set([selected]));
}

// The pixel under the pointer, by the grid's geometry: rows and columns of the pixel's size
// and a gap of one; outside the glyph too, so that a line leaving it keeps its direction.
function pixelAt(event) {
  const box = $("grid").getBoundingClientRect();
  const pitch = pixelSize() + 1;
  return {
    row: Math.floor((event.clientY - box.top - 1) / pitch),
    column: Math.floor((event.clientX - box.left - 1) / pitch),
  };
}

// Every position the pointer passed since the last event, from the browser's coalesced
// events where it gives them.
function positions(event) {
  const events = event.getCoalescedEvents ? event.getCoalescedEvents() : [];
  return events.length > 0 ? events : [event];
}

function moveCursor(row, column) {
  cursor = { row, column };
  drawGrid();
}

export function wireGrid() {
  const grid = $("grid");
  grid.addEventListener("contextmenu", (event) => event.preventDefault());
  grid.addEventListener("pointerdown", (event) => {
    if (event.target.tagName === "INPUT" || (event.button !== 0 && event.button !== 2)) return;
    const at = pixelAt(event);
    if (at.row < 0 || at.row >= font.height || at.column < 0 || at.column > 6) return;
    try {
      grid.setPointerCapture(event.pointerId);
    } catch (e) {
      // A pointer the browser does not know, as a script's may be: moves still arrive.
    }
    cursor = at;
    press(at, event.button === 2 || event.altKey);
    showDrawing();
    grid.focus();
    event.preventDefault();
  });
  grid.addEventListener("pointermove", (event) => {
    if (!stroking()) return;
    for (const e of positions(event)) move(pixelAt(e));
    showDrawing();
  });
  // A stroke is one step, which ends with it.
  const end = () => {
    if (!stroking()) return;
    release();
    drawGrid();
  };
  window.addEventListener("pointerup", end);
  window.addEventListener("pointercancel", end);
  grid.addEventListener("keydown", (event) => {
    if (event.target !== grid || event.shiftKey || event.ctrlKey || event.metaKey || event.altKey) return;
    const moves = { ArrowUp: [-1, 0], ArrowDown: [1, 0], ArrowLeft: [0, -1], ArrowRight: [0, 1] };
    if (moves[event.key]) {
      const [dr, dc] = moves[event.key];
      if (nudge(dr, dc)) showDrawing();
      else moveCursor(Math.max(0, Math.min(font.height - 1, cursor.row + dr)), Math.max(0, Math.min(6, cursor.column + dc)));
    } else if (event.key === " " || event.key === "Enter") {
      togglePixel();
    } else if (event.key === "Delete" && clearRegion()) {
      showDrawing();
    } else if (event.key === "Escape") {
      if (selectedRegion()) {
        dropRegion();
        drawGrid();
      } else {
        $("overview").focus();
      }
    } else {
      return;
    }
    event.preventDefault();
  });
}

// Sets or clears the pixel under the cursor, one step.
function togglePixel() {
  if (!canHold(selected) || cursor.row >= font.height) return;
  touch(selected);
  if (!font.glyphs.has(selected)) font.glyphs.set(selected, newGlyph());
  const glyph = font.glyphs.get(selected);
  const { row, column } = cursor;
  if (!glyph.texts.has(row)) glyph.rows[row] = withPixel(glyph.rows[row], column, !rowPixel(glyph.rows[row], column));
  commit();
}

export const cursorRow = () => cursor.row;

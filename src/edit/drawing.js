// The tools that draw in the selected glyph: pencil, line, rectangle, filled rectangle,
// flood fill and a rectangular selection whose pixels move and copy. A stroke, from the
// press to the release, is one step; the grid calls press, move and release with the
// pixel under the pointer, which may lie outside the glyph.
import { $ } from "./dom.js";
import { canHold, commit, faulty, font, newGlyph, rowPixel, touch, withPixel } from "./document.js";
import { selected } from "./overview.js";

export const drawTools = [
  { id: "pencil", label: "Pencil", key: "P", keys: "P" },
  { id: "line", label: "Line", key: "L", keys: "L" },
  { id: "rectangle", label: "Rectangle", key: "R", keys: "R" },
  { id: "filled-rectangle", label: "Filled", name: "Filled rectangle", key: "Shift+R", keys: "Shift+R" },
  { id: "fill", label: "Fill", name: "Flood fill", key: "F", keys: "F" },
  { id: "select", label: "Select", name: "Select pixels", key: "S", keys: "S" },
];

let active = "pencil";
let stroke = null; // the stroke under way: { tool, from, last, on, start: the rows before }
// The selected pixels: a rectangle of the glyph, and once they have moved, the pixels
// lifted from it and the glyph's rows without them. Lifted again when the glyph changed
// under them (an undo, say).
let region = null; // { top, left, height, width }
let lifted = null; // { bits: rows of the region, base: the rows without them, result }

export function chooseTool(id) {
  active = id;
  dropRegion();
  showActive();
}

function showActive() {
  for (const t of drawTools) $(`tool-${t.id}`).setAttribute("aria-pressed", String(t.id === active));
}

export function buildDrawTools() {
  const box = $("draw-tools");
  for (const t of drawTools) {
    const button = document.createElement("button");
    button.id = `tool-${t.id}`;
    button.dataset.testid = `tool-${t.id}`;
    button.textContent = t.label;
    button.title = `${t.name || t.label} (${t.key})`;
    button.setAttribute("aria-label", t.name || t.label);
    button.setAttribute("aria-keyshortcuts", t.keys);
    button.setAttribute("aria-pressed", String(t.id === active));
    button.addEventListener("click", () => chooseTool(t.id));
    box.appendChild(button);
  }
}

// The pixels of a line from a to b, each { row, column }: one a step along the longer axis.
function linePixels(a, b) {
  const pixels = [];
  const dr = Math.abs(b.row - a.row), dc = Math.abs(b.column - a.column);
  const sr = Math.sign(b.row - a.row), sc = Math.sign(b.column - a.column);
  let error = dc - dr, row = a.row, column = a.column;
  for (;;) {
    pixels.push({ row, column });
    if (row === b.row && column === b.column) return pixels;
    const twice = 2 * error;
    if (twice > -dr) { error -= dr; column += sc; }
    if (twice < dc) { error += dc; row += sr; }
  }
}

// The selected glyph's rows for drawing, the glyph added when the code has none; null
// when the code can hold none.
function glyphRows() {
  if (!canHold(selected)) return null;
  touch(selected);
  if (!font.glyphs.has(selected)) font.glyphs.set(selected, newGlyph());
  return font.glyphs.get(selected).rows;
}

const inside = (p) => p.row >= 0 && p.row < font.height && p.column >= 0 && p.column < 7;

// Sets the pixel to on where the glyph has it as a drawn row.
function put(rows, p, on) {
  if (!inside(p) || font.glyphs.get(selected).texts.has(p.row)) return;
  rows[p.row] = withPixel(rows[p.row], p.column, on);
}

function drawLine(rows, a, b, on) {
  for (const p of linePixels(a, b)) put(rows, p, on);
}

function drawRectangle(rows, a, b, on, filled) {
  const top = Math.min(a.row, b.row), bottom = Math.max(a.row, b.row);
  const left = Math.min(a.column, b.column), right = Math.max(a.column, b.column);
  for (let row = top; row <= bottom; ++row)
    for (let column = left; column <= right; ++column)
      if (filled || row === top || row === bottom || column === left || column === right)
        put(rows, { row, column }, on);
}

// Sets the pixels joined to p, up, down, left and right, that are as p is, to on.
function floodFill(rows, p, on) {
  const glyph = font.glyphs.get(selected);
  if (!inside(p) || glyph.texts.has(p.row)) return;
  const was = rowPixel(rows[p.row], p.column);
  if (was === on) return;
  const todo = [p];
  while (todo.length > 0) {
    const q = todo.pop();
    if (!inside(q) || glyph.texts.has(q.row) || rowPixel(rows[q.row], q.column) !== was) continue;
    rows[q.row] = withPixel(rows[q.row], q.column, on);
    todo.push({ row: q.row - 1, column: q.column }, { row: q.row + 1, column: q.column },
      { row: q.row, column: q.column - 1 }, { row: q.row, column: q.column + 1 });
  }
}

// Begins a stroke at p; erase clears where the tool would set. The pencil sets from a
// clear pixel and clears from a set one.
export function press(p, erase) {
  if (active === "select") return pressRegion(p);
  if (!inside(p)) return;
  const rows = glyphRows();
  if (!rows) return;
  const on = erase ? false : active === "pencil" ? !rowPixel(rows[p.row], p.column) : true;
  stroke = { tool: active, from: p, last: p, on, start: rows.slice() };
  if (active === "fill") floodFill(rows, p, on);
  else put(rows, p, on);
}

// The pointer at p during a stroke: the pencil draws the line from the last position, the
// shapes are drawn again from where the stroke began.
export function move(p) {
  if (region && regionMove) return moveRegion(p);
  if (region && regionDrag) return dragRegion(p);
  if (!stroke || stroke.tool === "fill") return;
  const rows = font.glyphs.get(selected).rows;
  if (stroke.tool === "pencil") {
    drawLine(rows, stroke.last, p, stroke.on);
  } else {
    rows.set(stroke.start);
    if (stroke.tool === "line") drawLine(rows, stroke.from, p, stroke.on);
    else drawRectangle(rows, stroke.from, p, stroke.on, stroke.tool === "filled-rectangle");
  }
  stroke.last = p;
}

// Ends the stroke, one step.
export function release() {
  if (regionMove) {
    regionMove = null;
    commit();
  }
  regionDrag = null;
  if (!stroke) return;
  stroke = null;
  commit();
}

export const stroking = () => stroke !== null || regionMove !== null || regionDrag !== null;

// --- The selection inside the glyph.

let regionDrag = null; // the corner where a new selection began
let regionMove = null; // { from: where the move began, top, left: the region's then }

export const selectedRegion = () => region;

export function dropRegion() {
  region = null;
  lifted = null;
}

// After a change of the selected glyph: a selection whose pixels were moved goes when the
// glyph is no longer as they left it (an undo, another tool).
export function keepRegion() {
  const glyph = font.glyphs.get(selected);
  if (lifted && lifted.result && !(glyph && liftedFrom(glyph.rows))) dropRegion();
}

const inRegion = (p) => region && p.row >= region.top && p.row < region.top + region.height &&
  p.column >= region.left && p.column < region.left + region.width;

function pressRegion(p) {
  const glyph = font.glyphs.get(selected);
  if (inRegion(p) && glyph && !faulty(glyph)) {
    regionMove = { from: p, top: region.top, left: region.left };
    return;
  }
  if (!inside(p)) return;
  region = { top: p.row, left: p.column, height: 1, width: 1 };
  lifted = null;
  regionDrag = p;
}

function dragRegion(p) {
  const row = Math.max(0, Math.min(font.height - 1, p.row));
  const column = Math.max(0, Math.min(6, p.column));
  region = {
    top: Math.min(row, regionDrag.row), left: Math.min(column, regionDrag.column),
    height: Math.abs(row - regionDrag.row) + 1, width: Math.abs(column - regionDrag.column) + 1,
  };
}

// The region's pixels, as rows of its width from its left column; clear outside the glyph.
function regionBits(rows) {
  const bits = [];
  for (let r = 0; r < region.height; ++r) {
    let row = 0;
    for (let c = 0; c < region.width; ++c) {
      const p = { row: region.top + r, column: region.left + c };
      if (inside(p) && rowPixel(rows[p.row], p.column)) row |= 1 << c;
    }
    bits.push(row);
  }
  return bits;
}

// Lifts the region's pixels from the glyph, unless they are lifted already and the glyph is
// as they left it.
function lift(rows) {
  if (liftedFrom(rows)) return;
  const bits = regionBits(rows);
  const base = rows.slice();
  for (let r = 0; r < region.height; ++r)
    for (let c = 0; c < region.width; ++c) put(base, { row: region.top + r, column: region.left + c }, false);
  lifted = { bits, base, result: rows.slice() };
}

const liftedFrom = (rows) => lifted && lifted.result && lifted.result.every((v, i) => v === rows[i]);

// Places the lifted pixels at the region, whole: clear ones too, and none outside the glyph.
function place(rows) {
  rows.set(lifted.base);
  for (let r = 0; r < region.height; ++r)
    for (let c = 0; c < region.width; ++c)
      put(rows, { row: region.top + r, column: region.left + c }, (lifted.bits[r] >> c & 1) === 1);
  lifted.result = rows.slice();
}

// Moves the region to (top, left), kept within the glyph by one pixel at least.
function moveTo(top, left) {
  const rows = font.glyphs.get(selected).rows;
  lift(rows);
  region.top = Math.max(1 - region.height, Math.min(font.height - 1, top));
  region.left = Math.max(1 - region.width, Math.min(6, left));
  place(rows);
}

function moveRegion(p) {
  touch(selected);
  moveTo(regionMove.top + p.row - regionMove.from.row, regionMove.left + p.column - regionMove.from.column);
}

// Moves the selected pixels by a row and a column, one step; false without a selection.
export function nudge(rows, columns) {
  const glyph = font.glyphs.get(selected);
  if (!region || !glyph || faulty(glyph)) return false;
  touch(selected);
  moveTo(region.top + rows, region.left + columns);
  commit();
  return true;
}

// Clears the selected pixels, one step; false without a selection.
export function clearRegion() {
  const glyph = font.glyphs.get(selected);
  if (!region || !glyph || faulty(glyph)) return false;
  touch(selected);
  for (let r = 0; r < region.height; ++r)
    for (let c = 0; c < region.width; ++c) put(glyph.rows, { row: region.top + r, column: region.left + c }, false);
  lifted = null;
  commit();
  return true;
}

// The selected pixels, { height, width, bits }, or null.
export function copyRegion() {
  const glyph = font.glyphs.get(selected);
  if (!region || !glyph) return null;
  const rows = glyph.rows;
  const bits = liftedFrom(rows) ? lifted.bits.slice() : regionBits(rows);
  return { height: region.height, width: region.width, bits };
}

// Pastes pixels at the region's corner (the top left without one), as a selection that
// moves them over the glyph as it was; one step.
export function pasteRegion(pixels) {
  const rows = glyphRows();
  if (!rows || faulty(font.glyphs.get(selected))) return false;
  const top = region ? region.top : 0, left = region ? region.left : 0;
  region = { top, left, height: pixels.height, width: pixels.width };
  lifted = { bits: pixels.bits.slice(), base: rows.slice(), result: null };
  place(rows);
  active = "select";
  showActive();
  commit();
  return true;
}

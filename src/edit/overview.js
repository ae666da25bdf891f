// The overview: 16 columns by 8 rows of cells, drawn as the sheet draws them; the selected
// code, which the grid shows, and the range of codes that the glyph tools act on.
import { $ } from "./dom.js";
import { changedSinceSave, codeName, faulty, font, hex, rowPixel, strays } from "./document.js";

export let selected = 0x41; // the code in the grid, one end of the range
let anchor = 0x41; // the range's other end
const selectListeners = [];

// The codes of the range, from the lowest.
export function selectedCodes() {
  const codes = [];
  for (let code = Math.min(anchor, selected); code <= Math.max(anchor, selected); ++code) codes.push(code);
  return codes;
}

const inRange = (code) => code >= Math.min(anchor, selected) && code <= Math.max(anchor, selected);
// A range of more than one code is tinted; the selected code has its frame alone.
const tinted = (code) => anchor !== selected && inRange(code);

// Calls listener(code, before) after a selection, whether or not the selected code moved.
export function onSelect(listener) {
  selectListeners.push(listener);
}

// Selects code; with extend, the range runs from the anchor to it, else it is code alone.
// Marks again only the cells whose selection changed.
export function select(code, extend = false, from = extend ? anchor : code) {
  const before = selected;
  const was = selectedCodes();
  selected = code;
  anchor = from;
  for (const c of new Set([...was, ...selectedCodes(), before])) markCell(c);
  $("overview").setAttribute("aria-activedescendant", "code-" + hex(code).slice(2));
  for (const listener of selectListeners) listener(code, before);
}

export const selectAll = () => select(0x7f, true, 0);

// Selects code without drawing or telling anyone, before the overview is built.
export function selectFirst(code) {
  selected = anchor = code;
  $("overview").setAttribute("aria-activedescendant", "code-" + hex(code).slice(2));
}

// The size of a glyph pixel in a cell: the glyph's aspect, within a cell of 32 by 80, and
// eight rows of cells within the room between the table's top and the window's bottom
// (cells 16 high at the least).
function cellScale() {
  const height = Math.max(font.height, 1);
  const table = $("overview");
  const header = table.rows[0] ? table.rows[0].getBoundingClientRect().height : 0;
  const padding = parseFloat(getComputedStyle(document.querySelector("main")).paddingBottom) || 0;
  const room = window.innerHeight - table.getBoundingClientRect().top - header - padding - 8 * 2;
  return Math.min(32 / 7, 80 / height, Math.max(room / 8, 16) / height);
}

// Sizes every cell for the height and the window.
export function sizeOverview() {
  const scale = cellScale();
  const height = Math.max(font.height, 1);
  for (const canvas of $("overview").querySelectorAll("canvas")) {
    canvas.style.width = 7 * scale + "px";
    canvas.style.height = height * scale + "px";
  }
}

export function buildOverview() {
  const table = $("overview");
  table.replaceChildren();
  const head = table.insertRow();
  head.appendChild(document.createElement("th"));
  for (let column = 0; column < 16; ++column) {
    const th = document.createElement("th");
    th.textContent = column.toString(16).toUpperCase();
    head.appendChild(th);
  }
  for (let row = 0; row < 8; ++row) {
    const tr = table.insertRow();
    const th = document.createElement("th");
    th.textContent = hex(row * 16);
    tr.appendChild(th);
    for (let column = 0; column < 16; ++column) {
      const code = row * 16 + column;
      const td = tr.insertCell();
      td.id = "code-" + hex(code).slice(2);
      td.setAttribute("role", "gridcell");
      const canvas = document.createElement("canvas");
      canvas.dataset.testid = "cell-" + hex(code).slice(2);
      canvas.title = codeName(code);
      canvas.addEventListener("click", (event) => select(code, event.shiftKey));
      td.appendChild(canvas);
    }
  }
  drawOverview();
  sizeOverview();
}

function cellCanvas(code) {
  return $("overview").rows[1 + (code >> 4)].cells[1 + (code & 15)].firstChild;
}

// Draws glyph rows into image at (left, top), as the sheet draws them: ink, paper, and
// grey for a code without a glyph or a row that fonttab cannot read.
export function drawGlyphImage(image, left, top, code) {
  const glyph = font.glyphs.get(code);
  for (let y = 0; y < font.height; ++y)
    for (let x = 0; x < 7; ++x) {
      const level = !glyph || glyph.texts.has(y) ? 200 : rowPixel(glyph.rows[y], x) ? 0 : 255;
      const i = ((top + y) * image.width + left + x) * 4;
      image.data[i] = image.data[i + 1] = image.data[i + 2] = level;
      image.data[i + 3] = 255;
    }
}

// Draws code's cell: its pixels and its marks.
export function drawCell(code) {
  const canvas = cellCanvas(code);
  const height = Math.max(font.height, 1);
  if (canvas.height !== height) {
    canvas.width = 7;
    canvas.height = height;
  }
  const context = canvas.getContext("2d");
  const image = context.createImageData(7, height);
  if (font.height > 0) drawGlyphImage(image, 0, 0, code);
  context.putImageData(image, 0, 0);
  markCell(code);
}

function toggle(element, name, on) {
  if (element.classList.contains(name) !== on) element.classList.toggle(name, on);
}

function setAttribute(element, name, value) {
  if (element.getAttribute(name) !== value) element.setAttribute(name, value);
}

// Marks code's cell: selected, in the range, faulty, with a stray character, changed since
// the last save. Only what differs is written, so that the cells left alone stay so.
function markCell(code) {
  const td = cellCanvas(code).parentElement;
  const glyph = font.glyphs.get(code);
  const rowsToMend = !!glyph && faulty(glyph);
  const stray = !!glyph && strays.has(code);
  const changed = changedSinceSave(code);
  toggle(td, "selected", code === selected);
  toggle(td, "in-range", tinted(code));
  toggle(td, "faulty", rowsToMend);
  toggle(td, "stray", stray);
  toggle(td, "changed", changed);
  setAttribute(td, "aria-selected", inRange(code) ? "true" : "false");
  setAttribute(td, "aria-label", codeName(code) + (!glyph ? ", no glyph" : rowsToMend ? ", rows to mend" : "") +
    (stray ? ", a row with a character that is no pixel" : "") +
    (changed ? ", changed since the last save" : ""));
}

function drawOverview() {
  for (let code = 0; code < 128; ++code) drawCell(code);
}

export function markOverview() {
  for (let code = 0; code < 128; ++code) markCell(code);
}

export function wireOverview() {
  $("overview").addEventListener("keydown", (event) => {
    const moves = { ArrowUp: -16, ArrowDown: 16, ArrowLeft: -1, ArrowRight: 1, Home: -128, End: 128 };
    if (event.key in moves && !event.ctrlKey && !event.metaKey && !event.altKey) {
      select(Math.max(0, Math.min(127, selected + moves[event.key])), event.shiftKey);
    } else if (event.key === "Enter") {
      $("grid").focus();
    } else {
      return;
    }
    event.preventDefault();
  });
}

// The overview: 16 columns by 8 rows of cells, drawn as the sheet draws them, and the
// selected code.
import { $ } from "./dom.js";
import { codeName, faulty, font, hex, rowPixel, strays } from "./document.js";

export let selected = 0x41;
const selectListeners = [];

// Calls listener(code, before) after the selection moved.
export function onSelect(listener) {
  selectListeners.push(listener);
}

export function select(code) {
  if (code === selected) return;
  const before = selected;
  selected = code;
  drawCell(before);
  drawCell(code);
  $("overview").setAttribute("aria-activedescendant", "code-" + hex(code).slice(2));
  for (const listener of selectListeners) listener(code, before);
}

// Selects code without drawing or telling anyone, before the overview is built.
export function selectFirst(code) {
  selected = code;
  $("overview").setAttribute("aria-activedescendant", "code-" + hex(code).slice(2));
}

// The size of a glyph pixel in a cell: the glyph's aspect, within a cell of 32 by 80.
function cellScale() {
  return Math.min(32 / 7, 80 / Math.max(font.height, 1));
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
      canvas.addEventListener("click", () => select(code));
      td.appendChild(canvas);
    }
  }
  drawOverview();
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

export function drawCell(code) {
  const canvas = cellCanvas(code);
  const height = Math.max(font.height, 1);
  const scale = cellScale();
  if (canvas.height !== height) {
    canvas.width = 7;
    canvas.height = height;
  }
  canvas.style.width = 7 * scale + "px";
  canvas.style.height = height * scale + "px";
  const context = canvas.getContext("2d");
  const image = context.createImageData(7, height);
  if (font.height > 0) drawGlyphImage(image, 0, 0, code);
  context.putImageData(image, 0, 0);
  const glyph = font.glyphs.get(code);
  const td = canvas.parentElement;
  td.classList.toggle("selected", code === selected);
  td.classList.toggle("faulty", !!glyph && faulty(glyph));
  td.classList.toggle("stray", !!glyph && strays.has(code));
  td.setAttribute("aria-selected", code === selected ? "true" : "false");
  td.setAttribute("aria-label", codeName(code) + (!glyph ? ", no glyph" : faulty(glyph) ? ", rows to mend" : "") +
    (glyph && strays.has(code) ? ", a row with a character that is no pixel" : ""));
}

export function drawOverview() {
  for (let code = 0; code < 128; ++code) drawCell(code);
}

export function wireOverview() {
  $("overview").addEventListener("keydown", (event) => {
    const moves = { ArrowUp: -16, ArrowDown: 16, ArrowLeft: -1, ArrowRight: 1, Home: -128, End: 128 };
    if (event.key in moves && !event.shiftKey && !event.ctrlKey && !event.metaKey) {
      select(Math.max(0, Math.min(127, selected + moves[event.key])));
    } else if (event.key === "Enter") {
      $("grid").focus();
    } else {
      return;
    }
    event.preventDefault();
  });
}

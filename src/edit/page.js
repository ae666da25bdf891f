// The page of fonttab-edit. The program owns every rule: the page keeps the drawing, and
// shows the table and the diagnostics that fonttab's own code makes of it.
"use strict";

let maxRows = 0; // the rows a glyph keeps, whatever the height: the program's limit
const font = {
  height: 0,
  // The texts of the file, here and below, are as the program shows bytes: UTF-8 as it is,
  // "\xHH" for a byte that is no character or a control, "\\" for a backslash. The page
  // sends them back as they are, or as the user typed them in the same form.
  heightLine: "", // the file's first line, written back while the height stays its own
  heightRest: "", // what follows its numeral, which a new height keeps
  // code -> { rows: Uint8Array of maxRows, the leftmost pixel in bit 0; texts: Map of row
  // -> the row's line as text, or null for no line, for rows that fonttab cannot read }
  glyphs: new Map(),
  texts: [], // { after: code, text, line }: lines where no glyph block can begin
};
let describable = new Set();
let codeNames = []; // each code's name, as the program's messages give it
let path = "";
let revision = 0;
let selected = 0x41;
let cursor = { row: 0, column: 0 };
let changes = 0; // counts the drawing's changes
let savedAt = 0; // the count at the last load or save
let loadDiagnostics = "";
// code -> Map of row -> column: the rows that fonttab reads with a character that is no
// pixel, as the last rendering found them, and the column from which it counts them clear.
let strays = new Map();

const $ = (id) => document.getElementById(id);

function hex(code) {
  return "0x" + code.toString(16).padStart(2, "0");
}

function codeName(code) {
  return codeNames[code];
}

// A row of pixels as the program's rows hold it: bit k is the pixel in column k, column 0
// the leftmost. These alone know it.
const rowPixel = (bits, column) => (bits >> column & 1) === 1;
const withPixel = (bits, column, on) => (on ? bits | 1 << column : bits & ~(1 << column));
// The row with its pixels moved by columns, to the right where positive; pixels moved out of
// the seven columns go.
const shiftedRow = (bits, columns) => (columns >= 0 ? bits << columns & 0x7f : bits >> -columns);
const mirroredRow = (bits) => {
  let out = 0;
  for (let x = 0; x < 7; ++x) out = withPixel(out, 6 - x, rowPixel(bits, x));
  return out;
};

// A row's text that the page can draw: seven of "#", ".", "1" and "0".
function rowFromText(text) {
  if (text === null || !/^[#.10]{7}$/.test(text)) return null;
  let bits = 0;
  for (let x = 0; x < 7; ++x) bits = withPixel(bits, x, text[x] === "#" || text[x] === "1");
  return bits;
}

function newGlyph() {
  return { rows: new Uint8Array(maxRows), texts: new Map() };
}

function faulty(glyph) {
  for (const row of glyph.texts.keys()) if (row < font.height) return true;
  return false;
}

// The font as the program takes it, with the rows of height rows (the font's own unless
// given).
function fontJson(height = font.height) {
  const glyphs = [];
  for (const [code, g] of [...font.glyphs].sort((a, b) => a[0] - b[0])) {
    const rows = Array.from(g.rows.subarray(0, height));
    for (const [row, text] of g.texts) if (row < height) rows[row] = text;
    glyphs.push({ code, rows });
  }
  const texts = font.texts.map((t) => ({ after: t.after, text: t.text }));
  return { height, heightLine: font.heightLine, glyphs, texts };
}

function setFont(json) {
  font.height = json.height;
  font.heightLine = json.heightLine || String(json.height);
  font.heightRest = json.heightRest || "";
  font.glyphs = new Map();
  for (const g of json.glyphs) {
    const glyph = newGlyph();
    g.rows.slice(0, maxRows).forEach((value, row) => {
      if (typeof value === "number") glyph.rows[row] = value;
      else glyph.texts.set(row, value);
    });
    font.glyphs.set(g.code, glyph);
  }
  font.texts = (json.texts || []).map((t) => ({ after: t.after, text: t.text, line: t.line }));
}

// The token comes once, in the address that the program printed. The tab keeps it in
// sessionStorage, which the browser keeps apart for each scheme, host and port, so that a
// reload finds it again and no other port's page can; the address bar loses it. Every
// request carries it in a header, which no page of another origin can send; no cookie
// does, since a browser sends cookies to every port of a host.
const tokenKey = "fonttab-token";
const token = takeToken();

function takeToken() {
  const params = new URLSearchParams(location.search);
  const given = params.get("token");
  let kept = null;
  try {
    if (given !== null) sessionStorage.setItem(tokenKey, given);
    kept = sessionStorage.getItem(tokenKey);
  } catch (e) {
    // Storage refused: this load works, a reload needs the printed address again.
  }
  if (given !== null) {
    params.delete("token");
    const query = params.toString();
    history.replaceState(history.state, "", location.pathname + (query ? `?${query}` : "") + location.hash);
  }
  return kept !== null ? kept : given || "";
}

// Every request to the program goes through here: a GET without a body, a POST of JSON
// with one. Returns the status and the JSON answered.
async function api(path, body) {
  const headers = { "X-Fonttab-Token": token };
  if (body !== undefined) headers["Content-Type"] = "application/json";
  const response = await fetch(path, {
    method: body === undefined ? "GET" : "POST",
    headers,
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  let json = {};
  try {
    json = await response.json();
  } catch (e) {
    json = { error: `${response.status} ${response.statusText}` };
  }
  return { status: response.status, json };
}

function setStatus(text, problem) {
  const status = $("status");
  status.textContent = text;
  status.classList.toggle("problem", !!problem);
}

function showUnsaved() {
  if (changes !== savedAt) setStatus("Not saved yet.");
}

// --- Undo and redo. A step holds, for each glyph it changed, the glyph before and after
// (null: no glyph), and the height, height line and texts before and after when it changed
// those.

const maxSteps = 5000;
const undoSteps = [];
const redoSteps = [];
let step = null; // the step being made

function glyphState(code) {
  const g = font.glyphs.get(code);
  return g ? { rows: g.rows.slice(), texts: new Map(g.texts) } : null;
}

function sameGlyph(a, b) {
  if (!a || !b) return a === b;
  if (a.texts.size !== b.texts.size) return false;
  for (const [row, text] of a.texts) if (b.texts.get(row) !== text || !b.texts.has(row)) return false;
  for (let i = 0; i < maxRows; ++i) if (a.rows[i] !== b.rows[i]) return false;
  return true;
}

function fontState() {
  return {
    height: font.height,
    heightLine: font.heightLine,
    texts: font.texts.map((t) => ({ ...t })),
  };
}

function sameFontState(a, b) {
  return a.height === b.height && a.heightLine === b.heightLine &&
    JSON.stringify(a.texts) === JSON.stringify(b.texts);
}

// Marks glyph code as about to change in the current step.
function touch(code) {
  step = step || { glyphs: new Map(), font: null };
  if (!step.glyphs.has(code)) step.glyphs.set(code, { before: glyphState(code) });
}

// Marks the height, the height line or the texts as about to change.
function touchFont() {
  step = step || { glyphs: new Map(), font: null };
  if (!step.font) step.font = { before: fontState() };
}

// Ends the current step: kept, and the drawing re-rendered, when it changed anything.
function commit() {
  if (!step) return;
  const made = step;
  step = null;
  for (const [code, change] of made.glyphs) {
    change.after = glyphState(code);
    if (sameGlyph(change.before, change.after)) made.glyphs.delete(code);
  }
  if (made.font) {
    made.font.after = fontState();
    if (sameFontState(made.font.before, made.font.after)) made.font = null;
  }
  if (made.glyphs.size === 0 && !made.font) return;
  undoSteps.push(made);
  if (undoSteps.length > maxSteps) undoSteps.shift();
  redoSteps.length = 0;
  changed(made);
}

function restoreGlyph(code, state) {
  if (!state) font.glyphs.delete(code);
  else font.glyphs.set(code, { rows: state.rows.slice(), texts: new Map(state.texts) });
}

function replay(from, to, which) {
  commit();
  const made = from.pop();
  if (!made) return;
  for (const [code, change] of made.glyphs) restoreGlyph(code, change[which]);
  if (made.font) {
    const state = made.font[which];
    font.height = state.height;
    font.heightLine = state.heightLine;
    font.texts = state.texts.map((t) => ({ ...t }));
  }
  to.push(made);
  changed(made);
}

const undo = () => replay(undoSteps, redoSteps, "before");
const redo = () => replay(redoSteps, undoSteps, "after");

function showHistory() {
  $("undo").disabled = undoSteps.length === 0;
  $("redo").disabled = redoSteps.length === 0;
}

// --- The overview: 16 columns by 8 rows of cells, drawn as the sheet draws them.

// The size of a glyph pixel in a cell: the glyph's aspect, within a cell of 32 by 80.
function cellScale() {
  return Math.min(32 / 7, 80 / Math.max(font.height, 1));
}

function buildOverview() {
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
function drawGlyphImage(image, left, top, code) {
  const glyph = font.glyphs.get(code);
  for (let y = 0; y < font.height; ++y)
    for (let x = 0; x < 7; ++x) {
      const level = !glyph || glyph.texts.has(y) ? 200 : rowPixel(glyph.rows[y], x) ? 0 : 255;
      const i = ((top + y) * image.width + left + x) * 4;
      image.data[i] = image.data[i + 1] = image.data[i + 2] = level;
      image.data[i + 3] = 255;
    }
}

function drawCell(code) {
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

function drawOverview() {
  for (let code = 0; code < 128; ++code) drawCell(code);
}

function wireOverview() {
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

// --- The selected glyph: a large grid of its pixels; a row that fonttab cannot read is a
// line of text until it is a row.

function pixelSize() {
  return Math.max(14, Math.min(32, Math.floor(560 / Math.max(font.height, 1))));
}

function buildGrid() {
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

function drawGrid() {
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
  const canHold = describable.has(selected);
  $("add").disabled = present || !canHold;
  $("remove").disabled = !present;
  for (const tool of tools) $(tool.id).disabled = tool.id === "paste" ? !clipboard || !canHold : !present;
  $("glyph-note").textContent = !canHold
    ? `A description cannot hold a glyph for ${codeName(selected)}.`
    : present && faulty(glyph)
      ? "fonttab cannot read the rows given as text: mend each as 7 of # and ."
      : present
        ? "Click or drag to set and clear pixels; arrow keys and Space too."
        : "No glyph for this code: add one, or draw to add it.";
}

function select(code) {
  if (code === selected) return;
  const before = selected;
  selected = code;
  drawCell(before);
  drawCell(code);
  $("overview").setAttribute("aria-activedescendant", "code-" + hex(code).slice(2));
  buildGrid();
  scrollTableToSelected();
}

// Sets pixel (row, column) of the selected glyph to on, adding the glyph if it has none;
// part of the current step.
function setPixel(row, column, on) {
  if (!describable.has(selected) || row >= font.height) return;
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

let painting = null; // what a drag sets pixels to, while one goes on

function wireGrid() {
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

function moveCursor(row, column) {
  const old = cursor;
  cursor = { row, column };
  if (old.row < font.height) drawPixel(old.row, old.column);
  if (row < font.height) drawPixel(row, column);
}

// --- Glyph tools on the selected glyph, each a button and a key.

let clipboard = null; // the rows copied, with those given as text

// The rows of the selected glyph, for a tool that changes drawn rows; null, said why, when
// a row is text.
function drawnRows() {
  const glyph = font.glyphs.get(selected);
  if (!glyph) return null;
  if (faulty(glyph)) {
    setStatus("Mend the rows given as text before using a tool on this glyph.", true);
    return null;
  }
  return glyph.rows;
}

// Applies change(rows, height) to the selected glyph's rows as one step.
function tool(change) {
  return () => {
    const rows = drawnRows();
    if (!rows) return;
    touch(selected);
    change(rows, font.height);
    commit();
  };
}

const tools = [
  { id: "copy", label: "Copy", key: "Ctrl+C", keys: "Control+C", run: copyGlyph },
  { id: "paste", label: "Paste", key: "Ctrl+V", keys: "Control+V", run: pasteGlyph },
  { id: "shift-up", label: "Up", name: "Shift up one pixel", key: "Shift+↑", keys: "Shift+ArrowUp",
    run: tool((r, h) => { r.copyWithin(0, 1, h); r[h - 1] = 0; }) },
  { id: "shift-down", label: "Down", name: "Shift down one pixel", key: "Shift+↓", keys: "Shift+ArrowDown",
    run: tool((r, h) => { r.copyWithin(1, 0, h - 1); r[0] = 0; }) },
  { id: "shift-left", label: "Left", name: "Shift left one pixel", key: "Shift+←", keys: "Shift+ArrowLeft",
    run: tool((r, h) => { for (let y = 0; y < h; ++y) r[y] = shiftedRow(r[y], -1); }) },
  { id: "shift-right", label: "Right", name: "Shift right one pixel", key: "Shift+→", keys: "Shift+ArrowRight",
    run: tool((r, h) => { for (let y = 0; y < h; ++y) r[y] = shiftedRow(r[y], 1); }) },
  { id: "flip-horizontal", label: "Flip ↔", name: "Flip horizontally", key: "H", keys: "H",
    run: tool((r, h) => { for (let y = 0; y < h; ++y) r[y] = mirroredRow(r[y]); }) },
  { id: "flip-vertical", label: "Flip ↕", name: "Flip vertically", key: "V", keys: "V",
    run: tool((r, h) => r.subarray(0, h).reverse()) },
  { id: "invert", label: "Invert", name: "Invert", key: "I", keys: "I",
    run: tool((r, h) => { for (let y = 0; y < h; ++y) r[y] ^= 0x7f; }) },
  { id: "clear", label: "Clear", name: "Clear", key: "Delete", keys: "Delete",
    run: tool((r) => r.fill(0)) },
];

function copyGlyph() {
  const state = glyphState(selected);
  if (!state) return;
  clipboard = state;
  setStatus(`Copied ${codeName(selected)}.`);
  drawGrid();
}

function pasteGlyph() {
  if (!clipboard || !describable.has(selected)) return;
  touch(selected);
  restoreGlyph(selected, clipboard);
  commit();
}

function buildTools() {
  const box = $("tools");
  for (const t of tools) {
    const button = document.createElement("button");
    button.id = t.id;
    button.dataset.testid = t.id;
    button.textContent = t.label;
    button.title = `${t.name || t.label} (${t.key})`;
    button.setAttribute("aria-label", t.name || t.label);
    button.setAttribute("aria-keyshortcuts", t.keys);
    button.addEventListener("click", t.run);
    box.appendChild(button);
  }
}

function addGlyph() {
  if (font.glyphs.has(selected) || !describable.has(selected)) return;
  touch(selected);
  font.glyphs.set(selected, newGlyph());
  commit();
}

function removeGlyph() {
  if (!font.glyphs.has(selected)) return;
  touch(selected);
  font.glyphs.delete(selected);
  commit();
}

function setHeight() {
  const height = Number($("height").value);
  if (!Number.isInteger(height) || height < 1 || height > maxRows) {
    setStatus(`The page draws glyphs of 1 to ${maxRows} rows.`, true);
    return;
  }
  const line = String(height) + font.heightRest;
  if (height === font.height && font.heightLine === line) return;
  touchFont();
  const before = font.height;
  font.height = height;
  font.heightLine = line;
  // With lines to mend, the new height may place them in blocks: the file, its blocks as
  // they stand and the new height line, is read again.
  if (font.texts.length > 0 || [...font.glyphs.values()].some(faulty)) readAgain(before);
  else commit();
}

// Has the program read the font again as the file it would make, its blocks of height
// rows, as part of the current step: lines mended as text become rows and glyph blocks
// where they now stand.
async function readAgain(height = font.height) {
  touchFont();
  for (const code of font.glyphs.keys()) touch(code);
  const { status, json } = await api("/api/read", { font: fontJson(height) });
  if (status !== 200) {
    setStatus(json.error || `The program answered ${status}.`, true);
    commit();
    return;
  }
  for (const g of json.font.glyphs) touch(g.code);
  setFont(json.font);
  commit();
}

// --- The lines that the page cannot draw, each a text where it stands.

function buildTexts() {
  const box = $("texts");
  $("texts-area").hidden = font.texts.length === 0;
  if (box.children.length === font.texts.length) {
    // The same lines, edited: a field that is being typed into keeps its caret.
    font.texts.forEach((t, i) => {
      const area = box.children[i].lastChild;
      if (area.value !== t.text) area.value = t.text;
    });
    return;
  }
  const areas = font.texts.map((t, i) => {
    const label = document.createElement("label");
    const where = t.after === 0 ? "after the height line" : `after glyph ${codeName(t.after)}`;
    label.textContent = (t.line ? `Line ${t.line}, ` : "") + where;
    const area = document.createElement("textarea");
    area.dataset.testid = `text-${i}`;
    area.spellcheck = false;
    area.value = t.text;
    area.rows = Math.min(8, t.text.split("\n").length);
    area.addEventListener("input", () => {
      touchFont();
      font.texts[i].text = area.value;
      commit();
    });
    label.appendChild(area);
    return label;
  });
  box.replaceChildren(...areas);
}

// --- The text preview, drawn as fonttab-sheet --text draws it.

// The codes of the preview's text: its UTF-8 bytes, with \xHH for the byte 0xHH and \\ for
// a backslash.
function previewCodes(text) {
  const bytes = new TextEncoder().encode(text);
  const codes = [];
  const isHex = (b) => /[0-9a-fA-F]/.test(String.fromCharCode(b));
  for (let i = 0; i < bytes.length; ++i) {
    if (bytes[i] === 0x5c && bytes[i + 1] === 0x5c) {
      codes.push(0x5c);
      ++i;
    } else if (bytes[i] === 0x5c && bytes[i + 1] === 0x78 && isHex(bytes[i + 2]) && isHex(bytes[i + 3])) {
      codes.push(parseInt(String.fromCharCode(bytes[i + 2], bytes[i + 3]), 16));
      i += 3;
    } else {
      codes.push(bytes[i]);
    }
  }
  return codes;
}

function drawPreview() {
  const canvas = $("preview");
  const codes = previewCodes($("preview-text").value);
  const height = Math.max(font.height, 1);
  const width = Math.max(1, codes.length * 7);
  if (canvas.width !== width || canvas.height !== height) {
    canvas.width = width;
    canvas.height = height;
  }
  // Drawn 2 to 4 times over for low fonts, and no higher than 96 pixels for tall ones.
  const scale = height > 96 ? 96 / height : Math.max(1, Math.min(4, Math.floor(64 / height)));
  canvas.style.width = width * scale + "px";
  canvas.style.height = height * scale + "px";
  const context = canvas.getContext("2d");
  const image = context.createImageData(width, height);
  image.data.fill(255);
  if (font.height > 0) codes.forEach((code, i) => drawGlyphImage(image, i * 7, 0, code));
  context.putImageData(image, 0, 0);
}

// --- The table and the diagnostics, from the program.

let rendering = false; // a request is on its way
let renderAgain = false; // and the drawing changed since it left

// The rows of a glyph's state that are text, as one string to compare.
function textRows(state) {
  return state ? [...state.texts.keys()].sort((a, b) => a - b).join() : "";
}

// Shows a change of the drawing: what step made touches, all of it without a step.
function changed(made) {
  ++changes;
  const heightChanged = !made || (made.font && made.font.before.height !== made.font.after.height);
  if (heightChanged) {
    $("height").value = font.height;
    buildOverview();
    buildGrid();
  } else {
    for (const code of made.glyphs.keys()) drawCell(code);
    const change = made.glyphs.get(selected);
    if (change && textRows(change.before) !== textRows(change.after)) buildGrid();
    else if (change) drawGrid();
  }
  if (!made || made.font) buildTexts();
  drawPreview();
  showHistory();
  showUnsaved();
  render();
}

async function render() {
  if (rendering) {
    renderAgain = true;
    return;
  }
  rendering = true;
  do {
    renderAgain = false;
    const { status, json } = await api("/api/render", { font: fontJson() });
    if (status === 200) showRendering(json);
    else setStatus(json.error || `The program answered ${status}.`, true);
  } while (renderAgain);
  rendering = false;
}

// Shows the table in a block per entry, replacing only the blocks that changed: a block
// that is off the screen is not laid out, which keeps a table of 32,000 lines quick.
function showTable(text) {
  const entries = text.split(/(?<=\n)(?=    \/\* )/);
  const table = $("table");
  const blocks = table.children;
  for (let i = 0; i < entries.length; ++i) {
    let block = blocks[i];
    if (!block) {
      block = document.createElement("span");
      table.appendChild(block);
    }
    if (block.textContent === entries[i]) continue;
    block.textContent = entries[i];
    const lines = entries[i].split("\n").length - 1;
    block.style.containIntrinsicSize = `auto ${lines * 15}px`;
  }
  while (blocks.length > entries.length) table.lastChild.remove();
}

function showRendering(json) {
  showTable(json.table);
  const before = strays;
  strays = new Map();
  for (const [code, row, column] of json.strays || []) {
    if (!strays.has(code)) strays.set(code, new Map());
    strays.get(code).set(row, column);
  }
  for (const code of new Set([...before.keys(), ...strays.keys()])) drawCell(code);
  if (before.has(selected) || strays.has(selected)) drawGrid();
  let text = json.diagnostics;
  if (loadDiagnostics)
    text = `${path} as loaded:\n${loadDiagnostics}` + (text ? `\nNow:\n${text}` : "");
  $("diagnostics").textContent = text;
  scrollTableToSelected();
}

function scrollTableToSelected() {
  const table = $("table");
  const entry = `ASCII code 0x${selected.toString(16)} */`;
  for (const block of table.children)
    if (block.textContent.includes(entry)) {
      table.scrollTop = block.offsetTop - table.offsetTop - 30;
      return;
    }
}

// --- Loading and saving.

function showFont() {
  $("height").value = font.height;
  buildOverview();
  buildGrid();
  buildTexts();
  drawPreview();
}

async function load() {
  if (!token) {
    setStatus("This tab has no token: open the address that fonttab-edit printed.", true);
    return;
  }
  const { status, json } = await api("/api/font");
  if (status !== 200) {
    setStatus(json.error || `The program answered ${status}.`, true);
    return;
  }
  path = json.path;
  revision = json.revision;
  describable = new Set(json.describable);
  codeNames = json.codeNames;
  maxRows = json.maxHeight;
  $("height").max = maxRows;
  setFont(json.font);
  if (!json.exists) font.heightLine = String(font.height);
  loadDiagnostics = json.diagnostics;
  $("path").textContent = path;
  const first = [...font.glyphs.keys()].sort((a, b) => a - b)[0];
  const firstFaulty = [...font.glyphs].filter(([, g]) => faulty(g)).map(([code]) => code).sort((a, b) => a - b)[0];
  if (firstFaulty !== undefined) selected = firstFaulty;
  else if (first !== undefined) selected = first;
  $("overview").setAttribute("aria-activedescendant", "code-" + hex(selected).slice(2));
  showFont();
  showRendering({ table: json.table, diagnostics: "", strays: json.strays });
  if (!json.exists) setStatus(`${path} does not exist yet: Save creates it.`);
  else if (!json.accepted)
    setStatus(
      `fonttab does not accept ${path}: every line of it is here. ` +
        (json.font.heightRead
          ? ""
          : `Line 1 gives no height: the page takes ${font.height} rows from the blocks, and Set height writes it. `) +
        "Mend the rows given as text and the lines the page cannot draw; a save names whatever " +
        "it would leave out.",
      true,
    );
  else setStatus(`Loaded ${path}.`);
}

// Saves the drawing; drop confirms the names of what a save may leave out.
async function save(overwrite, drop) {
  commit();
  const at = changes;
  setStatus("Saving…");
  const body = { font: fontJson(), revision, overwrite: !!overwrite };
  if (drop) body.drop = drop;
  const { status, json } = await api("/api/save", body);
  $("overwrite").hidden = status !== 409;
  if (status === 200) {
    revision = json.revision;
    loadDiagnostics = "";
    if (changes === at) {
      if (drop) {
        // What was left out goes from the page too, as a step that undo brings back.
        for (const code of new Set([...font.glyphs.keys(), ...json.font.glyphs.map((g) => g.code)]))
          touch(code);
        touchFont();
        setFont(json.font);
        commit();
      }
      savedAt = changes;
    }
    showRendering(json);
    setStatus(changes === savedAt ? `Saved ${path}.` : `Saved ${path}; changed since.`);
  } else if (status === 409) {
    setStatus(
      `Not saved: ${json.error}. Your drawing is still here. ` +
        "Overwrite the file with it, or reload the page to take the file as it is now.",
      true,
    );
  } else if (status === 422 && json.drops) {
    showRendering(json);
    setStatus("Not saved yet: fonttab cannot read all of this font.", true);
    askDrop(json.drops, overwrite);
  } else if (status === 422) {
    showRendering(json);
    setStatus(`Not saved: ${json.error}; see the diagnostics.`, true);
  } else {
    setStatus(`Not saved: ${json.error || status}. Your drawing is still here.`, true);
  }
}

let dropping = null; // what the open confirmation would let a save leave out

function askDrop(drops, overwrite) {
  dropping = { drops, overwrite };
  $("drop-list").replaceChildren(...drops.map((what) => {
    const li = document.createElement("li");
    li.textContent = what;
    return li;
  }));
  $("drop-dialog").showModal();
  $("drop-cancel").focus();
}

function wireControls() {
  $("save").addEventListener("click", () => save(false));
  $("overwrite").addEventListener("click", () => save(true));
  $("undo").addEventListener("click", undo);
  $("redo").addEventListener("click", redo);
  $("add").addEventListener("click", addGlyph);
  $("remove").addEventListener("click", removeGlyph);
  $("set-height").addEventListener("click", setHeight);
  $("read-again").addEventListener("click", () => readAgain());
  $("height").addEventListener("keydown", (event) => {
    if (event.key !== "Enter") return;
    event.preventDefault();
    setHeight();
  });
  $("preview-text").addEventListener("input", drawPreview);
  $("drop-save").addEventListener("click", () => {
    const { overwrite, drops } = dropping;
    dropping = null;
    $("drop-dialog").close();
    save(overwrite, drops);
  });
  $("drop-cancel").addEventListener("click", () => $("drop-dialog").close());
  // Cancel, Escape or a save: the question is gone, and only a save said yes.
  $("drop-dialog").addEventListener("close", () => {
    if (dropping) setStatus("Not saved: nothing was left out.", true);
    dropping = null;
  });
  document.addEventListener("keydown", (event) => {
    const control = event.ctrlKey || event.metaKey;
    const key = event.key.toLowerCase();
    if (control && key === "s") {
      event.preventDefault();
      save(false);
      return;
    }
    // Text fields keep their own keys.
    const target = event.target;
    if (target.tagName === "INPUT" || target.tagName === "TEXTAREA" || $("drop-dialog").open) return;
    let action = null;
    if (control && !event.shiftKey && key === "z") action = undo;
    else if (control && ((event.shiftKey && key === "z") || key === "y")) action = redo;
    else if (control && key === "c" && !String(window.getSelection())) action = copyGlyph;
    else if (control && key === "v") action = pasteGlyph;
    else if (control || event.altKey) return;
    else if (event.shiftKey && event.key === "Delete") action = removeGlyph;
    else if (event.shiftKey && event.key.startsWith("Arrow"))
      action = tools.find((t) => t.keys === "Shift+" + event.key).run;
    else if (!event.shiftKey && event.key === "Delete") action = tools.find((t) => t.id === "clear").run;
    else if (key === "h") action = tools.find((t) => t.id === "flip-horizontal").run;
    else if (key === "v") action = tools.find((t) => t.id === "flip-vertical").run;
    else if (key === "i") action = tools.find((t) => t.id === "invert").run;
    else if (key === "a") action = addGlyph;
    if (!action) return;
    event.preventDefault();
    action();
  });
  window.addEventListener("beforeunload", (event) => {
    if (changes === savedAt) return;
    event.preventDefault();
    event.returnValue = "";
  });
}

buildTools();
wireOverview();
wireGrid();
wireControls();
load();

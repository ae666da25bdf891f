// The page of fonttab-edit. The program owns every rule: the page keeps the drawing, and
// shows the table and the diagnostics that fonttab's own code makes of it.
"use strict";

const maxRows = 255; // the rows a glyph keeps, whatever the height
const font = {
  height: 0,
  glyphs: new Map(), // code -> Uint8Array of maxRows rows, the leftmost pixel in bit 0
};
let describable = new Set();
let path = "";
let revision = 0;
let selected = 0x41;
let cursor = { row: 0, column: 0 };
let changes = 0; // counts the drawing's changes
let savedAt = 0; // the count at the last load or save
let loadDiagnostics = "";

const $ = (id) => document.getElementById(id);

function hex(code) {
  return "0x" + code.toString(16).padStart(2, "0");
}

function codeName(code) {
  if (code >= 0x20 && code < 0x7f) return `${hex(code)} '${String.fromCharCode(code)}'`;
  if (code === 0x7f) return `${hex(code)} ^?`;
  return `${hex(code)} ^${String.fromCharCode(code ^ 0x40)}`;
}

function fontJson() {
  const glyphs = [];
  for (const [code, rows] of [...font.glyphs].sort((a, b) => a[0] - b[0]))
    glyphs.push({ code, rows: Array.from(rows.subarray(0, font.height)) });
  return { height: font.height, glyphs };
}

function setFont(json) {
  font.height = json.height;
  font.glyphs = new Map();
  for (const g of json.glyphs) {
    const rows = new Uint8Array(maxRows);
    rows.set(g.rows.slice(0, maxRows));
    font.glyphs.set(g.code, rows);
  }
}

// The program puts its token in the page; every call carries it in a header, which no page
// of another origin can send.
const token = document.querySelector('meta[name="fonttab-token"]').content;

async function call(method, url, body) {
  const headers = { "X-Fonttab-Token": token };
  if (body) headers["Content-Type"] = "application/json";
  const response = await fetch(url, {
    method,
    headers,
    body: body ? JSON.stringify(body) : undefined,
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

// --- The overview: 16 columns by 8 rows of cells, drawn as the sheet draws them.

function cellScale() {
  return Math.max(1, Math.floor(32 / Math.max(font.height, 1)));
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
  const rows = font.glyphs.get(code);
  for (let y = 0; y < height; ++y)
    for (let x = 0; x < 7; ++x) {
      const level = !rows ? 200 : rows[y] >> x & 1 ? 0 : 255;
      const i = (y * 7 + x) * 4;
      image.data[i] = image.data[i + 1] = image.data[i + 2] = level;
      image.data[i + 3] = 255;
    }
  context.putImageData(image, 0, 0);
  canvas.parentElement.classList.toggle("selected", code === selected);
}

function drawOverview() {
  for (let code = 0; code < 128; ++code) drawCell(code);
}

// --- The selected glyph: a large grid of its pixels.

function buildGrid() {
  const grid = $("grid");
  const pixel = Math.max(8, Math.min(32, Math.floor(512 / Math.max(font.height, 1))));
  grid.style.setProperty("--pixel", pixel + "px");
  const cells = [];
  for (let row = 0; row < font.height; ++row)
    for (let column = 0; column < 7; ++column) {
      const div = document.createElement("div");
      div.dataset.testid = `pixel-${row}-${column}`;
      div.dataset.row = row;
      div.dataset.column = column;
      cells.push(div);
    }
  grid.replaceChildren(...cells);
  cursor.row = Math.min(cursor.row, Math.max(font.height - 1, 0));
  drawGrid();
}

function pixelDiv(row, column) {
  return $("grid").children[row * 7 + column];
}

function drawPixel(row, column) {
  const rows = font.glyphs.get(selected);
  const div = pixelDiv(row, column);
  div.classList.toggle("on", !!rows && (rows[row] >> column & 1) === 1);
  div.classList.toggle("cursor", row === cursor.row && column === cursor.column);
}

function drawGrid() {
  const present = font.glyphs.has(selected);
  $("grid").classList.toggle("missing", !present);
  for (let row = 0; row < font.height; ++row)
    for (let column = 0; column < 7; ++column) drawPixel(row, column);
  $("selected").textContent = `Glyph ${codeName(selected)}`;
  const canHold = describable.has(selected);
  $("add").disabled = present || !canHold;
  $("remove").disabled = !present;
  $("glyph-note").textContent = !canHold
    ? `A description cannot hold a glyph for ${hex(selected)}.`
    : present
      ? "Click or drag to set and clear pixels; arrow keys and Space too."
      : "No glyph for this code: add one, or draw to add it.";
}

function select(code) {
  const before = selected;
  selected = code;
  drawCell(before);
  drawCell(code);
  drawGrid();
  scrollTableToSelected();
}

// Sets pixel (row, column) of the selected glyph to on, adding the glyph if it has none.
function setPixel(row, column, on) {
  if (!describable.has(selected) || row >= font.height) return;
  let rows = font.glyphs.get(selected);
  if (!rows) {
    rows = new Uint8Array(maxRows);
    font.glyphs.set(selected, rows);
    drawGrid();
  }
  const value = on ? rows[row] | 1 << column : rows[row] & ~(1 << column);
  if (value === rows[row]) return;
  rows[row] = value;
  drawPixel(row, column);
  drawCell(selected);
  changed();
}

function pixelAt(event) {
  const div = document.elementFromPoint(event.clientX, event.clientY);
  if (!div || div.parentElement !== $("grid")) return null;
  return { row: Number(div.dataset.row), column: Number(div.dataset.column) };
}

let painting = null; // what a drag sets pixels to, while one goes on

function wireGrid() {
  const grid = $("grid");
  grid.addEventListener("pointerdown", (event) => {
    const at = pixelAt(event);
    if (!at || event.button !== 0) return;
    const rows = font.glyphs.get(selected);
    painting = !(rows && rows[at.row] >> at.column & 1);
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
  window.addEventListener("pointerup", () => (painting = null));
  grid.addEventListener("keydown", (event) => {
    const moves = { ArrowUp: [-1, 0], ArrowDown: [1, 0], ArrowLeft: [0, -1], ArrowRight: [0, 1] };
    if (moves[event.key]) {
      const [dr, dc] = moves[event.key];
      moveCursor(
        Math.max(0, Math.min(font.height - 1, cursor.row + dr)),
        Math.max(0, Math.min(6, cursor.column + dc)),
      );
    } else if (event.key === " " || event.key === "Enter") {
      const rows = font.glyphs.get(selected);
      setPixel(cursor.row, cursor.column, !(rows && rows[cursor.row] >> cursor.column & 1));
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

// --- The table and the diagnostics, from the program.

let rendering = false; // a request is on its way
let renderAgain = false; // and the drawing changed since it left

function changed() {
  ++changes;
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
    const { status, json } = await call("POST", "/api/render", { font: fontJson() });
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

async function load() {
  const { status, json } = await call("GET", "/api/font");
  if (status !== 200) {
    setStatus(json.error || `The program answered ${status}.`, true);
    return;
  }
  path = json.path;
  revision = json.revision;
  describable = new Set(json.describable);
  setFont(json.font);
  loadDiagnostics = json.diagnostics;
  $("path").textContent = path;
  $("height").value = font.height;
  const first = [...font.glyphs.keys()].sort((a, b) => a - b)[0];
  if (first !== undefined) selected = first;
  buildOverview();
  buildGrid();
  showRendering({ table: json.table, diagnostics: "" });
  if (!json.exists) setStatus(`${path} does not exist yet: Save creates it.`);
  else if (!json.accepted)
    setStatus(`fonttab does not accept ${path}: the page holds what it read before the error.`, true);
  else setStatus(`Loaded ${path}.`);
}

async function save(overwrite) {
  const at = changes;
  setStatus("Saving…");
  const { status, json } = await call("POST", "/api/save", {
    font: fontJson(),
    revision,
    overwrite: !!overwrite,
  });
  $("overwrite").hidden = status !== 409;
  if (status === 200) {
    revision = json.revision;
    savedAt = at;
    loadDiagnostics = "";
    showRendering(json);
    setStatus(changes === at ? `Saved ${path}.` : `Saved ${path}; changed since.`);
  } else if (status === 409) {
    setStatus(
      `Not saved: ${json.error}. Your drawing is still here. ` +
        "Overwrite the file with it, or reload the page to take the file as it is now.",
      true,
    );
  } else if (status === 422) {
    showRendering(json);
    setStatus(`Not saved: ${json.error}; see the diagnostics.`, true);
  } else {
    setStatus(`Not saved: ${json.error || status}. Your drawing is still here.`, true);
  }
}

function wireControls() {
  $("save").addEventListener("click", () => save(false));
  $("overwrite").addEventListener("click", () => save(true));
  document.addEventListener("keydown", (event) => {
    if ((event.ctrlKey || event.metaKey) && event.key.toLowerCase() === "s") {
      event.preventDefault();
      save(false);
    }
  });
  $("add").addEventListener("click", () => {
    if (font.glyphs.has(selected) || !describable.has(selected)) return;
    font.glyphs.set(selected, new Uint8Array(maxRows));
    drawCell(selected);
    drawGrid();
    changed();
  });
  $("remove").addEventListener("click", () => {
    if (!font.glyphs.delete(selected)) return;
    drawCell(selected);
    drawGrid();
    changed();
  });
  $("set-height").addEventListener("click", () => {
    const height = Number($("height").value);
    if (!Number.isInteger(height) || height < 0 || height > maxRows) {
      setStatus(`The page draws glyphs of 0 to ${maxRows} rows.`, true);
      return;
    }
    if (height === font.height) return;
    font.height = height;
    buildOverview();
    buildGrid();
    changed();
  });
}

wireGrid();
wireControls();
load();

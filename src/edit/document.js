// The font as the page holds it, and its undo. The program owns every rule: the page keeps
// the drawing, and every change to it is announced in one place, changed(what).

// What the program says of codes and heights, at the load.
export const facts = {
  maxRows: 0, // the rows a glyph keeps, whatever the height: the program's limit
  describable: new Set(), // the codes that a description can hold
  codeNames: [], // each code's name, as the program's messages give it
  path: "",
};

export const font = {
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

// code -> Map of row -> column: the rows that fonttab reads with a character that is no
// pixel, as the last rendering found them, and the column from which it counts them clear.
export let strays = new Map();

export function setFacts(json) {
  facts.path = json.path;
  facts.describable = new Set(json.describable);
  facts.codeNames = json.codeNames;
  facts.maxRows = json.maxHeight;
}

export const hex = (code) => "0x" + code.toString(16).padStart(2, "0");
export const codeName = (code) => facts.codeNames[code];
export const canHold = (code) => facts.describable.has(code);

// A row of pixels as the program's rows hold it: bit k is the pixel in column k, column 0
// the leftmost. These alone know it.
export const rowPixel = (bits, column) => (bits >> column & 1) === 1;
export const withPixel = (bits, column, on) => (on ? bits | 1 << column : bits & ~(1 << column));
// The row with its pixels moved by columns, to the right where positive; pixels moved out
// of the seven columns go.
export const shiftedRow = (bits, columns) => (columns >= 0 ? bits << columns & 0x7f : bits >> -columns);
export const mirroredRow = (bits) => {
  let out = 0;
  for (let x = 0; x < 7; ++x) out = withPixel(out, 6 - x, rowPixel(bits, x));
  return out;
};

// A row's text that the page can draw: seven of "#", ".", "1" and "0".
export function rowFromText(text) {
  if (text === null || !/^[#.10]{7}$/.test(text)) return null;
  let bits = 0;
  for (let x = 0; x < 7; ++x) bits = withPixel(bits, x, text[x] === "#" || text[x] === "1");
  return bits;
}

export function newGlyph() {
  return { rows: new Uint8Array(facts.maxRows), texts: new Map() };
}

// Whether the glyph has a row, within the height, that is text.
export function faulty(glyph) {
  for (const row of glyph.texts.keys()) if (row < font.height) return true;
  return false;
}

// The font as the program takes it, with the rows of height rows (the font's own unless
// given).
export function fontJson(height = font.height) {
  const glyphs = [];
  for (const [code, g] of [...font.glyphs].sort((a, b) => a[0] - b[0])) {
    const rows = Array.from(g.rows.subarray(0, height));
    for (const [row, text] of g.texts) if (row < height) rows[row] = text;
    glyphs.push({ code, rows });
  }
  const texts = font.texts.map((t) => ({ after: t.after, text: t.text }));
  return { height, heightLine: font.heightLine, glyphs, texts };
}

export function setFont(json) {
  font.height = json.height;
  font.heightLine = json.heightLine || String(json.height);
  font.heightRest = json.heightRest || "";
  font.glyphs = new Map();
  for (const g of json.glyphs) {
    const glyph = newGlyph();
    g.rows.slice(0, facts.maxRows).forEach((value, row) => {
      if (typeof value === "number") glyph.rows[row] = value;
      else glyph.texts.set(row, value);
    });
    font.glyphs.set(g.code, glyph);
  }
  font.texts = (json.texts || []).map((t) => ({ after: t.after, text: t.text, line: t.line }));
}

// Takes the rows that the program found with a character that is no pixel,
// [code, row, column] each; returns the codes whose marks changed.
export function setStrays(list) {
  const before = strays;
  strays = new Map();
  for (const [code, row, column] of list || []) {
    if (!strays.has(code)) strays.set(code, new Map());
    strays.get(code).set(row, column);
  }
  return new Set([...before.keys(), ...strays.keys()]);
}

// --- The changes, counted: the drawing is unsaved while the count is not the one of the
// last load or save.

let changes = 0;
let savedAt = 0;
const listeners = [];
// The font as the file holds it since the last load or save: its height and each glyph.
let saved = { height: 0, glyphs: new Map() };

export const changeCount = () => changes;
export const unsaved = () => changes !== savedAt;

// The font as it stands, to be given to markSaved once the file holds it.
export function snapshot() {
  const glyphs = new Map();
  for (const code of font.glyphs.keys()) glyphs.set(code, glyphState(code));
  return { height: font.height, glyphs };
}

// The file holds state (the font as it stands unless given), which the count at was.
export function markSaved(at = changes, state = snapshot()) {
  savedAt = at;
  saved = state;
}

// Whether code's glyph differs from the file's, in the rows that the height keeps.
export function changedSinceSave(code) {
  const now = font.glyphs.get(code), then = saved.glyphs.get(code);
  if (!now || !then) return !!now !== !!then;
  if (saved.height !== font.height) return true;
  for (let row = 0; row < font.height; ++row)
    if (now.rows[row] !== then.rows[row] || now.texts.get(row) !== then.texts.get(row)) return true;
  return false;
}

// Calls listener(what) after every change of the font. what.glyphs is the set of codes
// whose glyph changed (added, removed, a row); what.height whether the height changed;
// what.font whether the height, the height line or the texts changed.
export function onChange(listener) {
  listeners.push(listener);
}

// Calls listener(code) when a stroke changed code's glyph before its step ends, so that
// the program sees the drawing as it goes.
const drawingListeners = [];
export function onDrawing(listener) {
  drawingListeners.push(listener);
}
export function drawing(code) {
  for (const listener of drawingListeners) listener(code);
}

// The one place where a change of the font is announced.
function changed(what) {
  ++changes;
  for (const listener of listeners) listener(what);
}

// --- Undo and redo. A step holds, for each glyph it changed, the glyph before and after
// (null: no glyph), and the height, height line and texts before and after when it changed
// those.

const maxSteps = 5000;
const undoSteps = [];
const redoSteps = [];
let step = null; // the step being made

export function glyphState(code) {
  const g = font.glyphs.get(code);
  return g ? { rows: g.rows.slice(), texts: new Map(g.texts) } : null;
}

function sameGlyph(a, b) {
  if (!a || !b) return a === b;
  if (a.texts.size !== b.texts.size) return false;
  for (const [row, text] of a.texts) if (b.texts.get(row) !== text || !b.texts.has(row)) return false;
  for (let i = 0; i < facts.maxRows; ++i) if (a.rows[i] !== b.rows[i]) return false;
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
export function touch(code) {
  step = step || { glyphs: new Map(), font: null };
  if (!step.glyphs.has(code)) step.glyphs.set(code, { before: glyphState(code) });
}

// Marks the height, the height line or the texts as about to change.
export function touchFont() {
  step = step || { glyphs: new Map(), font: null };
  if (!step.font) step.font = { before: fontState() };
}

// What a step changed, as changed(what) announces it.
function stepChanges(made) {
  return {
    glyphs: new Set(made.glyphs.keys()),
    height: !!made.font && made.font.before.height !== made.font.after.height,
    font: !!made.font,
  };
}

// Ends the current step: kept, and announced, when it changed anything.
export function commit() {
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
  changed(stepChanges(made));
}

export function restoreGlyph(code, state) {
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
  changed(stepChanges(made));
}

export const undo = () => replay(undoSteps, redoSteps, "before");
export const redo = () => replay(redoSteps, undoSteps, "after");
export const canUndo = () => undoSteps.length > 0;
export const canRedo = () => redoSteps.length > 0;

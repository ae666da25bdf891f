// The glyph tools, each a button and a key, on every glyph of the overview's range as one
// step: shift, flip, invert, clear, add and remove; copy and paste of a range of glyphs, or
// of the pixels selected in the grid; the height.
import { $ } from "./dom.js";
import {
  canHold, codeName, commit, facts, faulty, font, glyphState, mirroredRow, newGlyph,
  restoreGlyph, setFont, shiftedRow, touch, touchFont,
} from "./document.js";
import { copyRegion, pasteRegion, selectedRegion } from "./drawing.js";
import { selected, selectedCodes } from "./overview.js";
import { setStatus } from "./panels.js";
import { readFont } from "./server.js";

// What was copied last: { glyphs: [state or null, from the first code], from } or
// { pixels: { height, width, bits } }.
let clipboard = null;

// Names codes for a message: "0x41 'A', 0x42 'B' and 0x43 'C'".
function names(codes) {
  const all = codes.map(codeName);
  return all.length < 2 ? all.join("") : `${all.slice(0, -1).join(", ")} and ${all[all.length - 1]}`;
}

// Applies change(rows, height) to the rows of every glyph of the range as one step; a glyph
// with rows given as text is left alone, and named.
function tool(change) {
  return () => {
    const codes = selectedCodes().filter((code) => font.glyphs.has(code));
    const mend = codes.filter((code) => faulty(font.glyphs.get(code)));
    for (const code of codes) {
      if (mend.includes(code)) continue;
      touch(code);
      change(font.glyphs.get(code).rows, font.height);
    }
    commit();
    if (mend.length === 1 && codes.length === 1)
      setStatus("Mend the rows given as text before using a tool on this glyph.", true);
    else if (mend.length > 0)
      setStatus(`Left alone, with rows given as text to mend first: ${names(mend)}.`, true);
  };
}

// Copies the pixels selected in the grid, when the grid has them and the keyboard;
// else the range's glyphs.
export function copy() {
  const pixels = document.activeElement === $("grid") || selectedRegion() ? copyRegion() : null;
  if (pixels) {
    clipboard = { pixels };
    setStatus(`Copied ${pixels.width} by ${pixels.height} pixels of ${codeName(selected)}.`);
  } else {
    const codes = selectedCodes();
    if (!codes.some((code) => font.glyphs.has(code))) return;
    clipboard = { glyphs: codes.map(glyphState), from: codes[0] };
    setStatus(codes.length === 1 ? `Copied ${codeName(codes[0])}.`
      : `Copied the ${codes.length} codes ${codeName(codes[0])} to ${codeName(codes[codes.length - 1])}.`);
  }
  showTools();
}

// Pastes what was copied: pixels into the selected glyph; glyphs from the first code of the
// range on, each code as the copied one was (without a glyph too). A glyph that would fall
// beyond 0x7f or on a code that a description cannot hold is left out, and named.
export function paste() {
  if (!clipboard) return;
  if (clipboard.pixels) {
    pasteRegion(clipboard.pixels);
    return;
  }
  const at = selectedCodes()[0];
  const beyond = [], cannot = [];
  let pasted = 0;
  clipboard.glyphs.forEach((state, i) => {
    const code = at + i, from = clipboard.from + i;
    if (code >= facts.codeNames.length) beyond.push(from);
    else if (!canHold(code)) cannot.push([from, code]);
    else {
      touch(code);
      restoreGlyph(code, state);
      ++pasted;
    }
  });
  commit();
  const out = [...beyond.map((from) => `${codeName(from)}, which would fall beyond 0x7f`),
    ...cannot.map(([from, code]) => `${codeName(from)}, which would fall on ${codeName(code)}`)];
  if (out.length > 0)
    setStatus(`Pasted ${pasted} of ${clipboard.glyphs.length} at ${codeName(at)}; left out ${out.join("; ")}.`, true);
  else if (clipboard.glyphs.length > 1) setStatus(`Pasted ${pasted} codes at ${codeName(at)}.`);
}

export const tools = [
  { id: "copy", label: "Copy", key: "Ctrl+C", keys: "Control+C", run: copy },
  { id: "paste", label: "Paste", key: "Ctrl+V", keys: "Control+V", run: paste },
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

export const toolRun = (id) => tools.find((t) => t.id === id).run;

export function buildTools() {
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

function enable(id, on) {
  if ($(id).disabled === on) $(id).disabled = !on;
}

// Enables the buttons that can act on the range.
export function showTools() {
  const codes = selectedCodes();
  const present = codes.some((code) => font.glyphs.has(code));
  enable("add", codes.some((code) => !font.glyphs.has(code) && canHold(code)));
  enable("remove", present);
  for (const tool of tools)
    enable(tool.id, tool.id === "paste" ? !!clipboard && (!!clipboard.glyphs || canHold(selected))
      : tool.id === "copy" ? present || !!selectedRegion() : present);
}

// Adds a blank glyph at every code of the range that has none and can hold one.
export function addGlyph() {
  for (const code of selectedCodes()) {
    if (font.glyphs.has(code) || !canHold(code)) continue;
    touch(code);
    font.glyphs.set(code, newGlyph());
  }
  commit();
}

export function removeGlyph() {
  for (const code of selectedCodes()) {
    if (!font.glyphs.has(code)) continue;
    touch(code);
    font.glyphs.delete(code);
  }
  commit();
}

export function setHeight() {
  const height = Number($("height").value);
  if (!Number.isInteger(height) || height < 1 || height > facts.maxRows) {
    setStatus(`The page draws glyphs of 1 to ${facts.maxRows} rows.`, true);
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
export async function readAgain(height = font.height) {
  touchFont();
  for (const code of font.glyphs.keys()) touch(code);
  const { status, json } = await readFont(height);
  if (status !== 200) {
    setStatus(json.error || `The program answered ${status}.`, true);
    commit();
    return;
  }
  for (const g of json.font.glyphs) touch(g.code);
  setFont(json.font);
  commit();
}

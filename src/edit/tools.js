// The glyph tools on the selected glyph, each a button and a key; adding and removing a
// glyph; the height.
import { $ } from "./dom.js";
import {
  canHold, codeName, commit, facts, faulty, font, glyphState, mirroredRow, newGlyph,
  restoreGlyph, setFont, shiftedRow, touch, touchFont,
} from "./document.js";
import { selected } from "./overview.js";
import { setStatus } from "./panels.js";
import { readFont } from "./server.js";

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

export function copyGlyph() {
  const state = glyphState(selected);
  if (!state) return;
  clipboard = state;
  setStatus(`Copied ${codeName(selected)}.`);
  showTools();
}

export function pasteGlyph() {
  if (!clipboard || !canHold(selected)) return;
  touch(selected);
  restoreGlyph(selected, clipboard);
  commit();
}

export const tools = [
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

// Enables the buttons that can act on the selected code.
export function showTools() {
  const present = font.glyphs.has(selected);
  const holds = canHold(selected);
  $("add").disabled = present || !holds;
  $("remove").disabled = !present;
  for (const tool of tools) $(tool.id).disabled = tool.id === "paste" ? !clipboard || !holds : !present;
}

export function addGlyph() {
  if (font.glyphs.has(selected) || !canHold(selected)) return;
  touch(selected);
  font.glyphs.set(selected, newGlyph());
  commit();
}

export function removeGlyph() {
  if (!font.glyphs.has(selected)) return;
  touch(selected);
  font.glyphs.delete(selected);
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

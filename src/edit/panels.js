// The panels beside the drawing: the status line, the lines the page cannot draw, the
// table and the diagnostics from the program, and the question before a save that leaves
// something out.
import { $ } from "./dom.js";
import { codeName, commit, facts, font, setStrays, strays, touchFont, unsaved } from "./document.js";
import { drawCell, selected } from "./overview.js";

export function setStatus(text, problem) {
  const status = $("status");
  status.textContent = text;
  status.classList.toggle("problem", !!problem);
}

export function showUnsaved() {
  if (unsaved()) setStatus("Not saved yet.");
}

// --- The lines that the page cannot draw, each a text where it stands.

export function buildTexts() {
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

// --- The table and the diagnostics, from the program.

let loadDiagnostics = ""; // the diagnostics of the file as loaded, until a save
let importNotes = ""; // what the import said of the font that a new file starts from

export function setLoadDiagnostics(text) {
  loadDiagnostics = text;
}

// The notes of the import of from, which the diagnostics show until a save.
export function setImportNotes(from, notes) {
  importNotes = from ? `Imported from ${from}` + (notes ? `:\n${notes}` : ".\n") : "";
}

// The table in blocks: its first lines (with the entry of code 0), a block for each entry
// from code 1 on, and its closing lines; only the blocks that changed are replaced. A block
// off the screen is not laid out, which keeps a table of 32,000 lines quick.
function setBlock(block, text) {
  if (block.textContent === text) return;
  block.textContent = text;
  const lines = text.split("\n").length - 1;
  block.style.containIntrinsicSize = `auto ${lines * 15}px`;
}

// The whole table, text, cut into its blocks where cuts say: after its first lines and
// after each entry.
function showWholeTable(text, cuts) {
  const pieces = [text.slice(0, cuts[0])];
  for (let i = 1; i < cuts.length; ++i) pieces.push(text.slice(cuts[i - 1], cuts[i]));
  pieces.push(text.slice(cuts[cuts.length - 1]));
  const table = $("table");
  const blocks = table.children;
  pieces.forEach((piece, i) => {
    if (!blocks[i]) table.appendChild(document.createElement("span"));
    setBlock(blocks[i], piece);
  });
  while (blocks.length > pieces.length) table.lastChild.remove();
}

// The entries that changed, [code, text] each, in a table of entries for the codes 1 to
// last.
function showEntries(entries, last) {
  const table = $("table");
  const blocks = table.children;
  const close = table.lastChild;
  while (blocks.length - 2 < last) table.insertBefore(document.createElement("span"), close);
  while (blocks.length - 2 > last) close.previousSibling.remove();
  for (const [code, text] of entries) setBlock(blocks[code], text);
}

// Shows a rendering's table, whole or the entries that changed, its diagnostics and its
// marks; returns whether the selected glyph's marks changed.
export function showRendering(json) {
  if (json.table !== undefined) showWholeTable(json.table, json.tableCuts);
  else if (json.entries) showEntries(json.entries, json.last);
  const marked = setStrays(json.strays);
  for (const code of marked) drawCell(code);
  let text = json.diagnostics;
  if (loadDiagnostics)
    text = `${facts.path} as loaded:\n${loadDiagnostics}` + (text ? `\nNow:\n${text}` : "");
  $("diagnostics").textContent = importNotes + text;
  return marked.has(selected) || strays.has(selected);
}

// While a request is on its way the table is busy, which scripts may wait on.
export function showBusy(on) {
  $("table").setAttribute("aria-busy", on ? "true" : "false");
}

export function scrollTableToSelected() {
  const table = $("table");
  // Code 0's entry is among the first lines; a code beyond the last entry has none.
  const block = table.children[selected];
  if (block && block !== table.lastChild) table.scrollTop = block.offsetTop - table.offsetTop - 30;
}

// --- The question before a save that would leave something out.

let dropping = null; // what the open confirmation would let a save leave out

// Asks whether a save may leave out drops; yes calls save(drops).
export function askDrop(drops, save) {
  dropping = { drops, save };
  $("drop-list").replaceChildren(...drops.map((what) => {
    const li = document.createElement("li");
    li.textContent = what;
    return li;
  }));
  $("drop-dialog").showModal();
  $("drop-cancel").focus();
}

export function wireDrop() {
  $("drop-save").addEventListener("click", () => {
    const { drops, save } = dropping;
    dropping = null;
    $("drop-dialog").close();
    save(drops);
  });
  $("drop-cancel").addEventListener("click", () => $("drop-dialog").close());
  // Cancel, Escape or a save: the question is gone, and only a save said yes.
  $("drop-dialog").addEventListener("close", () => {
    if (dropping) setStatus("Not saved: nothing was left out.", true);
    dropping = null;
  });
}

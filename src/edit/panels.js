// The panels beside the drawing: the status line, the preview, the lines the page cannot
// draw, the table and the diagnostics from the program, and the question before a save
// that leaves something out.
import { $ } from "./dom.js";
import { codeName, commit, facts, font, setStrays, strays, touchFont, unsaved } from "./document.js";
import { drawCell, drawGlyphImage, selected } from "./overview.js";

export function setStatus(text, problem) {
  const status = $("status");
  status.textContent = text;
  status.classList.toggle("problem", !!problem);
}

export function showUnsaved() {
  if (unsaved()) setStatus("Not saved yet.");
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

let previewShown = { text: null, height: -1 }; // what the preview's canvas holds

// Draws the preview; given the codes that changed, only their places in it, when the text
// and the height are those already drawn.
export function drawPreview(changed) {
  const canvas = $("preview");
  const text = $("preview-text").value;
  const codes = previewCodes(text);
  const height = Math.max(font.height, 1);
  const context = canvas.getContext("2d");
  if (changed && previewShown.text === text && previewShown.height === font.height) {
    let image = null;
    codes.forEach((code, i) => {
      if (!changed.has(code)) return;
      image = image || context.createImageData(7, height);
      drawGlyphImage(image, 0, 0, code);
      context.putImageData(image, i * 7, 0);
    });
    return;
  }
  previewShown = { text, height: font.height };
  const width = Math.max(1, codes.length * 7);
  if (canvas.width !== width || canvas.height !== height) {
    canvas.width = width;
    canvas.height = height;
  }
  // Drawn 2 to 4 times over for low fonts, and no higher than 64 pixels for tall ones.
  const scale = height > 64 ? 64 / height : Math.max(1, Math.min(4, Math.floor(64 / height)));
  canvas.style.width = width * scale + "px";
  canvas.style.height = height * scale + "px";
  const image = context.createImageData(width, height);
  image.data.fill(255);
  if (font.height > 0) codes.forEach((code, i) => drawGlyphImage(image, i * 7, 0, code));
  context.putImageData(image, 0, 0);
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

export function setLoadDiagnostics(text) {
  loadDiagnostics = text;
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

// Shows a rendering's table, diagnostics and marks; returns whether the selected glyph's
// marks changed.
export function showRendering(json) {
  showTable(json.table);
  const marked = setStrays(json.strays);
  for (const code of marked) drawCell(code);
  let text = json.diagnostics;
  if (loadDiagnostics)
    text = `${facts.path} as loaded:\n${loadDiagnostics}` + (text ? `\nNow:\n${text}` : "");
  $("diagnostics").textContent = text;
  scrollTableToSelected();
  return marked.has(selected) || strays.has(selected);
}

// While a rendering is on its way the table is busy, which scripts may wait on.
export function showBusy(on) {
  $("table").setAttribute("aria-busy", on ? "true" : "false");
}

export function scrollTableToSelected() {
  const table = $("table");
  const entry = `ASCII code 0x${selected.toString(16)} */`;
  for (const block of table.children)
    if (block.textContent.includes(entry)) {
      table.scrollTop = block.offsetTop - table.offsetTop - 30;
      return;
    }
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

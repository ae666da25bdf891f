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

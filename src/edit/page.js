// The page of fonttab-edit. The program owns every rule: the page keeps the drawing, and
// shows the table and the diagnostics that fonttab's own code makes of it. This module
// starts the page, loads and saves, and gives the keys their actions.
import { $ } from "./dom.js";
import {
  canRedo, canUndo, changeCount, commit, facts, faulty, font, markSaved, onChange, redo, setFacts,
  setFont, snapshot, touch, touchFont, undo, unsaved,
} from "./document.js";
import { buildDrawTools, chooseTool, drawTools, keepRegion } from "./drawing.js";
import { buildGrid, cursorRow, drawGrid, onGridDrawn, refreshGrid, sizeGrid, wireGrid } from "./grid.js";
import {
  buildOverview, drawCell, markOverview, sizeOverview, onSelect, selectAll, selected, selectFirst, wireOverview,
} from "./overview.js";
import {
  askDrop, buildTexts, scrollTableToSelected, setImportNotes, setLoadDiagnostics, setStatus,
  showBusy, showRendering, showUnsaved, wireDrop,
} from "./panels.js";
import { drawPreview } from "./preview.js";
import { hasToken, loadFont, renderInto, saveFont } from "./server.js";
import { wireSource } from "./source.js";
import {
  addGlyph, buildTools, copy, paste, readAgain, removeGlyph, setHeight, showTools, toolRun, tools,
} from "./tools.js";
import { guideRow, loadGuide, onView, setGuide, wireView, zoomIn, zoomOut, zoomToFit } from "./view.js";

let revision = 0; // the file's version that the page last loaded or saved

function showHistory() {
  $("undo").disabled = !canUndo();
  $("redo").disabled = !canRedo();
}

// Shows a change of the font: the cells it touched, the grid when the selected glyph is
// among them, all of it after a new height.
function showChange(what) {
  // The preview first: its size moves what stands below it, which the grid's fit measures.
  drawPreview(what.height ? undefined : what.glyphs);
  if (what.height) {
    $("height").value = font.height;
    buildOverview();
    buildGrid();
  } else {
    for (const code of what.glyphs) drawCell(code);
    if (what.glyphs.has(selected)) {
      keepRegion();
      refreshGrid();
    }
  }
  if (what.font) buildTexts();
  showHistory();
  showUnsaved();
}

function showFont() {
  $("height").value = font.height;
  drawPreview();
  buildTexts();
  buildOverview();
  buildGrid();
}

function showRenderingAndMarks(json) {
  if (showRendering(json)) drawGrid();
}

async function load() {
  if (!hasToken()) {
    setStatus("This tab has no token: open the address that fonttab-edit printed.", true);
    return;
  }
  const { status, json } = await loadFont();
  if (status !== 200) {
    setStatus(json.error || `The program answered ${status}.`, true);
    return;
  }
  const path = json.path;
  revision = json.revision;
  setFacts(json);
  $("height").max = json.maxHeight;
  setFont(json.font);
  setLoadDiagnostics(json.diagnostics);
  setImportNotes(json.imported && json.imported.from, json.imported && json.imported.notes);
  $("path").textContent = path;
  const first = [...font.glyphs.keys()].sort((a, b) => a - b)[0];
  const firstFaulty = [...font.glyphs].filter(([, g]) => faulty(g)).map(([code]) => code).sort((a, b) => a - b)[0];
  markSaved(changeCount());
  loadGuide();
  selectFirst(firstFaulty !== undefined ? firstFaulty : first !== undefined ? first : selected);
  showFont();
  showRenderingAndMarks({ table: json.table, tableCuts: json.tableCuts, diagnostics: "", strays: json.strays });
  if (json.imported) setStatus(`Imported ${json.imported.from}; ${path} does not exist yet: Save creates it.`);
  else if (!json.exists) setStatus(`${path} does not exist yet: Save creates it.`);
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
  const at = changeCount();
  const sent = snapshot();
  const path = facts.path;
  setStatus("Saving…");
  const { status, json } = await saveFont(revision, overwrite, drop);
  $("overwrite").hidden = status !== 409;
  if (status === 200) {
    revision = json.revision;
    setLoadDiagnostics("");
    setImportNotes(null);
    if (changeCount() === at) {
      if (drop) {
        // What was left out goes from the page too, as a step that undo brings back.
        for (const code of new Set([...font.glyphs.keys(), ...json.font.glyphs.map((g) => g.code)]))
          touch(code);
        touchFont();
        setFont(json.font);
        commit();
      }
      markSaved(changeCount(), drop ? snapshot() : sent);
    } else {
      markSaved(at, sent);
    }
    markOverview();
    showRenderingAndMarks(json);
    setStatus(!unsaved() ? `Saved ${path}.` : `Saved ${path}; changed since.`);
  } else if (status === 409) {
    setStatus(
      `Not saved: ${json.error}. Your drawing is still here. ` +
        "Overwrite the file with it, or reload the page to take the file as it is now.",
      true,
    );
  } else if (status === 422 && json.drops) {
    showRenderingAndMarks(json);
    setStatus("Not saved yet: fonttab cannot read all of this font.", true);
    askDrop(json.drops, (drops) => save(overwrite, drops));
  } else if (status === 422) {
    showRenderingAndMarks(json);
    setStatus(`Not saved: ${json.error}; see the diagnostics.`, true);
  } else {
    setStatus(`Not saved: ${json.error || status}. Your drawing is still here.`, true);
  }
}

// The action of a key pressed outside the text fields, or null.
function keyAction(event) {
  const control = event.ctrlKey || event.metaKey;
  const key = event.key.toLowerCase();
  if (control && !event.shiftKey && key === "z") return undo;
  if (control && ((event.shiftKey && key === "z") || key === "y")) return redo;
  if (control && key === "c" && !String(window.getSelection())) return copy;
  if (control && key === "v") return paste;
  if (control && key === "a") return selectAll;
  if (control || event.altKey) return null;
  if (event.shiftKey && event.key === "Delete") return removeGlyph;
  if (event.shiftKey && event.key.startsWith("Arrow"))
    return tools.find((t) => t.keys === "Shift+" + event.key).run;
  if (!event.shiftKey && event.key === "Delete") return toolRun("clear");
  const drawTool = drawTools.find((t) => t.keys === (event.shiftKey ? "Shift+" : "") + event.key.toUpperCase());
  if (drawTool) return () => chooseTool(drawTool.id);
  if (event.shiftKey) return null;
  if (key === "h") return toolRun("flip-horizontal");
  if (key === "v") return toolRun("flip-vertical");
  if (key === "i") return toolRun("invert");
  if (key === "a") return addGlyph;
  if (key === "b") return () => setGuide(guideRow() === cursorRow() ? null : cursorRow());
  return null;
}

// The zoom's keys, which work in the text fields too: Ctrl and +, - or 0.
function zoomAction(event) {
  if (!(event.ctrlKey || event.metaKey) || event.altKey) return null;
  if (event.key === "+" || event.key === "=") return zoomIn;
  if (event.key === "-" || event.key === "_") return zoomOut;
  if (event.key === "0") return zoomToFit;
  return null;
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
  $("preview-text").addEventListener("input", () => drawPreview());
  wireDrop();
  document.addEventListener("keydown", (event) => {
    if ((event.ctrlKey || event.metaKey) && event.key.toLowerCase() === "s") {
      event.preventDefault();
      save(false);
      return;
    }
    const zoom = zoomAction(event);
    if (zoom) {
      event.preventDefault();
      zoom();
      return;
    }
    // Text fields keep their own keys, and the overview and the grid theirs.
    const target = event.target;
    if (target.tagName === "INPUT" || target.tagName === "TEXTAREA" || $("drop-dialog").open ||
        event.defaultPrevented) return;
    const action = keyAction(event);
    if (!action) return;
    event.preventDefault();
    action();
  });
  window.addEventListener("beforeunload", (event) => {
    if (!unsaved()) return;
    event.preventDefault();
    event.returnValue = "";
  });
}

onChange(showChange);
onSelect((code, before) => {
  if (code === before) return showTools();
  buildGrid();
  scrollTableToSelected();
});
onGridDrawn(showTools);
onView(() => {
  sizeGrid();
  drawGrid();
});
window.addEventListener("resize", sizeOverview);
renderInto({
  show: showRenderingAndMarks,
  fail: (json, status) => setStatus(json.error || `The program answered ${status}.`, true),
  busy: showBusy,
});
buildTools();
buildDrawTools();
wireView();
wireOverview();
wireGrid();
wireControls();
wireSource();
load();

// The view of the grid: the size of its pixels, fitted to the window or zoomed, and the
// guide row (a baseline, say), which the browser keeps for each file and the file never
// holds.
import { $ } from "./dom.js";
import { facts, font } from "./document.js";

// The sizes that zooming steps through, in CSS pixels.
const sizes = [4, 6, 8, 10, 12, 14, 16, 18, 20, 24, 28, 32, 40, 48, 56, 64];
// The fitted size stays within these: large enough to click, small enough to see whole.
const fitted = { least: 14, most: 32 };
let zoom = null; // the size chosen with the zoom, or null for the size that fits
let guide = null; // the row above the guide line, or null for none
const listeners = [];

// Calls listener() after the view changed.
export function onView(listener) {
  listeners.push(listener);
}

function changed() {
  $("zoom-fit").disabled = zoom === null;
  for (const listener of listeners) listener();
}

// The size that shows every row in the room between the grid's top and the window's
// bottom, within the fitted bounds.
function fitSize() {
  const box = $("grid-box");
  const style = getComputedStyle(box);
  const room = window.innerHeight - box.getBoundingClientRect().top - gridMargin() -
    parseFloat(style.paddingTop) - parseFloat(style.paddingBottom);
  return Math.max(fitted.least, Math.min(fitted.most, Math.floor((room - 2) / Math.max(font.height, 1)) - 1));
}

// The space below the grid's box, down to the window's bottom, that the page keeps.
function gridMargin() {
  const main = document.querySelector("main");
  return parseFloat(getComputedStyle(main).paddingBottom) || 0;
}

export const pixelSize = () => zoom ?? fitSize();

export function zoomIn() {
  const now = pixelSize();
  zoom = sizes.find((s) => s > now) ?? sizes[sizes.length - 1];
  changed();
}

export function zoomOut() {
  const now = pixelSize();
  zoom = [...sizes].reverse().find((s) => s < now) ?? sizes[0];
  changed();
}

export function zoomToFit() {
  zoom = null;
  changed();
}

// --- The guide row.

const guideKey = () => `fonttab-edit guide ${facts.path}`;

export const guideRow = () => (guide !== null && guide < font.height ? guide : null);

// Takes the guide kept for this file, once the file is loaded.
export function loadGuide() {
  let kept = null;
  try {
    kept = localStorage.getItem(guideKey());
  } catch (e) {
    // Storage refused: no guide kept.
  }
  guide = kept !== null && /^\d+$/.test(kept) ? Number(kept) : null;
  showGuide();
}

// Sets the guide below row, or none for null, and keeps it for this file.
export function setGuide(row) {
  guide = row;
  try {
    if (row === null) localStorage.removeItem(guideKey());
    else localStorage.setItem(guideKey(), String(row));
  } catch (e) {
    // Storage refused: the guide lasts as long as the page.
  }
  showGuide();
  changed();
}

function showGuide() {
  const field = $("guide-row");
  const text = guide === null ? "" : String(guide);
  if (field.value !== text) field.value = text;
}

export function wireView() {
  $("zoom-in").addEventListener("click", zoomIn);
  $("zoom-out").addEventListener("click", zoomOut);
  $("zoom-fit").addEventListener("click", zoomToFit);
  $("guide-row").addEventListener("change", () => {
    const text = $("guide-row").value.trim();
    const row = Number(text);
    setGuide(text === "" || !Number.isInteger(row) || row < 0 ? null : row);
  });
  // What stands above the grid may grow or shrink, the preview with the height say: the
  // fitted size follows, as it follows the window.
  const refit = () => {
    if (zoom === null) changed();
  };
  window.addEventListener("resize", refit);
  const above = new ResizeObserver(refit);
  for (const element of [$("preview-area"), $("status"), $("selected"), $("glyph-note")]) above.observe(element);
  $("zoom-fit").disabled = true;
}

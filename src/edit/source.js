// The panel that takes glyphs from another font: a font opened by its path (those installed
// offered as a list) at a size, its glyphs by code point from one found by a character or
// U+XXXX, and a click that puts a glyph, fitted to the cell as fonttab-import fits it, at
// the selected code, one step.
import { $ } from "./dom.js";
import { canHold, codeName, commit, font, newGlyph, touch } from "./document.js";
import { selected } from "./overview.js";
import { fittedGlyph, installedFonts, openSource, sourceGlyphs } from "./server.js";

const shown = 64; // glyphs shown at once, from the one found
let source = null; // { path, size, height, codePoints: sorted values }

const codePointName = (cp) => "U+" + cp.toString(16).toUpperCase().padStart(4, "0");

function note(text, problem) {
  const box = $("source-note");
  box.textContent = text;
  box.classList.toggle("problem", !!problem);
}

// The code points of runs [[first, count], ...].
function expand(runs) {
  const all = [];
  for (const [first, count] of runs) for (let i = 0; i < count; ++i) all.push(first + i);
  return all;
}

// The code point that text finds: U+XXXX, or its first character.
function wanted(text) {
  const hex = /^\s*[Uu]\+([0-9A-Fa-f]{1,6})\s*$/.exec(text);
  if (hex) return parseInt(hex[1], 16);
  const first = text.codePointAt(0);
  return first === undefined ? 0 : first;
}

async function openFont() {
  const path = $("source-path").value;
  const size = Number($("source-size").value || 0);
  note(`Opening ${path}…`);
  const { status, json } = await openSource(path, size);
  if (status !== 200) {
    source = null;
    $("source-glyphs").replaceChildren();
    note(json.error || `The program answered ${status}.`, true);
    return;
  }
  source = { path, size, height: json.height, codePoints: expand(json.codePoints) };
  note(`${source.codePoints.length} glyphs, ${json.height} rows (${json.ascent} above the ` +
    `baseline)${json.pixels ? ` at ${json.pixels} px` : ""}. ` + json.notes.join(" "));
  showGlyphs();
}

// Shows the glyphs from the code point found on, each drawn in the font's own cell.
async function showGlyphs() {
  if (!source) return;
  const from = wanted($("source-find").value);
  let at = source.codePoints.findIndex((cp) => cp >= from);
  if (at < 0) at = Math.max(0, source.codePoints.length - shown);
  const asked = source.codePoints.slice(at, at + shown);
  const { status, json } = await sourceGlyphs(source.path, source.size, asked);
  if (status !== 200) {
    note(json.error || `The program answered ${status}.`, true);
    return;
  }
  $("source-glyphs").replaceChildren(...json.glyphs.map(glyphButton));
}

function glyphButton(glyph) {
  const button = document.createElement("button");
  const name = codePointName(glyph.codePoint);
  button.dataset.testid = `source-${name}`;
  button.title = `${name} ${String.fromCodePoint(glyph.codePoint)}` +
    (glyph.fits ? "" : ": does not fit the cell whole");
  button.classList.toggle("misfit", !glyph.fits);
  const canvas = document.createElement("canvas");
  canvas.width = 7;
  canvas.height = Math.max(glyph.rows.length, 1);
  const context = canvas.getContext("2d");
  const image = context.createImageData(7, canvas.height);
  glyph.rows.forEach((bits, y) => {
    for (let x = 0; x < 7; ++x) {
      const i = (y * 7 + x) * 4;
      image.data[i] = image.data[i + 1] = image.data[i + 2] = bits >> x & 1 ? 0 : 255;
      image.data[i + 3] = 255;
    }
  });
  context.putImageData(image, 0, 0);
  canvas.style.height = `${Math.min(48, 3 * canvas.height)}px`;
  canvas.style.width = `${(7 * Math.min(48, 3 * canvas.height)) / canvas.height}px`;
  button.appendChild(canvas);
  button.addEventListener("click", () => take(glyph.codePoint));
  return button;
}

// Puts the glyph of codePoint, fitted to the cell, at the selected code: one step.
async function take(codePoint) {
  const code = selected;
  if (!canHold(code)) {
    note(`A description holds no glyph for ${codeName(code)}.`, true);
    return;
  }
  const { status, json } = await fittedGlyph(source.path, source.size, codePoint, code,
    $("source-clip").checked);
  if (status !== 200) {
    note(json.error || `The program answered ${status}.`, true);
    return;
  }
  touch(code);
  if (!font.glyphs.has(code)) font.glyphs.set(code, newGlyph());
  const glyph = font.glyphs.get(code);
  json.rows.forEach((bits, row) => {
    glyph.rows[row] = bits;
    glyph.texts.delete(row);
  });
  commit();
  note(json.note || `Took ${codePointName(codePoint)} for ${codeName(code)}.`);
}

export function wireSource() {
  $("source-open").addEventListener("click", openFont);
  $("source-find").addEventListener("input", showGlyphs);
  for (const id of ["source-path", "source-size"])
    $(id).addEventListener("keydown", (event) => {
      if (event.key !== "Enter") return;
      event.preventDefault();
      openFont();
    });
  // The list of installed fonts, once the panel is opened.
  $("source-area").addEventListener("toggle", async () => {
    if (!$("source-area").open || $("source-fonts").children.length > 0) return;
    const { status, json } = await installedFonts();
    if (status !== 200) return;
    $("source-fonts").replaceChildren(...json.fonts.map((path) => {
      const option = document.createElement("option");
      option.value = path;
      return option;
    }));
  });
}

// The page's calls of the program: every request goes through here, one at a time. The
// program keeps the font the page draws: after the load the page sends only what changed,
// and the program answers the table entries that changed.
import { font, fontJson, onChange, onDrawing } from "./document.js";

// The token comes once, in the address that the program printed. The tab keeps it in
// sessionStorage, which the browser keeps apart for each scheme, host and port, so that a
// reload finds it again and no other port's page can; the address bar loses it. Every
// request carries it in a header, which no page of another origin can send; no cookie
// does, since a browser sends cookies to every port of a host.
const tokenKey = "fonttab-token";
const token = takeToken();

function takeToken() {
  const params = new URLSearchParams(location.search);
  const given = params.get("token");
  let kept = null;
  try {
    if (given !== null) sessionStorage.setItem(tokenKey, given);
    kept = sessionStorage.getItem(tokenKey);
  } catch (e) {
    // Storage refused: this load works, a reload needs the printed address again.
  }
  if (given !== null) {
    params.delete("token");
    const query = params.toString();
    history.replaceState(history.state, "", location.pathname + (query ? `?${query}` : "") + location.hash);
  }
  return kept !== null ? kept : given || "";
}

export const hasToken = () => token !== "";

// A GET without a body, a POST of JSON with one. Returns the status and the JSON answered.
async function api(path, body) {
  const headers = { "X-Fonttab-Token": token };
  if (body !== undefined) headers["Content-Type"] = "application/json";
  let response;
  try {
    response = await fetch(path, {
      method: body === undefined ? "GET" : "POST",
      headers,
      body: body === undefined ? undefined : JSON.stringify(body),
    });
  } catch (e) {
    return { status: 0, json: { error: "the program does not answer" } };
  }
  let json = {};
  try {
    json = await response.json();
  } catch (e) {
    json = { error: `${response.status} ${response.statusText}` };
  }
  return { status: response.status, json };
}

// --- One request at a time, in the order asked: a change, a save and a reading of the font
// each find the program with every change before them.

const tasks = [];
let running = false;
let view = { show() {}, fail() {}, busy() {} };

// Where answers go: show(json) a rendering, fail(json, status) a refusal, busy(on) whether
// a request is on its way.
export function renderInto(given) {
  view = given;
}

// Runs task after those before it; its result, once it ran. The first starts at once, so
// that a click's request leaves before the page draws.
function serially(task) {
  return new Promise((resolve) => {
    tasks.push(async () => resolve(await task()));
    if (!running) pump();
  });
}

async function pump() {
  running = true;
  view.busy(true);
  while (tasks.length > 0) await tasks.shift()();
  running = false;
  view.busy(false);
}

// --- What the program has: the version that changes rest on, and its font as the page sent
// it, against which a change is found.

let edits = 0;
// { height, heightLine, texts (as JSON text), glyphs: Map of code -> the rows sent }, or
// null when the program's font is not known to be the page's.
let held = null;
const dirty = new Set(); // codes whose glyphs may differ from held's
let fontDirty = false; // and the height, its line or the texts
let flushing = false; // a send of the changes is among the tasks

const textsJson = () => font.texts.map((t) => ({ after: t.after, text: t.text }));

// The font of the program's JSON, as held.
function holdFont(json) {
  held = {
    height: json.height,
    heightLine: json.heightLine,
    texts: JSON.stringify((json.texts || []).map((t) => ({ after: t.after, text: t.text }))),
    glyphs: new Map(json.glyphs.map((g) => [g.code, g.rows])),
  };
}

// Row r of the page's glyph g as the program takes it: its value, its text, or null.
const pageRow = (g, r) => (g.texts.has(r) ? g.texts.get(r) : g.rows[r]);

// The rows of the page's glyph of code as a change sends them, or null for none.
function glyphRows(code) {
  const g = font.glyphs.get(code);
  if (!g) return null;
  const rows = [];
  for (let r = 0; r < font.height; ++r) rows.push(pageRow(g, r));
  return rows;
}

// Whether the program's glyph of code is the page's, in the rows of the height: rows that
// it was not sent are clear there.
function heldAsDrawn(code) {
  const g = font.glyphs.get(code), rows = held.glyphs.get(code);
  if (!g || !rows) return !g && !rows;
  for (let r = 0; r < font.height; ++r) if (pageRow(g, r) !== (r < rows.length ? rows[r] : 0)) return false;
  return true;
}

// The change that makes the program's font the page's, noted as held; null when there is
// none.
function takeChange() {
  const change = { edits, glyphs: [] };
  for (const code of dirty) {
    if (heldAsDrawn(code)) continue;
    const rows = glyphRows(code);
    change.glyphs.push({ code, rows });
    if (rows) held.glyphs.set(code, rows);
    else held.glyphs.delete(code);
  }
  dirty.clear();
  if (fontDirty && (font.height !== held.height || font.heightLine !== held.heightLine)) {
    change.height = held.height = font.height;
    change.heightLine = held.heightLine = font.heightLine;
  }
  const texts = textsJson();
  if (fontDirty && JSON.stringify(texts) !== held.texts) {
    change.texts = texts;
    held.texts = JSON.stringify(texts);
  }
  fontDirty = false;
  return change.glyphs.length > 0 || "height" in change || "texts" in change ? change : null;
}

// Sends the page's whole font, which the program draws from then on.
async function sendWhole() {
  const sent = fontJson();
  const { status, json } = await api("/api/render", { font: sent });
  if (status !== 200) {
    held = null;
    view.fail(json, status);
    return false;
  }
  holdFont(sent);
  edits = json.edits;
  dirty.clear();
  fontDirty = false;
  view.show(json);
  return true;
}

// Sends what changed since the last send; the whole font when the program's is not known
// to be the page's, or turns out not to be.
async function sendChanges() {
  flushing = false;
  if (!held) return sendWhole();
  const change = takeChange();
  if (!change) return true;
  const { status, json } = await api("/api/change", change);
  if (status === 200) {
    edits = json.edits;
    view.show(json);
    return true;
  }
  // Another page changed the program's font, or the change failed: the page's font is sent
  // whole.
  held = null;
  if (status === 409 && json.stale) return sendWhole();
  view.fail(json, status);
  return false;
}

function flush() {
  if (flushing) return;
  flushing = true;
  serially(sendChanges);
}

onChange((what) => {
  for (const code of what.glyphs) dirty.add(code);
  // At another height every glyph shows other rows.
  if (what.height && held)
    for (const code of new Set([...font.glyphs.keys(), ...held.glyphs.keys()])) dirty.add(code);
  if (what.font) fontDirty = true;
  flush();
});

// A stroke's pixels go as they are drawn: the answer comes sooner, and the step's own
// change finds nothing more to send.
onDrawing((code) => {
  dirty.add(code);
  flush();
});

// --- The calls of the page's other modules.

// The file, its font and what the program says of codes and heights.
export const loadFont = () =>
  serially(async () => {
    const answer = await api("/api/font");
    if (answer.status === 200) {
      holdFont(answer.json.font);
      edits = answer.json.edits;
    }
    return answer;
  });

// The font read again as the file it would make, its blocks of height rows and its new
// height line, which the program draws from then on.
export const readFont = (height) =>
  serially(async () => {
    await sendChanges();
    const answer = await api("/api/read", { edits, height, heightLine: font.heightLine });
    if (answer.status === 200) {
      holdFont(answer.json.font);
      edits = answer.json.edits;
      view.show(answer.json);
    }
    return answer;
  });

// Saves the font over revision; overwrite saves over a file changed since, and drop names
// what the page confirmed that a save may leave out, which the program's font then lacks.
export const saveFont = (revision, overwrite, drop) =>
  serially(async () => {
    await sendChanges();
    const body = { edits, revision, overwrite: !!overwrite };
    if (drop) body.drop = drop;
    let answer = await api("/api/save", body);
    if (answer.status === 409 && answer.json.stale && (await sendWhole()))
      answer = await api("/api/save", { ...body, edits });
    if (answer.status === 200) {
      edits = answer.json.edits;
      if (drop) holdFont(answer.json.font);
    }
    return answer;
  });

// --- The panel that takes glyphs from another font.

// The fonts installed: { fonts: [path] }.
export const installedFonts = () => serially(() => api("/api/fonts"));

// The font at path, taken at size (0: none): its cell and code points.
export const openSource = (path, size) => serially(() => api("/api/source", { path, size }));

// The glyphs of the code points, each in that font's cell.
export const sourceGlyphs = (path, size, codePoints) =>
  serially(() => api("/api/glyphs", { path, size, codePoints }));

// The glyph of codePoint fitted to the cell of the font drawn, at code, its baseline below
// ascent rows when given.
export const fittedGlyph = (path, size, codePoint, code, clip, ascent) =>
  serially(() => {
    const body = { path, size, codePoint, code, height: font.height, clip };
    if (ascent !== undefined) body.ascent = ascent;
    return api("/api/take", body);
  });

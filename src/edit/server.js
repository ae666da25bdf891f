// The page's calls of the program: every request goes through here.
import { fontJson } from "./document.js";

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
  const response = await fetch(path, {
    method: body === undefined ? "GET" : "POST",
    headers,
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  let json = {};
  try {
    json = await response.json();
  } catch (e) {
    json = { error: `${response.status} ${response.statusText}` };
  }
  return { status: response.status, json };
}

// The file, its font and what the program says of codes and heights.
export const loadFont = () => api("/api/font");

// The font of height rows read again as the file it would make.
export const readFont = (height) => api("/api/read", { font: fontJson(height) });

// Saves the font over revision; overwrite saves over a file changed since, and drop names
// what the page confirmed that a save may leave out.
export function saveFont(revision, overwrite, drop) {
  const body = { font: fontJson(), revision, overwrite: !!overwrite };
  if (drop) body.drop = drop;
  return api("/api/save", body);
}

// --- The table and the diagnostics of the drawing, one rendering on its way at a time.

let rendering = false; // a request is on its way
let renderAgain = false; // and the drawing changed since it left
let view = { show() {}, fail() {}, busy() {} };

// Where renderings go: show(json) an answer, fail(json, status) a refusal, busy(on) whether
// one is on its way.
export function renderInto(given) {
  view = given;
}

// Has the program render the drawing as it stands, once the rendering on its way is back.
export async function render() {
  if (rendering) {
    renderAgain = true;
    return;
  }
  rendering = true;
  view.busy(true);
  do {
    renderAgain = false;
    const { status, json } = await api("/api/render", { font: fontJson() });
    if (status === 200) view.show(json);
    else view.fail(json, status);
  } while (renderAgain);
  rendering = false;
  view.busy(false);
}

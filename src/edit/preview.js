// The text preview, drawn in the font as fonttab-sheet --text draws it.
import { $ } from "./dom.js";
import { font } from "./document.js";
import { drawGlyphImage } from "./overview.js";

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

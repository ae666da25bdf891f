"""A small PNG encoder of its own, apart from libpng and Pillow, for the import's sheets: every
colour type and bit depth, a palette and its transparency, a transparent colour, Adam7
interlacing, and chunks cut or damaged on purpose.

encode(width, height, samples, colour_type, depth, ...) takes samples(x, y), the pixel's
samples as the colour type has them (a palette index; grey; grey, alpha; red, green, blue;
red, green, blue, alpha), each from 0 to 2**depth - 1.
"""
import struct
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"
GREY, RGB, PALETTE, GREY_ALPHA, RGBA = 0, 2, 3, 4, 6
CHANNELS = {GREY: 1, RGB: 3, PALETTE: 1, GREY_ALPHA: 2, RGBA: 4}
# Adam7: each pass's first column and row and its steps.
PASSES = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2),
          (0, 1, 1, 2)]


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def pack_row(values, depth):
    """The bytes of one row of samples of depth bits, most significant first."""
    if depth == 16:
        return b"".join(struct.pack(">H", v) for v in values)
    if depth == 8:
        return bytes(values)
    out, bits, count = bytearray(), 0, 0
    for v in values:
        bits = bits << depth | v
        count += depth
        if count == 8:
            out.append(bits)
            bits, count = 0, 0
    if count:
        out.append(bits << (8 - count))
    return bytes(out)


def scanlines(width, height, samples, depth, interlace):
    """The filtered rows (filter type 0) of the image, pass by pass when interlaced."""
    places = PASSES if interlace else [(0, 0, 1, 1)]
    out = []
    for x0, y0, dx, dy in places:
        xs = range(x0, width, dx)
        if not xs:
            continue
        for y in range(y0, height, dy):
            values = [v for x in xs for v in samples(x, y)]
            out.append(b"\0" + pack_row(values, depth))
    return b"".join(out)


def encode(width, height, samples, colour_type, depth, palette=None, transparency=None,
           interlace=False, texts=()):
    """A whole PNG file. palette is a list of (r, g, b); transparency the tRNS data: a list
    of alphas for a palette, else the transparent colour's samples."""
    head = struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, 1 if interlace else 0)
    parts = [SIGNATURE, chunk(b"IHDR", head)]
    for keyword, text in texts:
        parts.append(chunk(b"tEXt", keyword.encode("latin-1") + b"\0" + text.encode("latin-1")))
    if palette is not None:
        parts.append(chunk(b"PLTE", b"".join(bytes(c) for c in palette)))
    if transparency is not None:
        if colour_type == PALETTE:
            trns = bytes(transparency)
        else:
            trns = b"".join(struct.pack(">H", v) for v in transparency)
        parts.append(chunk(b"tRNS", trns))
    data = zlib.compress(scanlines(width, height, samples, depth, interlace), 9)
    # Two IDAT chunks, as encoders that write in pieces make them.
    half = len(data) // 2
    parts += [chunk(b"IDAT", data[:half]), chunk(b"IDAT", data[half:]), chunk(b"IEND", b"")]
    return b"".join(parts)


def header_only(width, height, colour_type=GREY, depth=8):
    """A PNG that gives its header and the start of its pixels' chunk, and no pixels: enough
    for a reader to refuse its size before it decodes anything."""
    head = struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, 0)
    data = zlib.compress(b"\0" * 64)
    return SIGNATURE + chunk(b"IHDR", head) + chunk(b"IDAT", data)

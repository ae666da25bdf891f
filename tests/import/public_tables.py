#!/usr/bin/env python3
"""Imports tables in the layout that public font headers use, as the C compiler reads them.

Usage: public_tables.py FONTTAB_IMPORT FONTTAB CC

Each case writes a table NAME[128][H] of its own: char or unsigned char among the byte
types, words and a section macro around the declaration, preprocessor lines, trailing //
comments or none, values in binary, short entries and entries left out at the end, Char
comments in each of their forms. The C compiler decodes it: a program that prints every byte of the array, as C
fills what an entry leaves out with zero. The import must give each code with set bits (or a
Char comment) its glyph, pixel for pixel from those bytes, and no other; the description,
converted by fonttab and compiled again, must give the same bytes. A last entry with its
Char comment and fewer values than the height, as fonttab writes the block that a
description's end cuts short, ends the description after those rows.
"""
import os
import subprocess
import sys
import tempfile

HEIGHT = 6


def describable(code):
    return 0 < code < 0x80 and code not in (0x0A, 0x0D)


def rows(code):
    """The drawn rows of a glyph: seven columns, and for some codes fewer rows than the
    table's height, which C fills with zero."""
    drawn = [(code * 29 + row * 13 + (code >> 2) * row) & 0x7F | 1 for row in range(HEIGHT)]
    return drawn[: HEIGHT - code % 3]


def hexes(values):
    return ", ".join(f"0x{v:02x}" for v in values)


def char_comment(code, form):
    if form == "raw":
        shown = chr(code)
    elif form == "hex":
        shown = f"\\x{code:02x}"
    elif form == "octal":
        shown = f"\\{code:03o}"
    else:  # caret, for a control
        shown = "^" + chr(code ^ 0x40)
    return f"/* Char '{shown}', ASCII code 0x{code:x} */"


def trailing_comments(entries):
    """Every entry on its line with a comment after it, as header generators write them."""
    return "".join(f"    {{ {hexes(v)} }},  // U+{c:04X} ({chr(c) if 0x20 < c < 0x7F else 'ctrl'})\n"
                   for c, v in entries)


def bare(entries):
    """Entries without a comment, several on a line."""
    return "".join(f"{{{hexes(v)}}}," + ("\n" if c % 4 == 3 else " ") for c, v in entries)


def binary(entries):
    """Entries in binary, a row a line, as hand-drawn headers write them."""
    return "".join("    {\n" + "".join(f"        0b{v:08b},\n" for v in values) + "    },\n"
                   for _, values in entries)


# (what, declaration, how the entries are written, how many entries, codes drawn, Char
# comment form or None): the codes not drawn are entries of zeros.
CONTROLS = [0x01, 0x07, 0x1B, 0x1F, 0x7F]
CASES = [
    ("char, trailing // comments, all 128 entries",
     "const char {name}[128][{h}] =", trailing_comments, 128, list(range(0x21, 0x7F)), None),
    ("unsigned char, PROGMEM after the sizes, no comments, the last entries left out",
     "#include <stdint.h>\n#ifndef PROGMEM\n#define PROGMEM\n#endif\n"
     "static const unsigned char {name}[128][{h}] PROGMEM =", bare, 0x5B,
     list(range(0x30, 0x5B)), None),
    ("unsigned char in binary, a row a line", "const unsigned char {name}[128][{h}] =", binary,
     0x7F, list(range(0x61, 0x7B)), None),
    ("signed char with Char comments in hexadecimal escapes, the controls among them",
     "signed char {name}[128][{h}] =", None, 128, CONTROLS + list(range(0x41, 0x48)), "hex"),
    ("int8_t with Char comments in octal escapes", "const int8_t {name}[128][{h}] =", None, 128,
     CONTROLS + [0x5C, 0x27], "octal"),
    ("uint8_t with Char comments in caret notation", "uint8_t {name}[128][{h}] =", None, 0x20,
     [0x01, 0x02, 0x1A, 0x1F], "caret"),
    ("uint8_t with Char comments of the character itself, blank glyphs among them",
     "uint8_t {name}[128][{h}] =", None, 0x7F, [0x20, 0x21, 0x27, 0x2A, 0x2F, 0x5C, 0x7E], "raw"),
]


def table(name, declaration, layout, count, drawn, form):
    """The C text of the case's table, the codes that a Char comment names, and the rows of
    the last entry where it is a glyph named by its Char comment (else None)."""
    entries = [(c, rows(c) if c in drawn else [0] * (HEIGHT - c % 2)) for c in range(count)]
    head = declaration.format(name=name, h=HEIGHT) + " {\n"
    if layout:
        return head + layout(entries) + "};\n", set(), None
    text = ""
    for c, values in entries:
        if c in drawn:
            text += f"    {char_comment(c, form)}\n"
        # A blank glyph: its Char comment alone makes it one.
        text += f"    {{ {hexes(values if c != 0x20 else [0])} }},\n"
    last, values = entries[-1]
    return head + text + "};\n", set(drawn), len(values) if last in drawn else None


def compiled_bytes(cc, work, name, source):
    """The 128 * HEIGHT bytes of the array NAME in the C source, as the compiler makes them."""
    path = os.path.join(work, name)
    with open(path + ".c", "w") as f:
        f.write("#include <stdint.h>\n#include <stdio.h>\n" + source +
                f"int main(void) {{\n    for (int i = 0; i < 128; ++i)\n"
                f"        for (int j = 0; j < {HEIGHT}; ++j)\n"
                f"            printf(\"%u\\n\", (unsigned)(unsigned char){name}[i][j]);\n"
                f"    return 0;\n}}\n")
    built = subprocess.run([cc, "-std=c99", "-w", "-o", path, path + ".c"], capture_output=True,
                           text=True)
    if built.returncode != 0:
        return None, built.stderr
    out = subprocess.run([path], capture_output=True, text=True, check=True).stdout.split()
    return [int(v) for v in out], ""


def description(values, glyphs, last_rows):
    """The import's description of the bytes: a block for each describable code of glyphs,
    bit k of each row in column k; the last block of last_rows rows, where that is given."""
    text = f"{HEIGHT}\n"
    codes = sorted(c for c in glyphs if describable(c))
    for code in codes:
        text += chr(code) + "\n"
        shown = last_rows if code == codes[-1] and last_rows is not None else HEIGHT
        for value in values[code * HEIGHT : code * HEIGHT + shown]:
            text += "".join("#" if value >> x & 1 else "." for x in range(7)) + "\n"
    return text.encode("latin-1")


def main():
    importer, fonttab, cc = sys.argv[1:4]
    failures = []
    with tempfile.TemporaryDirectory() as work:
        for n, (what, declaration, layout, count, drawn, form) in enumerate(CASES):
            name = f"case_{n}"
            source, commented, last_rows = table(name, declaration, layout, count, drawn, form)
            values, error = compiled_bytes(cc, work, name, source)
            if values is None:
                failures.append(f"{what}: the compiler refuses the table: {error}")
                continue
            # Each code whose entry C fills with a set bit, or that a Char comment names.
            glyphs = {c for c in range(128) if any(values[c * HEIGHT : (c + 1) * HEIGHT])}
            glyphs |= commented
            want = description(values, glyphs, last_rows)
            got = subprocess.run([importer, "-"], input=source.encode(), capture_output=True)
            if got.returncode != 0 or got.stdout != want:
                failures.append(f"{what}: status {got.returncode}, {got.stderr!r}, the pixels "
                                f"{'the same' if got.stdout == want else 'different'}:\n"
                                f"{got.stdout[:200]!r}\nwant\n{want[:200]!r}")
                continue
            # Back through fonttab: its table of the description holds the same bytes.
            with open(os.path.join(work, name + ".txt"), "wb") as f:
                f.write(got.stdout)
            made = subprocess.run([fonttab, os.path.join(work, name + ".txt")], capture_output=True,
                                  text=True)
            again, error = compiled_bytes(cc, work, name + "_again",
                                          made.stdout.replace(f" {name}[", f" {name}_again["))
            if made.returncode != 0 or again != values:
                failures.append(f"{what}: fonttab's table of the import differs: {made.stderr}{error}")
                continue
            print(f"{what}: {len(glyphs)} glyphs")
    print("\n".join(failures))
    sys.exit(1 if failures else 0)


main()

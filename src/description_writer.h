// Glyph bitmaps out as a font description: the fit of each glyph in the description's cell
// of seven columns and the font's height in rows, and the description text.
#ifndef FONTTAB_DESCRIPTION_WRITER_H
#define FONTTAB_DESCRIPTION_WRITER_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "glyph_bitmap.h"
#include "table_codes.h"

namespace fonttab {

// Columns of a glyph row in a description.
inline constexpr std::int64_t cellWidth = 7;

// Whether glyph g of font has a set pixel outside the cell; span gets the columns and rows
// that its set pixels span.
bool inkOutside(const BitmapFont& font, const GlyphBitmap& g, InkSpan& span);

// Whether the ink of span lies outside font's cell, in part or whole.
bool spanOutside(const BitmapFont& font, const InkSpan& span);

// Where a misfit's ink lies, as messages say it: "ink in columns 1 to 7, rows 2 to 10".
std::string inkText(const InkSpan& span);

// Appends inkText(span) to text.
void appendInkText(std::string& text, const InkSpan& span);

// The most bytes of inkText, whatever the span.
inline constexpr std::size_t inkTextBytes = 128;

// Writes inkText(span) at out, which has room for inkTextBytes; the end of what it wrote.
char* writeInkText(char* out, const InkSpan& span);

// Sets inked[row] for each row of the cell in which glyph g of font has a set pixel inside
// the cell; inked holds a flag for each of the cell's rows.
void markInkedRows(const BitmapFont& font, const GlyphBitmap& g, std::vector<bool>& inked);

// The rows of the cell of font that glyph g draws, from the top, as writeDescription writes
// them, the leftmost pixel in bit 0: the set pixels outside the cell are left out.
std::vector<std::uint8_t> cellRows(const BitmapFont& font, const GlyphBitmap& g);

// The glyphs that font's describable table codes take that have a set pixel outside the
// cell, by ascending code.
std::vector<InkSpan> findMisfits(const BitmapFont& font);

// The description of font: its height line, the height followed by a space and heightNote
// when that is not empty, then a block for each describable table code that takes a glyph, by
// ascending code; the last block ends after the glyph's rows where it is the glyph that the
// font's source ends inside. Set pixels outside the cell are left out. Empty for a negative
// height or one above maxFontHeight, whose cells it cannot write; a height of 0 it writes,
// with cells of no rows, for the converter to refuse with its reason.
std::string writeDescription(const BitmapFont& font, std::string_view heightNote = {});

// A row of a glyph block as the writer draws it, without its line end: "#" for each set
// pixel of bits and "." for each clear one, the leftmost pixel bit 0.
std::string descriptionRow(unsigned bits);

} // namespace fonttab

#endif

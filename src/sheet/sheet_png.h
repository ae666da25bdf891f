// The glyph sheet as a PNG file.
#ifndef FONTTAB_SHEET_PNG_H
#define FONTTAB_SHEET_PNG_H

#include <cstdio>
#include <string_view>

#include "failure.h"
#include "sheet.h"

namespace fonttab {

// Writes the sheet of glyphs, with its text, to out as an 8-bit grey PNG that carries the
// text chunk of sheetHint, but for a line of text alone; false with the reason after a failure. out
// is not flushed.
bool writeSheetPng(std::FILE* out, const DescriptionGlyphs& glyphs, const SheetLayout& layout,
                   const LabelFont& labels, Failure& failure, std::string_view text = {});

} // namespace fonttab

#endif

/*
 * Draws the sheet row by row as the PNG writer asks for each, so the whole picture is never held
 * in memory.
 */
#include "sheet_png.h"

#include <string>

#include "png_file.h"

namespace fonttab {

namespace {

// Only borrows writeSheetPng's arguments, which outlive the writeGreyPng call that uses it.
struct Sheet {
    const DescriptionGlyphs& glyphs;
    const SheetLayout& layout;
    const LabelFont& labels;
    std::string_view text;
};

void drawRow(void* context, std::size_t y, std::uint8_t* row) {
    const auto& sheet = *static_cast<const Sheet*>(context);
    drawSheetRow(sheet.glyphs, sheet.layout, sheet.labels, y, row, sheet.text);
}

} // namespace

bool writeSheetPng(std::FILE* out, const DescriptionGlyphs& glyphs, const SheetLayout& layout,
                   const LabelFont& labels, Failure& failure, std::string_view text) {
    Sheet sheet{glyphs, layout, labels, text};
    std::string hint = sheetHint(glyphs.pixelHeight, layout.scale, layout.textLength);
    // Holds hint's pointer, not a copy, so hint must live until the write returns.
    PngText chunk{sheetHintKeyword, hint.c_str()};
    // The casts lose nothing while the layout is within maxSheetSide.
    return writeGreyPng(out, static_cast<std::uint32_t>(layout.width),
                        static_cast<std::uint32_t>(layout.height), drawRow, &sheet, failure,
                        layout.grid ? &chunk : nullptr);
}

} // namespace fonttab

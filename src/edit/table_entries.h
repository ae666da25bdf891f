// The font table of a description as fonttab writes it, in entries: what one reading of the
// description reported of each code, kept, so that after a change only the entries that
// differ are written again, each by the converter's own writer.
#ifndef FONTTAB_TABLE_ENTRIES_H
#define FONTTAB_TABLE_ENTRIES_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "font_table.h"
#include "table_codes.h"

namespace fonttab {

// A consumer for readDescription that keeps what the table writer would get: the height,
// each glyph block's rows as it gets them (fewer than the height where a block ends early),
// and the rows with a character that is no pixel. The writer writes the table's first lines
// (with the empty entry of code 0), an entry for each code from 1 to the last glyph's, and
// its closing line, or nothing at all when no height was read. About 33 KiB.
struct TableRecord {
    bool began = false;      // a height was read: the table has its lines
    std::uint8_t height = 0; // and that height
    unsigned last = 0;       // the last code that has an entry, 0 for none
    bool present[tableCodes] = {};
    std::uint8_t rowCount[tableCodes] = {};
    std::uint8_t rows[tableCodes][maxFontHeight] = {};
    std::vector<StrayPixel> strays; // in the order of the rows

    void begin(std::uint8_t pixelHeight) {
        began = true;
        height = pixelHeight;
    }
    void glyph(std::uint8_t code, std::uint8_t) {
        last = code;
        present[code] = true;
        rowCount[code] = 0;
    }
    void openBlock() {}
    void stray(std::size_t column) {
        strays.push_back(
            {static_cast<std::uint8_t>(last), rowCount[last], static_cast<std::uint8_t>(column)});
    }
    void row(unsigned value) {
        rows[last][rowCount[last]++] = static_cast<std::uint8_t>(value);
    }
    void closeBlock() {}
    void end() {}
};

// What one reading of a description gives the editor: whether fonttab accepts it, what it
// says of it, and the record of its table.
struct EntryReading {
    bool accepted = false;
    std::string diagnostics;
    TableRecord record;
};

// Reads text as fonttab reads a file at path into out; false, with errno set, when the
// stream of the diagnostics cannot be made or written.
bool readEntries(std::string_view text, const char* path, EntryReading& out);

// Whether the entry of code is the same text in the tables of a and b, which have the same
// height.
bool sameEntry(const TableRecord& a, const TableRecord& b, unsigned code);

// The table of record in pieces, as fonttab writes it for a file at path: head (the first
// lines and the entry of code 0), the entries of codes 1 to record.last, and the closing
// lines; all empty when record began no table.
struct TableText {
    std::string head;
    std::vector<std::string> entries; // entries[i] for the code i + 1
    std::string close;
};

// Writes the table's head and close, and the entries of codes (each from 1 to record.last),
// in their order, into text; false, with errno set, when the memory stream fails.
bool writeEntries(const TableRecord& record, const char* path, const std::vector<unsigned>& codes,
                  TableText& text);

// The whole table of record, in pieces; false, with errno set, when the memory stream fails.
bool writeTable(const TableRecord& record, const char* path, TableText& text);

} // namespace fonttab

#endif

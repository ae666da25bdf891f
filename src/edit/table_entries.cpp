/*
 * Keeps what a reading of a description reports, compares two such records code by code, and
 * replays chosen codes through the table writer to get their text. readEntries fills the record
 * and writeEntries plays it back into TableWriter, so an entry written alone has the wording of a
 * full conversion. Both work on memory streams, flushed before their bytes or size are taken.
 */
#include "table_entries.h"

#include <cstring>
#include <memory>

#include "memory_stream.h"

namespace fonttab {

namespace {

// Writes code's entry as the table writer writes it when the reading gives it the same.
void writeEntry(TableWriter& writer, const TableRecord& record, unsigned code) {
    if (!record.present[code]) {
        const auto& empty = detail::emptyTexts[code];
        writer.out.writeBlock(empty.text, empty.size);
        return;
    }
    // The entries before it are written already: the writer goes on from the code before.
    writer.glyph(static_cast<std::uint8_t>(code), static_cast<std::uint8_t>(code - 1));
    writer.openBlock();
    for (unsigned r = 0; r < record.rowCount[code]; ++r)
        writer.row(record.rows[code][r]);
    writer.closeBlock();
}

} // namespace

bool readEntries(std::string_view text, const char* path, EntryReading& out) {
    MemoryStream table, diagnostics;
    if (!table.file() || !diagnostics.file())
        return false;
    auto context = std::make_unique<ReadingContext>(text, table.file(), diagnostics.file());
    // A reading only adds to the record it is given, so a used one would keep glyphs that have
    // since gone.
    out.record = TableRecord{};
    // A rejected description is no failure here: accepted holds the verdict, and the result speaks
    // of the streams alone.
    out.accepted = readDescription(context->input, path, out.record);
    return context->output.flush() && diagnostics.take(out.diagnostics);
}

bool sameEntry(const TableRecord& a, const TableRecord& b, unsigned code) {
    if (a.present[code] != b.present[code])
        return false;
    // Rows past the count never reach the text, so they are left out. Strays are too, since the
    // writer puts nothing in the table for them.
    return !a.present[code] || (a.rowCount[code] == b.rowCount[code] &&
                                std::memcmp(a.rows[code], b.rows[code], a.rowCount[code]) == 0);
}

bool writeEntries(const TableRecord& record, const char* path, const std::vector<unsigned>& codes,
                  TableText& text) {
    text = TableText{};
    if (!record.began)
        return true;
    MemoryStream stream;
    if (!stream.file())
        return false;
    auto output = std::make_unique<Output>(stream.file(), stream.file());
    TableWriter writer{*output, path};
    // Each piece flushed, so that the stream's size says where it ends.
    std::vector<std::size_t> ends;
    writer.begin(record.height);
    bool ok = output->flush();
    // ends[0] closes the head and ends[i] the entry of the i-th code: with ends 100, 140 and 190,
    // the head has 100 bytes and the two entries 40 and 50.
    ends.push_back(stream.size());
    for (unsigned code : codes) {
        writeEntry(writer, record, code);
        ok = ok && output->flush();
        ends.push_back(stream.size());
    }
    writer.end();
    ok = ok && output->flush();
    if (!ok)
        return false;
    text.head = stream.bytes(0, ends[0]);
    for (std::size_t i = 1; i < ends.size(); ++i)
        text.entries.push_back(stream.bytes(ends[i - 1], ends[i] - ends[i - 1]));
    text.close = stream.bytes(ends.back(), stream.size() - ends.back());
    return true;
}

bool writeTable(const TableRecord& record, const char* path, TableText& text) {
    std::vector<unsigned> codes;
    // Code 0 is left out because the head holds its entry already.
    for (unsigned code = 1; code <= record.last; ++code)
        codes.push_back(code);
    return writeEntries(record, path, codes, text);
}

} // namespace fonttab

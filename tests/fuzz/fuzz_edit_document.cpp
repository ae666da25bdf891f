// Feeds arbitrary bytes to fonttab-edit as a file and checks that nothing is lost: the
// document made of them, also through the page's JSON, composes back to the same bytes, and
// so it does with its glyph blocks kept composed, before and after a change of a glyph; the
// table written entry by entry from a reading is the table writer's;
// and what a save keeps when it drops what fonttab cannot read is a description that
// fonttab reads without a diagnostic, and is all of it when fonttab accepted the bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "edit/edit_document.h"
#include "edit/edit_server.h"
#include "edit/table_entries.h"

namespace {

[[noreturn]] void fail(const char* what, const std::string& got) {
    std::fprintf(stderr, "invariant broken: %s\n--- got:\n%s\n", what, got.c_str());
    std::abort();
}

// Whether text is nothing but warnings about rows with a character that is no pixel, which
// a save keeps as they stand.
bool onlyWarnings(const std::string& text) {
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        std::string line = text.substr(at, end - at);
        if (end == std::string::npos || line.compare(0, 5, "Line ") != 0 ||
            line.find("' in column ") == std::string::npos ||
            line.compare(line.size() - 9, 9, " as clear") != 0)
            return false;
        at = end + 1;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    fonttab::Document loaded = fonttab::parseDocument(bytes);
    std::string again = fonttab::composeDocument(loaded, loaded, true, nullptr);
    if (again != bytes)
        fail("the document composes to other bytes", again);
    fonttab::Document fromPage;
    std::string reason;
    if (!fonttab::documentFromJson(fonttab::documentToJson(loaded), fromPage, reason))
        fail("the page's JSON of the document is refused", reason);
    again = fonttab::composeDocument(fromPage, loaded, true, nullptr);
    if (again != bytes)
        fail("the document through the page's JSON composes to other bytes", again);

    // With the blocks kept composed: the same bytes, and after a change of one glyph those
    // of a composition anew.
    auto cache = std::make_unique<fonttab::BlockCache>();
    if (fonttab::composeDocument(fromPage, loaded, true, nullptr, cache.get()) != bytes)
        fail("the document composes to other bytes with its blocks kept", bytes);
    if (!fromPage.glyphs.empty()) {
        fonttab::DocumentGlyph& g = fromPage.glyphs[size % fromPage.glyphs.size()];
        g.rows.resize(fromPage.height);
        for (fonttab::DocumentRow& row : g.rows)
            row = {fonttab::DocumentRow::drawn, static_cast<std::uint8_t>(row.bits ^ 0x55), {}};
        cache->forget(g.code);
        if (fonttab::composeDocument(fromPage, loaded, true, nullptr, cache.get()) !=
            fonttab::composeDocument(fromPage, loaded, true, nullptr))
            fail("a changed glyph composes otherwise with the blocks kept", bytes);
        fromPage = fonttab::Document{};
        fonttab::documentFromJson(fonttab::documentToJson(loaded), fromPage, reason);
    }

    std::vector<fonttab::Dropped> dropped;
    std::string kept = fonttab::composeDocument(fromPage, loaded, false, &dropped);
    auto whole = std::make_unique<fonttab::Rendering>();
    auto part = std::make_unique<fonttab::Rendering>();
    if (!fonttab::renderDescription(bytes, "fuzz.txt", *whole) ||
        !fonttab::renderDescription(kept, "fuzz.txt", *part))
        fail("no rendering", "");
    auto reading = std::make_unique<fonttab::EntryReading>();
    fonttab::TableText entries;
    if (!fonttab::readEntries(bytes, "fuzz.txt", *reading) ||
        !fonttab::writeTable(reading->record, "fuzz.txt", entries))
        fail("no reading of the entries", "");
    std::string table = entries.head;
    for (const std::string& entry : entries.entries)
        table += entry;
    table += entries.close;
    if (table != whole->table || reading->diagnostics != whole->diagnostics ||
        reading->accepted != whole->accepted)
        fail("the table written entry by entry is not the writer's", table);
    if (loaded.height != 0 && (!part->accepted || !onlyWarnings(part->diagnostics)))
        fail("what a save keeps is no description that fonttab accepts", kept + part->diagnostics);
    if (whole->accepted && loaded.heightRead && (kept != bytes || !dropped.empty()))
        fail("a save of an accepted file drops something", kept);
    return 0;
}

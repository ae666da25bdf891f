/*
 * Answers the four font panel requests with an HTTP status and a JSON answer, which is the result
 * or an error text. Listing scans the font folders once and keeps the paths it found. The other
 * three requests carry a path and a size and go through hold first, so they work in any order: it
 * keeps the parsed font while both stay the same, and otherwise reads, checks and imports the file
 * anew. They then look code points up in the held font's sorted copy, by binary search or as runs.
 */
#include "font_panel.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <zlib.h>

#include "description_writer.h"
#include "font_table.h"
#include "import/font_builder.h"
#include "import/font_import.h"
#include "import/font_reading.h"
#include "import/import_text.h"
#include "import/size_choice.h"
#include "text_helpers.h"

namespace fonttab {

using nlohmann::json;

namespace {

// Bytes enough for every signature that panelFormat looks at.
constexpr std::size_t headBytes = 16;

// A text shorter than prefix gives a shorter substr and compares unequal, so an empty or cut head
// is no match rather than an error.
bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// A file descriptor, closed when it goes.
struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0)
            close(fd);
    }
};

// Reads at most most bytes of the regular file at path into bytes, without waiting for a
// FIFO's writer; false, with errno set, when it cannot (EINVAL: no regular file, EFBIG:
// larger than most).
bool readStart(const std::string& path, std::size_t most, bool whole, std::string& bytes) {
    // The type is checked with fstat on the open descriptor, not on the path, so the file checked
    // is the file read even if the path is replaced meanwhile.
    Descriptor file{open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    struct stat st;
    if (file.fd < 0 || fstat(file.fd, &st) != 0)
        return false;
    if (!S_ISREG(st.st_mode)) {
        // EISDIR keeps the system's own wording in hold's message, while EINVAL is the value that
        // hold words itself as "not a regular file".
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    bytes.clear();
    char buffer[65536];
    while (bytes.size() <= most) {
        // Asks for up to one byte beyond most, which tells a file of just that size from a larger
        // one. With most 4096, a file of 4096 bytes gets one more read, which returns 0, and
        // succeeds; one of 4097 leaves the loop and is cut back to 4096.
        ssize_t n = read(file.fd, buffer, std::min(sizeof buffer, most + 1 - bytes.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    // Beyond the bound: a whole read fails, a read of the start has it.
    bytes.resize(most);
    if (whole)
        errno = EFBIG;
    return !whole;
}

// The path of a request, as the page sends a text of bytes, and as it is shown.
bool requestPath(const json& body, std::string& path) {
    auto given = body.find("path");
    if (given == body.end() || !given->is_string())
        return false;
    path = unescapeText(given->get_ref<const std::string&>());
    // A NUL inside the path would end it early at open, which takes a C string, and the font held
    // would then bear another name than the file read.
    return !path.empty() && path.find('\0') == std::string::npos;
}

// The size of a request: 0 (none) to 255 pixels per em.
bool requestNumber(const json& body, const char* name, unsigned most, unsigned& value) {
    // Takes any field by name, up to most. The bound is checked in 64 bits before the value is
    // narrowed: 4294967296 would otherwise become 0 and pass. A missing, negative or fractional
    // number fails and leaves value as it was.
    auto given = body.find(name);
    if (given == body.end() || !given->is_number_unsigned() || given->get<std::uint64_t>() > most)
        return false;
    value = given->get<unsigned>();
    return true;
}

// Replaces whatever answer held and hands status back, so that a route can refuse in one return
// statement.
int refuse(json& answer, int status, std::string message) {
    answer = {{"error", std::move(message)}};
    return status;
}

// The message of the import about the font at path, as fonttab-import writes it.
std::string importMessage(const std::string& path, const Diagnostic& d) {
    std::string line = failureMessage("fonttab-import", path, d);
    line.pop_back(); // its line end
    return line;
}

std::string notFont(const std::string& path) {
    return quoteControlBytes(path) +
           ": not a font that the panel opens (BDF, PCF, PSF, TrueType, OpenType or WOFF, "
           "perhaps gzip-compressed)";
}

} // namespace

// Expects the head that fontHead gives. Gzip is refused here because fontHead has already taken
// one layer off: a gzip file within a gzip file is no font.
bool panelFormat(std::string_view head) {
    return importFormat(head) != nullptr && !startsWith(head, "\x1f\x8b") &&
           !startsWith(head, "\x89PNG");
}

std::string fontHead(std::string_view bytes) {
    if (!startsWith(bytes, "\x1f\x8b"))
        return std::string(bytes.substr(0, headBytes));
    z_stream z{};
    // Adding 16 to the window bits makes zlib expect a gzip header and trailer instead of its own.
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK)
        return {};
    char head[headBytes];
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(std::min<std::size_t>(bytes.size(), UINT_MAX));
    z.next_out = reinterpret_cast<Bytef*>(head);
    z.avail_out = sizeof head;
    // The result is not looked at: input that is cut or damaged still leaves the bytes decoded
    // before the stop, and avail_out tells how many. With 6 of the 16 left, the head is 10 bytes
    // long. The small buffer also bounds the work, however far the data would expand.
    inflate(&z, Z_SYNC_FLUSH);
    std::string out(head, sizeof head - z.avail_out);
    inflateEnd(&z);
    return out;
}

int FontPanel::listFonts(json& answer) {
    namespace fs = std::filesystem;
    if (!installed_) {
        std::vector<std::string> fonts;
        // Counts the entries visited in both folders together, directories and other files
        // included, not the fonts found.
        std::size_t seen = 0;
        std::string start;
        for (const char* folder : fontFolders) {
            // A folder that is missing, or that fails during the walk, sets this error, which ends
            // its loop and goes on to the next folder. The fonts found before it stay in the list.
            std::error_code error;
            fs::recursive_directory_iterator it(
                folder, fs::directory_options::skip_permission_denied, error);
            for (; !error && it != fs::recursive_directory_iterator() && seen < maxListedFiles;
                 it.increment(error), ++seen) {
                // Separate from error, so that one entry whose type cannot be read is passed over
                // without ending the walk.
                std::error_code ignored;
                std::string path = it->path().string();
                // A gzip-compressed font shows its format within its first few KiB.
                if (it->is_regular_file(ignored) && readStart(path, 4096, false, start) &&
                    panelFormat(fontHead(start)))
                    fonts.push_back(std::move(path));
            }
        }
        std::sort(fonts.begin(), fonts.end());
        // Stored once the walk is over, even when it found nothing: an empty list counts as found
        // and is not looked for again.
        installed_ = std::move(fonts);
    }
    json list = json::array();
    // Escaped here and unescaped by requestPath, so a path from the list can be sent back as it
    // came.
    for (const std::string& path : *installed_)
        list.push_back(escapeText(path));
    answer = {{"fonts", std::move(list)}};
    return 200;
}

// Opens the font that the request names at its size, unless it is the one held; false with
// the answer's status and error when it cannot.
bool FontPanel::hold(const json& body, json& answer, int& status) {
    std::string path;
    unsigned size = 0;
    if (!body.is_object() || !requestPath(body, path) || !requestNumber(body, "size", 255, size)) {
        status = refuse(answer, 400, "the panel needs a font's path and a size from 0 to 255");
        return false;
    }
    // The file is not read again while the same pair is asked for. The size is part of the key
    // because the import takes it as an option.
    if (held_ && held_->path == path && held_->size == size)
        return true;
    // If a later step fails, no font is held, and a request for the previous one reads its file
    // again.
    held_.reset(); // its memory goes before another font's is taken
    std::string bytes;
    if (!readStart(path, maxPanelFontBytes, true, bytes)) {
        // Reads errno before anything else can change it. The shift turns bytes into MiB: 16 << 20
        // gives 16.
        std::string reason = errno == EINVAL ? "not a regular file"
                             : errno == EFBIG
                                 ? "more than " + std::to_string(maxPanelFontBytes >> 20) +
                                       " MiB, more than the panel opens"
                                 : std::strerror(errno);
        status = refuse(answer, 422, quoteControlBytes(path) + ": " + reason);
        return false;
    }
    if (!panelFormat(fontHead(bytes))) {
        status = refuse(answer, 422, notFont(path));
        return false;
    }
    FontFile file;
    Diagnostic failure;
    ImportOptions options;
    options.pixelSize = size;
    FontBuilder builder(KeptCodePoints{}, Keep::bitmaps);
    if (!file.load(std::move(bytes), failure) || !file.read(options, builder, failure)) {
        std::vector<Diagnostic> needed;
        // With no size given, the failure may be that the font needs one; sizeNeeded's diagnostics
        // then replace the general failure. A request that named a size gets the failure itself.
        if (!(size == 0 && sizeNeeded(file, options, needed)))
            needed = {failure};
        std::string message;
        for (const Diagnostic& d : needed)
            message += (message.empty() ? "" : "\n") + importMessage(path, d);
        status = refuse(answer, 422, message);
        return false;
    }
    // Filled in completely before it becomes held_, which is thus either null or a whole font.
    auto held = std::make_unique<SourceFont>();
    held->path = std::move(path);
    held->size = size;
    held->font = builder.take();
    // A copy is sorted, and the font's own codePoints keep their order. The searches in glyphs and
    // take, and the runs in open, rely on ascending values.
    held->sorted = held->font.codePoints;
    std::sort(held->sorted.begin(), held->sorted.end(),
              [](const CodePoint& a, const CodePoint& b) { return a.value < b.value; });
    held_ = std::move(held);
    return true;
}

int FontPanel::open(const json& body, json& answer) {
    int status = 200;
    if (!hold(body, answer, status))
        return status;
    const BitmapFont& font = held_->font;
    json runs = json::array();
    for (std::size_t i = 0; i < held_->sorted.size();) {
        std::size_t j = i + 1;
        // Extends the run while values follow one another: 65, 66, 67, 97 gives [65, 3] and [97,
        // 1]. A repeated value ends the run and starts another.
        while (j < held_->sorted.size() && held_->sorted[j].value == held_->sorted[j - 1].value + 1)
            ++j;
        runs.push_back({held_->sorted[i].value, j - i});
        i = j;
    }
    json notes = json::array();
    for (const std::string& note : font.notes)
        notes.push_back(importMessage(held_->path, aboutFile(note)));
    // The height is added in 64 bits, since the sum of two large 32-bit values could overflow.
    // Pixels is null when the font does not tell it.
    answer = {{"path", escapeText(held_->path)},
              {"size", held_->size},
              {"pixels", font.source && font.source->pixels ? json(*font.source->pixels) : json()},
              {"height", std::int64_t{font.ascent} + font.descent},
              {"ascent", font.ascent},
              {"descent", font.descent},
              {"codePoints", std::move(runs)},
              {"notes", std::move(notes)}};
    return 200;
}

int FontPanel::glyphs(const json& body, json& answer) {
    int status = 200;
    if (!hold(body, answer, status))
        return status;
    auto asked = body.find("codePoints");
    if (asked == body.end() || !asked->is_array() || asked->size() > maxGlyphsAsked)
        return refuse(answer, 400,
                      "the panel asks for at most " + std::to_string(maxGlyphsAsked) + " glyphs");
    const BitmapFont& font = held_->font;
    json glyphs = json::array();
    for (const json& cp : *asked) {
        if (!cp.is_number_unsigned())
            return refuse(answer, 400, "a code point is a number");
        auto value = cp.get<std::uint64_t>();
        // Compares in 64 bits, so that a number too large for a code point is simply not found
        // instead of being cut to one that exists.
        auto at = std::lower_bound(
            held_->sorted.begin(), held_->sorted.end(), value,
            [](const CodePoint& c, std::uint64_t v) { return std::uint64_t{c.value} < v; });
        // Left out without an error, so the answer may be shorter than the request; the codePoint
        // in each entry tells which glyph it is.
        if (at == held_->sorted.end() || at->value != value)
            continue;
        const GlyphBitmap& g = font.glyphs[at->glyph].bitmap;
        InkSpan span;
        bool outside = inkOutside(font, g, span);
        glyphs.push_back({{"codePoint", value}, {"rows", cellRows(font, g)}, {"fits", !outside}});
    }
    answer = {{"glyphs", std::move(glyphs)}};
    return 200;
}

int FontPanel::take(const json& body, json& answer) {
    int status = 200;
    if (!hold(body, answer, status))
        return status;
    unsigned codePoint = 0, code = 0, height = 0, ascent = 0;
    auto clip = body.find("clip");
    // The order matters: code is read before describable tests it, and height before it serves as
    // the upper bound of ascent.
    if (!requestNumber(body, "codePoint", codePointLimit - 1, codePoint) ||
        !requestNumber(body, "code", tableCodes - 1, code) || !describable(code) ||
        !requestNumber(body, "height", maxFontHeight, height) || height == 0 ||
        (body.contains("ascent") && !requestNumber(body, "ascent", height, ascent)) ||
        (clip != body.end() && !clip->is_boolean()))
        return refuse(answer, 400,
                      "a glyph is taken by its code point to a code that a description holds, "
                      "into a cell of 1 to 255 rows");
    auto at = std::lower_bound(held_->sorted.begin(), held_->sorted.end(), codePoint,
                               [](const CodePoint& c, unsigned v) { return c.value < v; });
    if (at == held_->sorted.end() || at->value != codePoint)
        return refuse(answer, 422, "the font has no glyph for " + codePointName(codePoint));
    // The cell of the font being drawn, its baseline where the source's rows below it are
    // kept unless the request places it.
    const BitmapFont& source = held_->font;
    // With height 16, a source descent of 3 gives ascent 13. The clamp keeps the subtraction
    // within the cell: a descent of 20 gives ascent 0, a negative one gives 16.
    if (!body.contains("ascent"))
        ascent =
            height - static_cast<unsigned>(std::clamp<std::int64_t>(source.descent, 0, height));
    // A font of one glyph, placed at code as index 0, lets findMisfits and cellRows work on the
    // target cell while the held font stays unchanged.
    BitmapFont cell;
    cell.ascent = static_cast<std::int32_t>(ascent);
    cell.descent = static_cast<std::int32_t>(height - ascent);
    cell.glyphs.push_back(source.glyphs[at->glyph]);
    cell.table[code] = 0;
    bool clipped = clip != body.end() && clip->get<bool>();
    std::vector<InkSpan> misfits = findMisfits(cell);
    std::string message =
        misfits.empty() ? std::string() : misfitText(misfits[0], codePoint, height, clipped);
    // Without clip, a misfit refuses the glyph; with it, the same finding goes on as the answer's
    // note.
    if (!misfits.empty() && !clipped)
        return refuse(answer, 422, message + "; clip drops the pixels outside the cell");
    answer = {{"code", code}, {"rows", cellRows(cell, cell.glyphs[0].bitmap)}};
    if (!message.empty())
        answer["note"] = message;
    return 200;
}

} // namespace fonttab

#include "freetype_reader.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <numeric>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H
#include FT_BDF_H
#include FT_OUTLINE_H
#include FT_SIZES_H

#include "charset.h"
#include "description_writer.h"
#include "freetype_source.h"
#include "gzip_input.h"
#include "import_text.h"
#include "whole_input.h"

namespace fonttab {

namespace {

// FreeType's own allocations for one font. A font that FreeType unpacks itself (WOFF) takes
// as much as it holds, which may be as large as an input; beyond that only a hostile font
// asks for more, with tables whose claimed sizes are vast.
constexpr std::size_t freetypeMemoryCap = maxInputBytes;

// The most pixels either way of a glyph that is rendered. The largest cell is 255 rows, so
// a glyph this large is all but lost; rendering one far larger, as a hostile font may claim,
// would take FreeType seconds and the memory of its bitmap.
constexpr std::int64_t maxGlyphSide = 4096;

// The bytes that FreeType holds, with a cap on their sum. Each block is preceded by its size,
// since FreeType frees a block without saying how large it is.
struct CappedMemory {
    std::size_t used = 0;
    std::size_t cap = freetypeMemoryCap;
};

constexpr std::size_t blockHeader = alignof(std::max_align_t);

CappedMemory& capped(FT_Memory memory) {
    return *static_cast<CappedMemory*>(memory->user);
}

void* cappedAlloc(FT_Memory memory, long size) {
    CappedMemory& m = capped(memory);
    if (size <= 0 || static_cast<unsigned long>(size) > m.cap - m.used)
        return nullptr;
    auto* block = static_cast<unsigned char*>(std::malloc(blockHeader + std::size_t(size)));
    if (!block)
        return nullptr;
    *reinterpret_cast<std::size_t*>(block) = std::size_t(size);
    m.used += std::size_t(size);
    return block + blockHeader;
}

void cappedFree(FT_Memory memory, void* p) {
    if (!p)
        return;
    auto* block = static_cast<unsigned char*>(p) - blockHeader;
    capped(memory).used -= *reinterpret_cast<std::size_t*>(block);
    std::free(block);
}

void* cappedRealloc(FT_Memory memory, long, long newSize, void* p) {
    if (!p)
        return cappedAlloc(memory, newSize);
    CappedMemory& m = capped(memory);
    auto* block = static_cast<unsigned char*>(p) - blockHeader;
    std::size_t old = *reinterpret_cast<std::size_t*>(block);
    if (newSize <= 0 || static_cast<unsigned long>(newSize) > m.cap - (m.used - old))
        return nullptr;
    auto* grown =
        static_cast<unsigned char*>(std::realloc(block, blockHeader + std::size_t(newSize)));
    if (!grown)
        return nullptr;
    *reinterpret_cast<std::size_t*>(grown) = std::size_t(newSize);
    m.used = m.used - old + std::size_t(newSize);
    return grown + blockHeader;
}

// FreeType's error in its own words.
std::string errorWords(FT_Error error) {
    static const struct {
        int code;
        const char* words;
    } table[] =
#undef FTERRORS_H_
#define FT_ERRORDEF(e, v, s) {v, s},
#define FT_ERROR_START_LIST {
#define FT_ERROR_END_LIST                                                                          \
    }                                                                                              \
    ;
#include FT_ERRORS_H
        for (const auto& entry : table) if (entry.code == FT_ERROR_BASE(error)) return entry.words;
    return "error " + std::to_string(error);
}

struct LibraryCloser {
    void operator()(FT_Library library) const {
        FT_Done_Library(library);
    }
};
struct FaceCloser {
    void operator()(FT_Face face) const {
        FT_Done_Face(face);
    }
};
using Library = std::unique_ptr<std::remove_pointer_t<FT_Library>, LibraryCloser>;
using Face = std::unique_ptr<std::remove_pointer_t<FT_Face>, FaceCloser>;

// Whole pixels from 26.6 fixed point, rounded down.
std::int64_t floorPixels(FT_Pos value) {
    return value >= 0 ? value / 64 : -((-std::int64_t{value} + 63) / 64);
}

// The pixels per em of face's strike i, rounded to whole pixels.
std::int64_t strikePixels(FT_Face face, FT_Int i) {
    return floorPixels(face->available_sizes[i].y_ppem + 32);
}

// "12", "12 and 14", "12, 14 and 16": the pixel sizes of the font's strikes.
std::string strikeList(FT_Face face) {
    std::vector<std::string> sizes;
    for (FT_Int i = 0; i < face->num_fixed_sizes; ++i)
        sizes.push_back(std::to_string(strikePixels(face, i)));
    return joined(sizes);
}

// Sets face to the size that the description is made at: an outline font to pixelSize pixels
// per em, a bitmap font to its strike of that many, or to its only strike when pixelSize is 0.
bool selectSize(FT_Face face, unsigned pixelSize, Diagnostic& failure) {
    FT_Error error = 0;
    if (FT_IS_SCALABLE(face)) {
        if (pixelSize == 0) {
            failure = aboutFile("an outline font, which --size PX sets to PX pixels per em");
            return false;
        }
        error = FT_Set_Pixel_Sizes(face, 0, pixelSize);
    } else if (face->num_fixed_sizes <= 0) {
        failure = aboutFile("the font has neither outlines nor bitmap strikes");
        return false;
    } else {
        FT_Int strike = pixelSize == 0 && face->num_fixed_sizes == 1 ? 0 : -1;
        for (FT_Int i = 0; strike < 0 && pixelSize != 0 && i < face->num_fixed_sizes; ++i)
            if (strikePixels(face, i) == pixelSize)
                strike = i;
        if (strike < 0) {
            failure =
                aboutFile(pixelSize == 0 ? "a bitmap font of several sizes: --size picks one of " +
                                               strikeList(face) + " pixels"
                                         : "no strike of " + std::to_string(pixelSize) +
                                               " pixels: the font has " + strikeList(face));
            return false;
        }
        error = FT_Select_Size(face, strike);
    }
    if (error) {
        failure = aboutFile("FreeType cannot set the size: " + errorWords(error));
        return false;
    }
    return true;
}

// Selects the charmap that the font's codes come from: its Unicode charmap, else its first.
// False when it has none; unicode says which.
bool selectCharmap(FT_Face face, bool& unicode) {
    unicode = FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0;
    return unicode || (face->num_charmaps > 0 && FT_Set_Charmap(face, face->charmaps[0]) == 0);
}

// The character set of the codes of face's charmap. A PCF font's codes are in the set that
// its CHARSET_REGISTRY and CHARSET_ENCODING name, as a BDF font's are (FreeType calls its
// charmap Unicode for ISO 10646 and ISO 8859-1 alone); any other font's are code points
// where its charmap is Unicode, and in no known set where it is not.
Charset charmapCharset(FT_Face face, bool unicode) {
    const char* encoding = nullptr;
    const char* registry = nullptr;
    if (FT_Get_BDF_Charset_ID(face, &encoding, &registry) == 0 && encoding && registry)
        return charsetNamed(registry, encoding);
    Charset charset;
    charset.unicode = unicode;
    return charset;
}

// FreeType's TrueType interpreter, which it exports for debuggers and runs through the debug
// hook when one is set: the budget's hook below runs it for each program while work is left.
extern "C" FT_Error TT_RunIns(void* context);

// The CPU time that this thread has taken, in seconds: a system call.
double cpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The time since some fixed point, in seconds, which the C library reads without a system
// call.
double wallSeconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The work that FreeType may still do on one face, from its opening on: see
// freetypeWorkSeconds. The clock is read once in a few glyphs, which a glyph of a real font
// takes microseconds to render, and before each hinting program, which may take milliseconds.
// A thread takes no more CPU time than passes, so the CPU clock is read only once the budget
// has passed on the cheaper clock of the time that passes.
class WorkBudget {
  public:
    void start() {
        wallEnd_ = wallSeconds() + freetypeWorkSeconds;
        end_ = cpuSeconds() + freetypeWorkSeconds;
    }

    // Whether the work has passed its budget; stays so once it has.
    bool spent() {
        spent_ = spent_ || (wallSeconds() > wallEnd_ && cpuSeconds() > end_);
        return spent_;
    }

    // Whether spent found the budget spent, without reading the clock.
    bool wasSpent() const {
        return spent_;
    }

    // As spent, but reading the clock only every few glyphs.
    bool spentAfterGlyph() {
        return spent_ || (++glyphs_ % 16 == 0 && spent());
    }

  private:
    double wallEnd_ = 0;
    double end_ = 0;
    bool spent_ = false;
    unsigned glyphs_ = 0;
};

// The budget of the face that this thread works on: FreeType's debug hook gets no pointer
// of its own.
thread_local WorkBudget* working = nullptr;

// Runs one hinting program, or none once the work's budget is spent; FreeType then takes
// the glyph as unhinted, and the reader stops the import after it.
FT_Error runWithinBudget(void* context) {
    if (working && working->spent())
        return FT_Err_Execution_Too_Long;
    return TT_RunIns(context);
}

// Makes budget the one that this thread's hinting programs run within, while it lives.
class WorkingOn {
  public:
    explicit WorkingOn(WorkBudget& budget) : before_(std::exchange(working, &budget)) {}
    ~WorkingOn() {
        working = before_;
    }
    WorkingOn(const WorkingOn&) = delete;
    WorkingOn& operator=(const WorkingOn&) = delete;

  private:
    WorkBudget* before_;
};

// What a failure says of the work's budget, spent before glyph what (0x41 'A', U+00B0) was.
std::string budgetText(const std::string& what, unsigned pixelSize) {
    std::string size = pixelSize == 0 ? "" : " at " + std::to_string(pixelSize) + " pixels per em";
    return "stopped rendering at the glyph for " + what + size + ": FreeType's work on the " +
           "font's glyphs took more than the " + std::to_string(int(freetypeWorkSeconds)) +
           " s of CPU time that an import allows (its hinting programs or outlines are too " +
           "costly to finish)";
}

// Renders the glyph index of face, at its size, one bit a pixel with the font's own hints:
// bitmap pixel (x, y) lies bitmap_left + x right of the origin and bitmap_top - y above
// the baseline. False, with failure naming the glyph by what (0x41 'A', U+00B0), when
// FreeType cannot.
bool renderGlyph(FT_Face face, FT_UInt index, const std::function<std::string()>& what,
                 GlyphBitmap& glyph, Diagnostic& failure) {
    // What FT_LOAD_RENDER does, in two steps, to look at the outline's box first.
    const FT_GlyphSlot slot = face->glyph;
    FT_Error error = FT_Load_Glyph(face, index, FT_LOAD_TARGET_MONO);
    if (!error && slot->format != FT_GLYPH_FORMAT_BITMAP) {
        FT_BBox box{};
        if (slot->format == FT_GLYPH_FORMAT_OUTLINE)
            FT_Outline_Get_CBox(&slot->outline, &box);
        std::int64_t width = -floorPixels(-box.xMax) - floorPixels(box.xMin);
        std::int64_t height = -floorPixels(-box.yMax) - floorPixels(box.yMin);
        if (width > maxGlyphSide || height > maxGlyphSide) {
            failure =
                aboutFile("the glyph for " + what() + " is " + std::to_string(width) + " by " +
                          std::to_string(height) + " pixels at this size, more than the " +
                          std::to_string(maxGlyphSide) + " either way that are rendered");
            return false;
        }
        error = FT_Render_Glyph(slot, FT_RENDER_MODE_MONO);
    }
    if (error) {
        failure =
            aboutFile("FreeType cannot render the glyph for " + what() + ": " + errorWords(error));
        return false;
    }
    const FT_Bitmap& bitmap = slot->bitmap;
    // An embedded strike keeps its own depth, which the one-bit target does not change.
    if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO && bitmap.rows > 0 && bitmap.width > 0) {
        failure =
            aboutFile("the glyph for " + what() + " is not one bit a pixel (FreeType pixel mode " +
                      std::to_string(bitmap.pixel_mode) + ")");
        return false;
    }
    glyph.width = static_cast<std::int32_t>(bitmap.width);
    glyph.height = static_cast<std::int32_t>(bitmap.rows);
    glyph.xOffset = slot->bitmap_left;
    glyph.yOffset = slot->bitmap_top - glyph.height;
    std::size_t stride = rowBytes(glyph.width);
    std::size_t pitch = static_cast<std::size_t>(bitmap.pitch < 0 ? -bitmap.pitch : bitmap.pitch);
    if (bitmap.pitch > 0 && pitch == stride) {
        // The rows follow each other as the glyph's do: one copy.
        glyph.bits.assign(bitmap.buffer, bitmap.buffer + stride * bitmap.rows);
        return true;
    }
    glyph.bits.resize(stride * bitmap.rows);
    std::uint8_t* to = glyph.bits.data();
    for (unsigned y = 0; y < bitmap.rows && stride > 0; ++y, to += stride) {
        // A negative pitch stores the rows bottom up.
        unsigned from = bitmap.pitch < 0 ? bitmap.rows - 1 - y : y;
        const unsigned char* row = bitmap.buffer + from * pitch;
        for (std::size_t i = 0; i < stride; ++i)
            to[i] = row[i];
    }
    return true;
}

struct SizeCloser {
    void operator()(FT_Size size) const {
        FT_Done_Size(size);
    }
};
using Size = std::unique_ptr<std::remove_pointer_t<FT_Size>, SizeCloser>;

// A size object of its own for face, made active: each size that an import tries starts
// from the state that a face newly opened has, whatever the hinting programs of the sizes
// before left in theirs. Null when FreeType cannot make one.
Size freshSize(FT_Face face) {
    FT_Size raw = nullptr;
    if (FT_New_Size(face, &raw) != 0)
        return nullptr;
    Size size(raw);
    if (FT_Activate_Size(raw) != 0)
        return nullptr;
    return size;
}

// The smallest pixels per em at which every point of every outline of face falls on a whole
// pixel, when that is at most 255: at s pixels per em a point at p font units lies at
// p * s / units_per_EM pixels, a whole number for every p when s is a multiple of
// units_per_EM / g, g the greatest common divisor of units_per_EM and every coordinate.
// The search walks at most gridPointBudget points: a font of more has no own size.
std::optional<unsigned> gridSize(FT_Face face) {
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0)
        return std::nullopt;
    const std::uint64_t unitsPerEm = face->units_per_EM;
    std::uint64_t divisor = unitsPerEm;
    bool points = false;
    std::int64_t walked = 0;
    for (FT_Long i = 0; i < face->num_glyphs; ++i) {
        if (FT_Load_Glyph(face, static_cast<FT_UInt>(i),
                          FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
            face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
            continue;
        const FT_Outline& outline = face->glyph->outline;
        walked += outline.n_points;
        if (walked > gridPointBudget)
            return std::nullopt;
        for (short k = 0; k < outline.n_points; ++k) {
            for (FT_Pos v : {outline.points[k].x, outline.points[k].y})
                divisor = std::gcd(divisor, v < 0 ? 0 - static_cast<std::uint64_t>(v)
                                                  : static_cast<std::uint64_t>(v));
            points = true;
        }
        if (unitsPerEm / divisor > 255)
            return std::nullopt;
    }
    if (!points)
        return std::nullopt;
    return static_cast<unsigned>(unitsPerEm / divisor);
}

} // namespace

// Face 0 of a font that FreeType reads, with the library that holds it and the cap on that
// library's memory; members in the order in which they are made.
struct FreetypeFace::Open {
    CappedMemory capped;
    FT_MemoryRec_ memory{&capped, cappedAlloc, cappedFree, cappedRealloc};
    Library library;
    Face face;
    WorkBudget budget;
    std::unique_ptr<FT_StreamRec> stream; // FreeType's view of a GzipStream, which face reads
};

FreetypeFace::FreetypeFace() = default;
FreetypeFace::~FreetypeFace() = default;

bool FreetypeFace::open(std::string_view bytes, Diagnostic& failure) {
    FT_Open_Args args{};
    args.flags = FT_OPEN_MEMORY;
    args.memory_base = reinterpret_cast<const FT_Byte*>(bytes.data());
    args.memory_size = static_cast<FT_Long>(bytes.size());
    return open(args, failure);
}

namespace {

// FreeType's read of count bytes at offset of the data of a GzipStream, or with count 0 its
// seek there: the bytes read, or for a seek 0 when it may.
unsigned long readGzip(FT_Stream stream, unsigned long offset, unsigned char* buffer,
                       unsigned long count) {
    auto& gzip = *static_cast<GzipStream*>(stream->descriptor.pointer);
    if (count == 0)
        return offset > gzip.size() ? 1 : 0;
    return gzip.read(offset, reinterpret_cast<char*>(buffer), count) ? count : 0;
}

} // namespace

bool FreetypeFace::open(GzipStream& gzip, Diagnostic& failure) {
    auto stream = std::make_unique<FT_StreamRec>();
    stream->size = static_cast<unsigned long>(gzip.size());
    stream->descriptor.pointer = &gzip;
    stream->read = readGzip;
    FT_Open_Args args{};
    args.flags = FT_OPEN_STREAM;
    args.stream = stream.get();
    bool opened = open(args, failure);
    open_->stream = std::move(stream);
    return opened;
}

bool FreetypeFace::open(const FT_Open_Args& args, Diagnostic& failure) {
    sizes_.reset();
    open_ = std::make_unique<Open>();
    FT_Library rawLibrary = nullptr;
    FT_Error error = FT_New_Library(&open_->memory, &rawLibrary);
    open_->library.reset(rawLibrary);
    if (error) {
        failure = aboutFile("FreeType cannot start: " + errorWords(error));
        return false;
    }
    FT_Add_Default_Modules(rawLibrary);
    FT_Set_Default_Properties(rawLibrary);
    FT_Set_Debug_Hook(rawLibrary, FT_DEBUG_HOOK_TRUETYPE, runWithinBudget);
    open_->budget.start();

    FT_Face rawFace = nullptr;
    error = FT_Open_Face(rawLibrary, &args, 0, &rawFace);
    open_->face.reset(rawFace);
    // FreeType tries each of its formats in turn; an input shorter than the header that one
    // of them reads first ends with that read's failure instead of the unknown format.
    if (FT_ERROR_BASE(error) == FT_Err_Unknown_File_Format ||
        FT_ERROR_BASE(error) == FT_Err_Invalid_Stream_Operation) {
        failure = aboutFile("");
        return false;
    }
    if (error) {
        failure = aboutFile("FreeType cannot read the font: " + errorWords(error));
        return false;
    }
    return true;
}

const FontSizes& FreetypeFace::sizes() {
    if (sizes_)
        return *sizes_;
    FT_Face face = open_->face.get();
    FontSizes& sizes = sizes_.emplace();
    sizes.scalable = FT_IS_SCALABLE(face);
    // Each pixel size once, in order, though strikes of one size may differ in width.
    for (FT_Int i = 0; i < face->num_fixed_sizes; ++i)
        sizes.strikes.push_back(static_cast<unsigned>(strikePixels(face, i)));
    std::sort(sizes.strikes.begin(), sizes.strikes.end());
    sizes.strikes.erase(std::unique(sizes.strikes.begin(), sizes.strikes.end()),
                        sizes.strikes.end());
    sizes.ownSize = gridSize(face);
    return sizes;
}

bool FreetypeFace::workSpent() const {
    return open_ && open_->budget.wasSpent();
}

bool FreetypeFace::read(const ImportOptions& options, FontBuilder& font, Diagnostic& failure) {
    FT_Face face = open_->face.get();
    WorkBudget& budget = open_->budget;
    WorkingOn on(budget);
    Size size = freshSize(face);
    if (!size) {
        failure = aboutFile("FreeType cannot make a size of the font");
        return false;
    }
    if (!selectSize(face, options.pixelSize, failure))
        return false;
    font.setSource(freetypeSource(face));

    // The cell: the size's ascender above the baseline and its descender below, in whole
    // pixels, row 0 at the top of the ascender.
    const FT_Size_Metrics& metrics = face->size->metrics;
    std::int64_t ascent = -floorPixels(-metrics.ascender);
    std::int64_t descent = -floorPixels(metrics.descender);
    if (ascent < -0xffff || ascent > 0xffff || !font.setHeight(ascent, descent)) {
        failure = aboutFile("a height of " + std::to_string(ascent + descent) + " rows (ascender " +
                            std::to_string(ascent) + ", descender " + std::to_string(-descent) +
                            " pixels): " + heightLimitText());
        return false;
    }

    bool unicode = false;
    if (!selectCharmap(face, unicode))
        return true; // no code has a glyph
    Charset charset = charmapCharset(face, unicode);
    // A character code is the font's own code but where it is a code point of Unicode.
    bool ownCodes = !(unicode && charset.unicode);

    // Each glyph index rendered once, however many codes and code points it has. A glyph
    // that nothing more takes is not rendered, nor its name made.
    // By glyph index, as far as the largest kept: 1 + the glyph's place in font, 0 for none.
    std::vector<std::uint32_t> kept;
    if (font.wanted().all) {
        auto glyphs = static_cast<std::size_t>(std::max<FT_Long>(face->num_glyphs, 0));
        font.reserve(glyphs, glyphs);
        kept.reserve(glyphs);
    }
    bool stopped = false; // by the work's budget
    Glyph scratch;
    auto place = [&](FT_UInt index, FT_ULong charCode, std::optional<unsigned> code,
                     std::optional<char32_t> cp, Diagnostic& why) {
        if (!font.wants(code, cp))
            return true;
        if (index < kept.size() && kept[index] != 0) {
            font.alsoAt(kept[index] - 1, code, cp);
            return true;
        }
        // Rendered into the bits of the glyph before, where the builder left them.
        Glyph& glyph = scratch;
        glyph.code.reset();
        glyph.ink.reset();
        if (ownCodes && charCode <= UINT32_MAX)
            glyph.code = static_cast<std::uint32_t>(charCode);
        auto what = [&] { return code ? codeName(*code) : codePointName(*cp); };
        bool rendered = renderGlyph(face, index, what, glyph.bitmap, why);
        if (budget.spentAfterGlyph()) {
            failure = aboutFile(budgetText(what(), options.pixelSize));
            stopped = true;
            return false;
        }
        if (!rendered)
            return false;
        if (index >= kept.size())
            kept.resize(std::max<std::size_t>(std::size_t{index} + 1,
                                              std::min(kept.capacity(), kept.size() * 2)));
        kept[index] = static_cast<std::uint32_t>(1 + *font.add(std::move(glyph), code, cp));
        return true;
    };
    // Code c takes the glyph of character c, and fails the import when it cannot be rendered.
    for (unsigned code = 0; code < tableCodes; ++code) {
        FT_UInt index = FT_Get_Char_Index(face, code);
        if (index != 0 && !place(index, code, code, std::nullopt, failure))
            return false;
    }
    // Every character of the charmap with a code point, the first of each counting, in the
    // order of their codes; one that cannot be rendered is passed over, as only a map would
    // place it, but the work's budget holds for them too.
    FT_UInt index = 0;
    FT_ULong c = FT_Get_First_Char(face, &index);
    const KeptCodePoints& wanted = font.wanted();
    if (!ownCodes && !wanted.all) {
        // The codes are the code points, and only a few are wanted: those are looked up, in
        // the same order, once the first, the lowest, shows that the font gives any.
        if (index == 0 || c >= codePointLimit)
            return true;
        font.wants(std::nullopt, static_cast<char32_t>(c));
        auto take = [&](char32_t cp) {
            Diagnostic ignored;
            FT_UInt at = FT_Get_Char_Index(face, cp);
            return at == 0 || place(at, cp, std::nullopt, cp, ignored) || !stopped;
        };
        for (char32_t cp = 0; cp < tableCodes; ++cp)
            if (!take(cp))
                return false;
        for (std::size_t i = 0; i < wanted.only.size(); ++i)
            if (wanted.only[i] >= tableCodes && (i == 0 || wanted.only[i] != wanted.only[i - 1]) &&
                !take(wanted.only[i]))
                return false;
        return true;
    }
    for (; index != 0; c = FT_Get_Next_Char(face, c, &index)) {
        std::optional<char32_t> cp =
            codePointOf(charset, c <= INT64_MAX ? static_cast<std::int64_t>(c) : -1);
        Diagnostic ignored;
        if (cp && !place(index, c, std::nullopt, cp, ignored) && stopped)
            return false;
    }
    return true;
}

} // namespace fonttab

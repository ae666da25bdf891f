#include "edit_server.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "description_writer.h"
#include "edit_assets.h"
#include "font_table.h"
#include "output_file.h"
#include "text_helpers.h"

namespace fonttab {

namespace {

using nlohmann::json;

// The streams here are read, or written in memory and flushed before they are read, so a
// failure to close one loses nothing.
using File = std::unique_ptr<std::FILE, FileCloser>;

// A memory stream that collects what is written to it, for the converter's output.
struct Collector {
    char* data = nullptr;
    std::size_t size = 0;
    File file{open_memstream(&data, &size)};

    Collector() = default;
    Collector(const Collector&) = delete;
    Collector& operator=(const Collector&) = delete;
    ~Collector() {
        file.reset();
        std::free(data);
    }
    // Everything written so far into text; false if the stream failed.
    bool take(std::string& text) {
        if (std::fflush(file.get()) != 0)
            return false;
        text.assign(data, size);
        return true;
    }
};

// What a rendering reads and where it writes: a context of its own, so that renderings
// run at once and a failed one leaves the next untouched.
struct RenderContext {
    Output output;
    Input input;

    RenderContext(std::string_view text, std::FILE* table, std::FILE* diagnostics)
        : output(table, diagnostics), input(text, output) {}
};

} // namespace

bool renderDescription(std::string_view text, const char* path, Rendering& out, std::FILE* table,
                       std::FILE* diagnostics) {
    auto context = std::make_unique<RenderContext>(text, table, diagnostics);
    TableWriter writer{context->output, path};
    out.glyphs = DescriptionGlyphs{};
    // One reading fills both, as the two would be filled by two readings of the same bytes.
    ConsumerPair<TableWriter, DescriptionGlyphs> both{writer, out.glyphs};
    out.accepted = readDescription(context->input, path, both);
    return context->output.flush();
}

bool renderDescription(std::string_view text, const char* path, Rendering& out) {
    Collector table, diagnostics;
    if (!table.file || !diagnostics.file)
        return false;
    bool written = renderDescription(text, path, out, table.file.get(), diagnostics.file.get());
    // take sets errno when it fails; a failed write left it set already.
    return written && table.take(out.table) && diagnostics.take(out.diagnostics);
}

BitmapFont toBitmapFont(const DescriptionGlyphs& glyphs) {
    BitmapFont font;
    font.ascent = glyphs.pixelHeight;
    for (unsigned code = 0; code < tableCodes; ++code) {
        if (!glyphs.present[code])
            continue;
        font.table[code] = font.glyphs.size();
        GlyphBitmap& g = font.glyphs.emplace_back().bitmap;
        g.width = cellWidth;
        g.height = glyphs.pixelHeight;
        g.bits.resize(glyphs.pixelHeight);
        // A row's leftmost pixel is bit 0 here and the high bit of a bitmap's byte.
        for (std::size_t row = 0; row < glyphs.pixelHeight; ++row)
            for (unsigned column = 0; column < cellWidth; ++column)
                if (glyphs.rows[code][row] >> column & 1)
                    g.bits[row] |= static_cast<std::uint8_t>(0x80 >> column);
    }
    return font;
}

json glyphsToJson(const DescriptionGlyphs& glyphs) {
    json list = json::array();
    for (unsigned code = 0; code < tableCodes; ++code) {
        if (!glyphs.present[code])
            continue;
        json rows = json::array();
        for (std::size_t row = 0; row < glyphs.pixelHeight; ++row)
            rows.push_back(glyphs.rows[code][row]);
        list.push_back({{"code", code}, {"rows", std::move(rows)}});
    }
    return {{"height", glyphs.pixelHeight}, {"glyphs", std::move(list)}};
}

namespace {

// The value of object's member key when it is an integer from 0 to most.
bool smallNumber(const json& object, const char* key, unsigned most, unsigned& value) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_number_unsigned() || it->get<std::uint64_t>() > most)
        return false;
    value = it->get<unsigned>();
    return true;
}

} // namespace

bool glyphsFromJson(const json& font, DescriptionGlyphs& glyphs, std::string& reason) {
    glyphs = DescriptionGlyphs{};
    unsigned height = 0;
    if (!font.is_object() || !smallNumber(font, "height", 255, height)) {
        reason = "the font needs a height from 0 to 255";
        return false;
    }
    glyphs.pixelHeight = static_cast<std::uint8_t>(height);
    auto list = font.find("glyphs");
    if (list == font.end() || !list->is_array()) {
        reason = "the font needs a list of glyphs";
        return false;
    }
    for (const json& glyph : *list) {
        unsigned code = 0;
        if (!glyph.is_object() || !smallNumber(glyph, "code", tableCodes - 1, code)) {
            reason = "a glyph needs a code from 0 to 127";
            return false;
        }
        if (glyphs.present[code]) {
            reason = "two glyphs have the code " + codeHex(code);
            return false;
        }
        // The writer would leave such a glyph out: refused, not lost.
        if (!describable(code)) {
            reason = "a description cannot hold a glyph for " + codeHex(code);
            return false;
        }
        glyphs.present[code] = true;
        auto rows = glyph.find("rows");
        if (rows == glyph.end() || !rows->is_array() || rows->size() > 255) {
            reason = "glyph " + codeHex(code) + " needs a list of at most 255 rows";
            return false;
        }
        for (std::size_t row = 0; row < rows->size(); ++row) {
            const json& value = (*rows)[row];
            if (!value.is_number_unsigned() || value.get<std::uint64_t>() > 0x7f) {
                reason = "a row of glyph " + codeHex(code) + " is not from 0 to 127";
                return false;
            }
            glyphs.rows[code][row] = value.get<std::uint8_t>();
        }
    }
    return true;
}

bool readWholeFile(const std::string& path, bool& exists, std::string& bytes, std::string& reason) {
    bytes.clear();
    // Without O_NONBLOCK, opening a FIFO waits for a writer, for ever.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    exists = fd >= 0 || errno != ENOENT;
    if (fd < 0) {
        reason = std::strerror(errno);
        return !exists;
    }
    File f(fdopen(fd, "rb"));
    if (!f) {
        reason = std::strerror(errno);
        close(fd);
        return false;
    }
    struct stat st;
    if (fstat(fd, &st) != 0)
        reason = std::strerror(errno);
    else if (S_ISDIR(st.st_mode))
        reason = std::strerror(EISDIR);
    else if (!S_ISREG(st.st_mode))
        reason = "not a regular file";
    else if (readWhole(f.get(), bytes, maxFileBytes))
        return true;
    else
        reason = std::strerror(errno);
    return false;
}

bool loadSession(EditSession& session, std::string& reason) {
    bool exists = false;
    std::string bytes;
    if (!readWholeFile(session.path, exists, bytes, reason))
        return false;
    // The page's version is new when the file is, not at every load.
    if (session.revision == 0 || exists != session.exists || bytes != session.bytes) {
        session.exists = exists;
        session.bytes = std::move(bytes);
        ++session.revision;
    }
    return true;
}

std::string makeToken() {
    unsigned char random[16];
    std::size_t got = 0;
    while (got < sizeof random) {
        ssize_t n = getrandom(random + got, sizeof random - got, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == ENOSYS) { // kernels before 3.17
            int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                return {};
            n = read(fd, random + got, sizeof random - got);
            int error = errno;
            close(fd);
            errno = error;
        }
        if (n <= 0)
            return {};
        got += static_cast<std::size_t>(n);
    }
    std::string token;
    for (unsigned char byte : random)
        token += codeHex(byte).substr(2);
    return token;
}

namespace {

void sendJson(EditReply& reply, int status, const json& body) {
    reply.status = status;
    reply.type = "application/json; charset=utf-8";
    // A diagnostic quotes the bytes of a line, which need not be UTF-8.
    reply.body = body.dump(-1, ' ', false, json::error_handler_t::replace);
}

void sendError(EditReply& reply, int status, const std::string& message) {
    sendJson(reply, status, {{"error", message}});
}

// The rendering of glyphs as the page shows it: what fonttab makes of the description
// that the writer writes of them, and that description; false when rendering fails.
bool renderGlyphs(const EditSession& session, const DescriptionGlyphs& glyphs, Rendering& rendering,
                  std::string& description) {
    description = writeDescription(toBitmapFont(glyphs));
    return renderDescription(description, session.path.c_str(), rendering);
}

// The table and the diagnostics of a rendering, which the page shows beside its drawing.
json renderingJson(const Rendering& r) {
    return {{"table", r.table}, {"diagnostics", r.diagnostics}, {"accepted", r.accepted}};
}

// The font of a request's body {"font": ...}; false after answering a malformed one.
bool requestFont(std::string_view text, EditReply& reply, json& body, DescriptionGlyphs& glyphs) {
    body = json::parse(text, nullptr, false);
    std::string reason = "the body is no JSON object";
    if (!body.is_discarded() && body.is_object() && body.contains("font") &&
        glyphsFromJson(body["font"], glyphs, reason))
        return true;
    sendError(reply, 400, reason);
    return false;
}

void getFont(EditSession& session, EditReply& reply) {
    std::lock_guard lock(session.mutex);
    std::string reason;
    if (!loadSession(session, reason))
        return sendError(reply, 500, session.path + ": " + reason);
    Rendering rendering;
    bool rendered;
    if (session.exists) {
        rendered = renderDescription(session.bytes, session.path.c_str(), rendering);
    } else {
        // A new font: the sample font's height, and no glyphs yet.
        DescriptionGlyphs empty;
        empty.pixelHeight = 8;
        std::string description;
        rendered = renderGlyphs(session, empty, rendering, description);
    }
    if (!rendered)
        return sendError(reply, 500, std::strerror(errno));
    json describable = json::array();
    for (unsigned code = 0; code < tableCodes; ++code)
        if (fonttab::describable(code))
            describable.push_back(code);
    json body = renderingJson(rendering);
    body["font"] = glyphsToJson(rendering.glyphs);
    body["path"] = session.path;
    body["exists"] = session.exists;
    body["revision"] = session.revision;
    body["describable"] = std::move(describable);
    sendJson(reply, 200, body);
}

// Renders the font that the request's body holds, as render and save both begin; false
// when the answer, an error, has been given.
bool renderRequest(const EditSession& session, std::string_view text, EditReply& reply, json& body,
                   Rendering& rendering, std::string& description) {
    auto glyphs = std::make_unique<DescriptionGlyphs>();
    if (!requestFont(text, reply, body, *glyphs))
        return false;
    if (renderGlyphs(session, *glyphs, rendering, description))
        return true;
    sendError(reply, 500, std::strerror(errno));
    return false;
}

void postRender(EditSession& session, std::string_view text, EditReply& reply) {
    json body;
    auto rendering = std::make_unique<Rendering>();
    std::string description;
    if (renderRequest(session, text, reply, body, *rendering, description))
        sendJson(reply, 200, renderingJson(*rendering));
}

// Writes text to the session's file as an output file, whole or not at all.
bool writeFile(const EditSession& session, const std::string& text, std::string& reason) {
    OutputFile out;
    if (openOutputFile(out, session.path.c_str()) && writeOutputFile(out, text) &&
        commitOutputFile(out))
        return true;
    reason = session.path + ": " + out.reason;
    return false;
}

void postSave(EditSession& session, std::string_view text, EditReply& reply) {
    json body;
    auto rendering = std::make_unique<Rendering>();
    std::string description;
    if (!renderRequest(session, text, reply, body, *rendering, description))
        return;
    if (!rendering->accepted) {
        json answer = renderingJson(*rendering);
        answer["error"] = "fonttab does not accept this font, so it was not saved";
        return sendJson(reply, 422, answer);
    }

    std::lock_guard lock(session.mutex);
    bool exists = false;
    std::string bytes, reason;
    if (!readWholeFile(session.path, exists, bytes, reason))
        return sendError(reply, 500, session.path + ": " + reason);
    auto revision = body.find("revision");
    bool sameRevision = revision != body.end() && revision->is_number_unsigned() &&
                        revision->get<std::uint64_t>() == session.revision;
    auto overwrite = body.find("overwrite");
    bool force = overwrite != body.end() && overwrite->is_boolean() && overwrite->get<bool>();
    if (!force && (!sameRevision || exists != session.exists || bytes != session.bytes))
        return sendError(reply, 409,
                         session.path + " has changed since this page loaded or saved it");
    if (!writeFile(session, description, reason))
        return sendError(reply, 500, reason);
    session.exists = true;
    session.bytes = description;
    ++session.revision;
    json answer = renderingJson(*rendering);
    answer["revision"] = session.revision;
    sendJson(reply, 200, answer);
}

const char* contentType(std::string_view name) {
    if (name.size() >= 5 && name.substr(name.size() - 5) == ".html")
        return "text/html; charset=utf-8";
    if (name.size() >= 4 && name.substr(name.size() - 4) == ".css")
        return "text/css; charset=utf-8";
    return "text/javascript; charset=utf-8";
}

// The page's file name as its address: the page itself at "/".
bool assetRoute(const PageAsset& asset, std::string_view path) {
    std::string_view name = asset.name;
    if (name == "page.html")
        return path == "/";
    return path.size() == name.size() + 1 && path[0] == '/' && path.substr(1) == name;
}

// The page with the token in its element <meta name="fonttab-token">, where its script
// takes it for the header of every request: no page of another origin can read it.
std::string pageWithToken(std::string page, const std::string& token) {
    const std::string_view mark = "name=\"fonttab-token\" content=\"";
    std::size_t at = page.find(mark);
    if (at != std::string::npos)
        page.insert(at + mark.size(), token);
    return page;
}

} // namespace

void answerRequest(EditSession& session, const EditRequest& request, EditReply& reply) {
    if (request.method == "GET" && request.path == "/api/font")
        return getFont(session, reply);
    if (request.method == "POST" && request.path == "/api/render")
        return postRender(session, request.body, reply);
    if (request.method == "POST" && request.path == "/api/save")
        return postSave(session, request.body, reply);
    for (std::size_t i = 0; request.method == "GET" && i < pageAssetCount; ++i) {
        const PageAsset& asset = pageAssets[i];
        if (!assetRoute(asset, request.path))
            continue;
        reply.type = contentType(asset.name);
        reply.body.assign(reinterpret_cast<const char*>(asset.bytes), asset.size);
        if (std::string_view(asset.name) == "page.html")
            reply.body = pageWithToken(std::move(reply.body), session.token);
        return;
    }
    reply.status = 404;
    reply.body = "fonttab-edit: no such page\n";
}

} // namespace fonttab

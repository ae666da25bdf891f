#include "edit_server.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/random.h>
#include <unistd.h>

#include <httplib.h>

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
    out.glyphs = EditGlyphs{};
    // One reading fills both, as the two would be filled by two readings of the same bytes.
    ConsumerPair<TableWriter, EditGlyphs> both{writer, out.glyphs};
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

BitmapFont toBitmapFont(const EditGlyphs& glyphs) {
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

json glyphsToJson(const EditGlyphs& glyphs) {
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

bool glyphsFromJson(const json& font, EditGlyphs& glyphs, std::string& reason) {
    glyphs = EditGlyphs{};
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

bool readWholeFile(const std::string& path, bool& exists, std::string& bytes) {
    bytes.clear();
    File f(std::fopen(path.c_str(), "rb"));
    exists = f != nullptr || errno != ENOENT;
    if (!f)
        return !exists;
    return readWhole(f.get(), bytes, maxFileBytes);
}

bool loadSession(EditSession& session) {
    bool exists = false;
    std::string bytes;
    if (!readWholeFile(session.path, exists, bytes))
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

// Whether a equals b, in a time that does not depend on where they differ.
bool sameSecret(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    unsigned char differ = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        differ |= static_cast<unsigned char>(a[i] ^ b[i]);
    return differ == 0;
}

// The value of the cookie name in a Cookie header's "name=value; name=value" list.
std::string_view cookieValue(std::string_view header, std::string_view name) {
    while (!header.empty()) {
        std::size_t end = header.find(';');
        std::string_view pair = header.substr(0, end);
        while (!pair.empty() && pair.front() == ' ')
            pair.remove_prefix(1);
        if (pair.size() > name.size() && pair.substr(0, name.size()) == name &&
            pair[name.size()] == '=')
            return pair.substr(name.size() + 1);
        header = end == std::string_view::npos ? std::string_view() : header.substr(end + 1);
    }
    return {};
}

// The library compresses a body of some types for a client that accepts it, with brotli's
// slowest setting: tens of milliseconds for the table of a large font, for nothing on the
// loopback interface. It takes neither a type with parameters nor a body from a provider.
const char jsonType[] = "application/json; charset=utf-8";

void sendJson(httplib::Response& res, int status, const json& body) {
    res.status = status;
    // A diagnostic quotes the bytes of a line, which need not be UTF-8.
    res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace), jsonType);
}

void sendError(httplib::Response& res, int status, const std::string& message) {
    sendJson(res, status, {{"error", message}});
}

// The rendering of glyphs as the page shows it: what fonttab makes of the description
// that the writer writes of them, and that description; false when rendering fails.
bool renderGlyphs(const EditSession& session, const EditGlyphs& glyphs, Rendering& rendering,
                  std::string& description) {
    description = writeDescription(toBitmapFont(glyphs));
    return renderDescription(description, session.path.c_str(), rendering);
}

// The table and the diagnostics of a rendering, which the page shows beside its drawing.
json renderingJson(const Rendering& r) {
    return {{"table", r.table}, {"diagnostics", r.diagnostics}, {"accepted", r.accepted}};
}

// The font of a request's body {"font": ...}; false after answering a malformed one.
bool requestFont(const httplib::Request& req, httplib::Response& res, json& body,
                 EditGlyphs& glyphs) {
    body = json::parse(req.body, nullptr, false);
    std::string reason = "the body is no JSON object";
    if (!body.is_discarded() && body.is_object() && body.contains("font") &&
        glyphsFromJson(body["font"], glyphs, reason))
        return true;
    sendError(res, 400, reason);
    return false;
}

void getFont(EditSession& session, httplib::Response& res) {
    std::lock_guard lock(session.mutex);
    if (!loadSession(session))
        return sendError(res, 500, session.path + ": " + std::strerror(errno));
    Rendering rendering;
    bool rendered;
    if (session.exists) {
        rendered = renderDescription(session.bytes, session.path.c_str(), rendering);
    } else {
        // A new font: the sample font's height, and no glyphs yet.
        EditGlyphs empty;
        empty.pixelHeight = 8;
        std::string description;
        rendered = renderGlyphs(session, empty, rendering, description);
    }
    if (!rendered)
        return sendError(res, 500, std::strerror(errno));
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
    sendJson(res, 200, body);
}

// Renders the font that the request's body holds, as render and save both begin; false
// when the answer, an error, has been given.
bool renderRequest(const EditSession& session, const httplib::Request& req, httplib::Response& res,
                   json& body, Rendering& rendering, std::string& description) {
    auto glyphs = std::make_unique<EditGlyphs>();
    if (!requestFont(req, res, body, *glyphs))
        return false;
    if (renderGlyphs(session, *glyphs, rendering, description))
        return true;
    sendError(res, 500, std::strerror(errno));
    return false;
}

void postRender(EditSession& session, const httplib::Request& req, httplib::Response& res) {
    json body;
    auto rendering = std::make_unique<Rendering>();
    std::string description;
    if (renderRequest(session, req, res, body, *rendering, description))
        sendJson(res, 200, renderingJson(*rendering));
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

void postSave(EditSession& session, const httplib::Request& req, httplib::Response& res) {
    json body;
    auto rendering = std::make_unique<Rendering>();
    std::string description;
    if (!renderRequest(session, req, res, body, *rendering, description))
        return;
    if (!rendering->accepted) {
        json answer = renderingJson(*rendering);
        answer["error"] = "fonttab does not accept this font, so it was not saved";
        return sendJson(res, 422, answer);
    }

    std::lock_guard lock(session.mutex);
    bool exists = false;
    std::string bytes;
    if (!readWholeFile(session.path, exists, bytes))
        return sendError(res, 500, session.path + ": " + std::strerror(errno));
    auto revision = body.find("revision");
    bool sameRevision = revision != body.end() && revision->is_number_unsigned() &&
                        revision->get<std::uint64_t>() == session.revision;
    auto overwrite = body.find("overwrite");
    bool force = overwrite != body.end() && overwrite->is_boolean() && overwrite->get<bool>();
    if (!force && (!sameRevision || exists != session.exists || bytes != session.bytes))
        return sendError(res, 409,
                         session.path + " has changed since this page loaded or saved it");
    std::string reason;
    if (!writeFile(session, description, reason))
        return sendError(res, 500, reason);
    session.exists = true;
    session.bytes = description;
    ++session.revision;
    json answer = renderingJson(*rendering);
    answer["revision"] = session.revision;
    sendJson(res, 200, answer);
}

const char* contentType(std::string_view name) {
    if (name.size() >= 5 && name.substr(name.size() - 5) == ".html")
        return "text/html; charset=utf-8";
    if (name.size() >= 4 && name.substr(name.size() - 4) == ".css")
        return "text/css; charset=utf-8";
    return "text/javascript; charset=utf-8";
}

// Answers a request that names the wrong host or lacks the token; false when it may go on.
bool refuse(const EditSession& session, const httplib::Request& req, httplib::Response& res) {
    // Against DNS rebinding: a page of another site whose name now points here still sends
    // that name.
    std::string port = ":" + std::to_string(session.port);
    std::string host = req.get_header_value("Host");
    if (host != "127.0.0.1" + port && host != "localhost" + port) {
        res.status = 403;
        res.set_content("fonttab-edit: wrong Host header\n", "text/plain");
        return true;
    }
    std::string cookie = "fonttab-edit-" + std::to_string(session.port);
    if (sameSecret(req.get_param_value("token"), session.token)) {
        // One cookie per port: editors on two ports of the same host keep theirs apart.
        res.set_header("Set-Cookie",
                       cookie + "=" + session.token + "; Path=/; HttpOnly; SameSite=Strict");
        return false;
    }
    if (sameSecret(cookieValue(req.get_header_value("Cookie"), cookie), session.token))
        return false;
    res.status = 403;
    res.set_content("fonttab-edit: open the address with the token that fonttab-edit printed\n",
                    "text/plain");
    return true;
}

} // namespace

int bindLoopback(httplib::Server& server, int port) {
    // The library's default adds SO_REUSEPORT, with which a second program, this one or
    // another of the same user, could bind the same port and take a share of the requests.
    server.set_socket_options([](socket_t sock) {
        int on = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    });
    // The library writes a response's header and body apart: without this, the body waits
    // for the client's delayed acknowledgement of the header, up to 40 ms.
    server.set_tcp_nodelay(true);
    if (port == 0)
        return server.bind_to_any_port("127.0.0.1");
    return server.bind_to_port("127.0.0.1", port) ? port : -1;
}

void addEditRoutes(httplib::Server& server, EditSession& session) {
    server.set_payload_max_length(maxRequestBody);
    // An idle kept-alive connection delays the stop by up to this long.
    server.set_keep_alive_timeout(1);
    server.set_default_headers({
        {"Content-Security-Policy",
         "default-src 'none'; script-src 'self'; style-src 'self'; connect-src 'self'; "
         "img-src 'self' data:; base-uri 'none'; form-action 'none'; frame-ancestors 'none'"},
        {"X-Content-Type-Options", "nosniff"},
        {"Cache-Control", "no-store"},
        {"Referrer-Policy", "no-referrer"},
    });
    // Before routing and before a body is read: nothing reaches a route unchecked.
    server.set_pre_routing_handler([&session](const httplib::Request& req, httplib::Response& res) {
        if (!refuse(session, req, res))
            return httplib::Server::HandlerResponse::Unhandled;
        res.set_header("Connection", "close");
        return httplib::Server::HandlerResponse::Handled;
    });
    // Fixed routes only: there is no path from a request to any other file.
    for (std::size_t i = 0; i < pageAssetCount; ++i) {
        const PageAsset& asset = pageAssets[i];
        std::string name = asset.name;
        std::string route = name == "page.html" ? "/" : "/" + name;
        // Patterns are regular expressions: the dot of a name must match only a dot.
        std::string pattern;
        for (char c : route)
            pattern += c == '.' ? std::string("\\.") : std::string(1, c);
        server.Get(pattern, [&asset](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(
                asset.size, contentType(asset.name),
                [&asset](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                    return sink.write(reinterpret_cast<const char*>(asset.bytes) + offset, length);
                });
        });
    }
    server.Get("/api/font", [&session](const httplib::Request&, httplib::Response& res) {
        getFont(session, res);
    });
    server.Post("/api/render", [&session](const httplib::Request& req, httplib::Response& res) {
        postRender(session, req, res);
    });
    server.Post("/api/save", [&session](const httplib::Request& req, httplib::Response& res) {
        postSave(session, req, res);
    });
}

} // namespace fonttab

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

bool readWholeFile(const std::string& path, FileContent& content, Failure& failure) {
    content = FileContent{};
    // Without O_NONBLOCK, opening a FIFO waits for a writer, for ever.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    content.exists = fd >= 0 || errno != ENOENT;
    if (fd < 0) {
        failure = systemFailure(errno);
        return !content.exists;
    }
    File f(fdopen(fd, "rb"));
    if (!f) {
        failure = systemFailure(errno);
        close(fd);
        return false;
    }
    struct stat st;
    if (fstat(fd, &st) != 0)
        failure = systemFailure(errno);
    else if (S_ISDIR(st.st_mode))
        failure = systemFailure(EISDIR);
    else if (!S_ISREG(st.st_mode))
        failure = failureText("not a regular file");
    else if (content.identity = {st.st_dev, st.st_ino};
             readWhole(f.get(), content.bytes, maxFileBytes))
        return true;
    else
        failure = systemFailure(errno);
    return false;
}

bool canSave(const EditSession& session, Failure& failure) {
    OutputPlan plan;
    if (!planOutputFile(session.path.c_str(), plan, failure))
        return false;
    // A FIFO or a device would be written through, and opening a FIFO waits for a reader.
    if (plan.way == OutputWay::through) {
        failure = failureText("not a regular file");
        return false;
    }
    return true;
}

bool loadSession(EditSession& session, Failure& failure) {
    FileContent file;
    if (!readWholeFile(session.path, file, failure))
        return false;
    session.identity = file.identity;
    // The page's version is new when the file is, not at every load.
    if (session.revision == 0 || file.exists != session.exists || file.bytes != session.bytes) {
        session.exists = file.exists;
        session.bytes = std::move(file.bytes);
        session.loaded = parseDocument(session.bytes);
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

// The table and the diagnostics of a rendering, which the page shows beside its drawing,
// and the rows read with a character that is no pixel, which it marks: [code, row, column].
json renderingJson(const Rendering& r) {
    json strays = json::array();
    for (const StrayPixel& s : r.glyphs.strays)
        strays.push_back({s.code, s.row, s.column});
    return {{"table", r.table},
            {"diagnostics", r.diagnostics},
            {"accepted", r.accepted},
            {"strays", std::move(strays)}};
}

// The font of a request's body {"font": ...}; false after answering a malformed one.
bool requestFont(std::string_view text, EditReply& reply, json& body, Document& doc) {
    body = json::parse(text, nullptr, false);
    std::string reason = "the body is no JSON object";
    if (!body.is_discarded() && body.is_object() && body.contains("font") &&
        documentFromJson(body["font"], doc, reason))
        return true;
    sendError(reply, 400, reason);
    return false;
}

// The answer to a failure about the session's file.
void sendFailure(EditReply& reply, int status, const EditSession& session, const Failure& failure) {
    sendError(reply, status, session.path + ": " + reasonOf(failure));
}

void getFont(EditSession& session, EditReply& reply) {
    Failure failure;
    if (!loadSession(session, failure))
        return sendFailure(reply, 500, session, failure);
    // A new font has the default height, and no glyphs yet.
    std::string description = session.exists ? session.bytes : std::to_string(defaultHeight) + "\n";
    auto rendering = std::make_unique<Rendering>();
    if (!renderDescription(description, session.path.c_str(), *rendering))
        return sendError(reply, 500, std::strerror(errno));
    // The page names codes, and knows which a description holds, as the program does.
    json describable = json::array(), names = json::array();
    for (unsigned code = 0; code < tableCodes; ++code) {
        if (fonttab::describable(code))
            describable.push_back(code);
        names.push_back(codeName(code));
    }
    json body = renderingJson(*rendering);
    body["font"] = documentToJson(session.loaded);
    body["path"] = session.path;
    body["exists"] = session.exists;
    body["revision"] = session.revision;
    body["describable"] = std::move(describable);
    body["codeNames"] = std::move(names);
    body["maxHeight"] = maxFontHeight;
    sendJson(reply, 200, body);
}

// The description of the request's font, keeping the lines of the file as loaded, and what
// fonttab makes of it; false when the answer, an error, has been given.
bool renderRequest(EditSession& session, std::string_view text, EditReply& reply, json& body,
                   Document& doc, Rendering& rendering, std::string& description) {
    if (!requestFont(text, reply, body, doc))
        return false;
    description = composeDocument(doc, session.loaded, true, nullptr);
    if (renderDescription(description, session.path.c_str(), rendering))
        return true;
    sendError(reply, 500, std::strerror(errno));
    return false;
}

void postRender(EditSession& session, std::string_view text, EditReply& reply) {
    json body;
    Document doc;
    auto rendering = std::make_unique<Rendering>();
    std::string description;
    if (renderRequest(session, text, reply, body, doc, *rendering, description))
        sendJson(reply, 200, renderingJson(*rendering));
}

// Reads the request's font again as the file it would make, which places lines that
// became glyph blocks, after a change of the height say, in their blocks.
void postRead(EditSession& session, std::string_view text, EditReply& reply) {
    json body;
    Document doc;
    if (!requestFont(text, reply, body, doc))
        return;
    sendJson(reply, 200,
             {{"font", documentToJson(
                           parseDocument(composeDocument(doc, session.loaded, true, nullptr)))}});
}

// Whether the request confirms that exactly what dropped names may go.
bool confirmsDrop(const json& body, const std::vector<Dropped>& dropped) {
    auto drop = body.find("drop");
    if (dropped.empty() || drop == body.end() || !drop->is_array() ||
        drop->size() != dropped.size())
        return false;
    for (std::size_t i = 0; i < dropped.size(); ++i)
        if (!(*drop)[i].is_string() || (*drop)[i].get_ref<const std::string&>() != dropped[i].what)
            return false;
    return true;
}

// A save writes the whole font when fonttab accepts it. Otherwise it writes what fonttab
// can read of it only when the request names everything that this leaves out.
void postSave(EditSession& session, std::string_view text, EditReply& reply) {
    json body;
    Document doc;
    auto rendering = std::make_unique<Rendering>();
    std::string description;
    if (!renderRequest(session, text, reply, body, doc, *rendering, description))
        return;
    if (!rendering->accepted) {
        std::vector<Dropped> dropped;
        std::string kept = composeDocument(doc, session.loaded, false, &dropped);
        auto keptRendering = std::make_unique<Rendering>();
        if (!renderDescription(kept, session.path.c_str(), *keptRendering))
            return sendError(reply, 500, std::strerror(errno));
        if (!keptRendering->accepted || !confirmsDrop(body, dropped)) {
            json answer = renderingJson(*rendering);
            answer["error"] = "fonttab does not accept this font, so it was not saved";
            if (keptRendering->accepted) {
                json names = json::array();
                for (const Dropped& d : dropped)
                    names.push_back(d.what);
                answer["drops"] = std::move(names);
            }
            return sendJson(reply, 422, answer);
        }
        description = std::move(kept);
        rendering = std::move(keptRendering);
    }

    auto revision = body.find("revision");
    bool sameRevision = revision != body.end() && revision->is_number_unsigned() &&
                        revision->get<std::uint64_t>() == session.revision;
    auto overwrite = body.find("overwrite");
    bool force = overwrite != body.end() && overwrite->is_boolean() && overwrite->get<bool>();
    const std::string changed = session.path + " has changed since this page loaded or saved it";
    if (!force && !sameRevision)
        return sendError(reply, 409, changed);
    // Whole or not at all; unless forced, only over the file as this session last saw it,
    // compared right before it is replaced.
    Failure failure;
    if (!canSave(session, failure))
        return sendFailure(reply, 500, session, failure);
    ExpectedTarget expected{session.exists, session.identity, session.bytes};
    OutputFile out;
    if (!saveOutputFile(out, session.path.c_str(), textWriter(description),
                        force ? nullptr : &expected))
        return out.changed ? sendError(reply, 409, changed)
                           : sendFailure(reply, 500, session, out.failure);
    session.identity = out.written;
    session.exists = true;
    session.bytes = description;
    session.loaded = parseDocument(session.bytes);
    ++session.revision;
    json answer = renderingJson(*rendering);
    answer["revision"] = session.revision;
    answer["font"] = documentToJson(session.loaded);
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

} // namespace

void answerRequest(EditSession& session, const EditRequest& given, EditReply& reply) {
    // HEAD is answered as GET is; the library sends the head of the answer alone.
    EditRequest request = given;
    if (request.method == "HEAD")
        request.method = "GET";
    if (request.method == "GET" && request.path == "/api/font")
        return getFont(session, reply);
    if (request.method == "POST" && request.path == "/api/read")
        return postRead(session, request.body, reply);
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
        return;
    }
    reply.status = 404;
    reply.body = "fonttab-edit: no such page\n";
}

} // namespace fonttab

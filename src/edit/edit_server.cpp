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
#include "memory_stream.h"
#include "output_file.h"
#include "text_helpers.h"

namespace fonttab {

namespace {

using nlohmann::json;

// The file read is only read, so a failure to close it loses nothing.
using File = std::unique_ptr<std::FILE, FileCloser>;

} // namespace

bool renderDescription(std::string_view text, const char* path, Rendering& out, std::FILE* table,
                       std::FILE* diagnostics) {
    auto context = std::make_unique<ReadingContext>(text, table, diagnostics);
    TableWriter writer{context->output, path};
    out.glyphs = DescriptionGlyphs{};
    // One reading fills both, as the two would be filled by two readings of the same bytes.
    ConsumerPair<TableWriter, DescriptionGlyphs> both{writer, out.glyphs};
    out.accepted = readDescription(context->input, path, both);
    return context->output.flush();
}

bool renderDescription(std::string_view text, const char* path, Rendering& out) {
    MemoryStream table, diagnostics;
    if (!table.file() || !diagnostics.file())
        return false;
    bool written = renderDescription(text, path, out, table.file(), diagnostics.file());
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
        // A new file that --from starts is the imported font until it is saved.
        session.loaded = parseDocument(session.exists ? session.bytes : session.imported);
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

// What fonttab says of the font the page draws, which the page shows beside its drawing,
// and the rows read with a character that is no pixel, which it marks: [code, row, column].
json readingJson(const EntryReading& r, std::uint64_t edits) {
    json strays = json::array();
    for (const StrayPixel& s : r.record.strays)
        strays.push_back({s.code, s.row, s.column});
    return {{"diagnostics", r.diagnostics},
            {"accepted", r.accepted},
            {"strays", std::move(strays)},
            {"edits", edits}};
}

// Adds the whole table of record to body: its text, and where its head and each entry end
// in it, by which the page keeps it in pieces. False, with errno set, when writing fails.
bool addWholeTable(json& body, const TableRecord& record, const std::string& path) {
    TableText table;
    if (!writeTable(record, path.c_str(), table))
        return false;
    std::string text = table.head;
    json cuts = json::array({text.size()});
    for (const std::string& entry : table.entries) {
        text += entry;
        cuts.push_back(text.size());
    }
    text += table.close;
    body["table"] = std::move(text);
    body["tableCuts"] = std::move(cuts);
    return true;
}

// The answer of the font the page draws, as fonttab reads it now, with the whole table.
void sendWorking(EditSession& session, EditReply& reply, json body = json::object(),
                 int status = 200) {
    const WorkingFont& w = session.working;
    body.update(readingJson(w.reading(), w.edits()));
    if (!addWholeTable(body, w.reading().record, session.path))
        return sendError(reply, 500, std::strerror(errno));
    sendJson(reply, status, body);
}

// The answer to a failure about the session's file.
void sendFailure(EditReply& reply, int status, const EditSession& session, const Failure& failure) {
    sendError(reply, status, session.path + ": " + reasonOf(failure));
}

// The request's body as a JSON object; false after answering a malformed one.
bool requestBody(std::string_view text, EditReply& reply, json& body) {
    body = json::parse(text, nullptr, false);
    if (!body.is_discarded() && body.is_object())
        return true;
    sendError(reply, 400, "the body is no JSON object");
    return false;
}

// The font of a request's body {"font": ...}, which the page draws from now on; false
// after answering a malformed one, or a failure.
bool takeFont(EditSession& session, const json& body, EditReply& reply) {
    Document doc;
    std::string reason;
    if (!documentFromJson(body["font"], doc, reason)) {
        sendError(reply, 400, reason);
        return false;
    }
    if (!session.working.open(std::move(doc), session.loaded, session.path.c_str())) {
        sendError(reply, 500, std::strerror(errno));
        return false;
    }
    return true;
}

// Whether the request's changes rest on the version of the font that the program has; when
// not, the answer says so, and the page sends its whole font.
bool sameEdits(const EditSession& session, const json& body, EditReply& reply) {
    auto edits = body.find("edits");
    if (edits != body.end() && edits->is_number_unsigned() &&
        edits->get<std::uint64_t>() == session.working.edits())
        return true;
    sendJson(reply, 409,
             {{"error", "the program's font is not the one these changes were made to"},
              {"stale", true},
              {"edits", session.working.edits()}});
    return false;
}

// The request's font, given whole, or the one the program has, given the version that the
// changes rest on; false after answering.
bool requestFont(EditSession& session, std::string_view text, EditReply& reply, json& body) {
    if (!requestBody(text, reply, body))
        return false;
    return body.contains("font") ? takeFont(session, body, reply) : sameEdits(session, body, reply);
}

void getFont(EditSession& session, EditReply& reply) {
    Failure failure;
    if (!loadSession(session, failure))
        return sendFailure(reply, 500, session, failure);
    // The page draws the file as loaded: opened anew unless it is that still, so that a
    // load that changes nothing answers the same.
    WorkingFont& w = session.working;
    if (w.edits() != session.loadedEdits || session.loadedRevision != session.revision) {
        // A new font has the default height, and no glyphs yet.
        Document doc = session.loaded;
        if (!session.exists && doc.empty) {
            doc.empty = false;
            doc.heightLine = std::to_string(doc.height);
        }
        if (!w.open(std::move(doc), session.loaded, session.path.c_str()))
            return sendError(reply, 500, std::strerror(errno));
        session.loadedEdits = w.edits();
        session.loadedRevision = session.revision;
    }
    // The page names codes, and knows which a description holds, as the program does.
    json describable = json::array(), names = json::array();
    for (unsigned code = 0; code < tableCodes; ++code) {
        if (fonttab::describable(code))
            describable.push_back(code);
        names.push_back(codeName(code));
    }
    json body = {{"font", documentToJson(session.working.document())},
                 {"path", session.path},
                 {"exists", session.exists},
                 {"revision", session.revision},
                 {"describable", std::move(describable)},
                 {"codeNames", std::move(names)},
                 {"maxHeight", maxFontHeight}};
    if (!session.exists && !session.imported.empty())
        body["imported"] = {{"from", session.importedFrom}, {"notes", session.importNotes}};
    sendWorking(session, reply, std::move(body));
}

// The whole font from the page, which the program draws from now on: after a load that the
// page's changes do not rest on.
void postRender(EditSession& session, std::string_view text, EditReply& reply) {
    json body;
    if (requestBody(text, reply, body) && takeFont(session, body, reply))
        sendWorking(session, reply);
}

// A change from the page: its glyphs, height or texts. The answer has the entries of the
// table that changed, each as fonttab writes it, the number of entries, and what fonttab
// says of the whole file; or the whole table when its first lines changed too.
void postChange(EditSession& session, std::string_view text, EditReply& reply) {
    json body;
    if (!requestBody(text, reply, body) || !sameEdits(session, body, reply))
        return;
    FontChange change;
    std::string reason;
    if (!changeFromJson(body, change, reason))
        return sendError(reply, 400, reason);
    std::vector<unsigned> codes;
    bool whole = false;
    WorkingFont& w = session.working;
    if (!w.apply(change, session.loaded, session.path.c_str(), codes, whole))
        return sendError(reply, 500, std::strerror(errno));
    if (whole)
        return sendWorking(session, reply);
    TableText table;
    if (!writeEntries(w.reading().record, session.path.c_str(), codes, table))
        return sendError(reply, 500, std::strerror(errno));
    json answer = readingJson(w.reading(), w.edits());
    json entries = json::array();
    for (std::size_t i = 0; i < codes.size(); ++i)
        entries.push_back({codes[i], std::move(table.entries[i])});
    answer["entries"] = std::move(entries);
    answer["last"] = w.reading().record.last;
    sendJson(reply, 200, answer);
}

// Reads the font again as the file it would make, at the height that the request gives,
// which places lines that became glyph blocks, after a change of the height say, in their
// blocks; the program draws that from now on.
void postRead(EditSession& session, std::string_view text, EditReply& reply) {
    json body;
    if (!requestFont(session, text, reply, body))
        return;
    Document doc = session.working.document();
    std::string reason;
    if (body.contains("height") && !heightFromJson(body, doc, reason))
        return sendError(reply, 400, reason);
    Document again = parseDocument(composeDocument(doc, session.loaded, true, nullptr));
    if (!session.working.open(std::move(again), session.loaded, session.path.c_str()))
        return sendError(reply, 500, std::strerror(errno));
    sendWorking(session, reply, {{"font", documentToJson(session.working.document())}});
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
    if (!requestFont(session, text, reply, body))
        return;
    WorkingFont& w = session.working;
    std::string description = w.description();
    bool dropping = !w.reading().accepted;
    if (dropping) {
        std::vector<Dropped> dropped;
        std::string kept = composeDocument(w.document(), session.loaded, false, &dropped);
        auto keptReading = std::make_unique<EntryReading>();
        if (!readEntries(kept, session.path.c_str(), *keptReading))
            return sendError(reply, 500, std::strerror(errno));
        if (!keptReading->accepted || !confirmsDrop(body, dropped)) {
            json answer = {{"error", "fonttab does not accept this font, so it was not saved"}};
            if (keptReading->accepted) {
                json names = json::array();
                for (const Dropped& d : dropped)
                    names.push_back(d.what);
                answer["drops"] = std::move(names);
            }
            return sendWorking(session, reply, std::move(answer), 422);
        }
        description = std::move(kept);
    }

    auto revision = body.find("revision");
    bool sameRevision = revision != body.end() && revision->is_number_unsigned() &&
                        revision->get<std::uint64_t>() == session.revision;
    auto overwrite = body.find("overwrite");
    bool force = overwrite != body.end() && overwrite->is_boolean() && overwrite->get<bool>();
    body = json(); // a font given whole is the program's now: its memory goes before the save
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
    // The lines that a save keeps are the file's now; what it left out goes from the page.
    if (!(dropping ? w.open(session.loaded, session.loaded, session.path.c_str())
                   : w.reopen(session.loaded, session.path.c_str())))
        return sendError(reply, 500, std::strerror(errno));
    sendWorking(session, reply,
                {{"revision", session.revision}, {"font", documentToJson(session.loaded)}});
}

// The panel that takes glyphs from another font: its routes, each answering from the
// request's JSON.
using PanelRoute = int (FontPanel::*)(const json& body, json& answer);
const std::pair<std::string_view, PanelRoute> panelRoutes[] = {
    {"/api/source", &FontPanel::open},
    {"/api/glyphs", &FontPanel::glyphs},
    {"/api/take", &FontPanel::take},
};

void panelAnswer(EditSession& session, PanelRoute route, std::string_view text, EditReply& reply) {
    json body, answer;
    if (!requestBody(text, reply, body))
        return;
    int status = (session.panel.*route)(body, answer);
    sendJson(reply, status, answer);
}

void panelAnswer(EditSession& session, int (FontPanel::*route)(json& answer), EditReply& reply) {
    json answer;
    int status = (session.panel.*route)(answer);
    sendJson(reply, status, answer);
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
    if (request.method == "POST" && request.path == "/api/change")
        return postChange(session, request.body, reply);
    if (request.method == "GET" && request.path == "/api/fonts")
        return panelAnswer(session, &FontPanel::listFonts, reply);
    for (const auto& [path, route] : panelRoutes)
        if (request.method == "POST" && request.path == path)
            return panelAnswer(session, route, request.body, reply);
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

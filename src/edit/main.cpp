// fonttab-edit: a font description drawn in the browser, served on the loopback interface.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <sys/signalfd.h>
#include <sys/stat.h>

#include "command_line.h"
#include "edit_server.h"
#include "font_table.h"
#include "import/font_import.h"
#include "import/import_rows.h"
#include "import/provenance.h"
#include "import/whole_input.h"
#include "loopback_server.h"
#include "text_helpers.h"

#ifndef FONTTAB_VERSION
#define FONTTAB_VERSION "unknown"
#endif

namespace fonttab {

namespace {

const char program[] = "fonttab-edit";

struct Options {
    int port = 0; // the system picks one
    const char* file = nullptr;
    const char* from = nullptr; // the font that a new file starts from
    ImportOptions import;       // how it is imported
    bool mapped = false;
};

// The command line's grammar, whose options set options.
Grammar grammar(Options& options) {
    return {
        program,
        "Serves a page on 127.0.0.1 that draws the font description FILE, which\n"
        "need not exist yet, and saves it there; prints the page's address first.\n"
        "With --from, FILE is new and the page starts from the font FONT, imported\n"
        "as fonttab-import imports it with the same --size, --codes, --map, --clip\nand --crop.\n"
        "Runs until interrupted (SIGINT or SIGTERM).\n"
        "\n",
        20,
        FONTTAB_VERSION,
        "file",
        {
            decimalOption("port", "N",
                          "listen on port N, 1 to 65535 (default: one the system picks)",
                          options.port, 1, 65535, "port", "give an integer from %d to %d"),
            {"from", 0, "FONT",
             "start the new file FILE from FONT (any font that fonttab-import\n"
             "reads, - for standard input), imported as fonttab-import does",
             [&options](const char* value, const char*) {
                 options.from = value;
                 return Parsed::more;
             }},
            needing(sizeRow(options.import), "--from"),
            needing(codesRow(options.import), "--from"),
            needing(mapRow(options.import, options.mapped), "--from"),
            needing(clipRow(options.import), "--from"),
            needing(cropRow(options.import), "--from"),
            helpOption("show this help and exit"),
            versionOption("show the version and exit"),
        }};
}

// Imports the font of --from as the start of the session's new file: 0, or the status to
// exit with after saying why not.
int importStart(Options& options, EditSession& session) {
    const char* font = inputName(options.from);
    std::string bytes;
    Diagnostic failure;
    std::unique_ptr<std::FILE, FileCloser> f(openInput(options.from));
    if (!f) {
        complain(program, "%s: %s", quoteControlBytes(font).c_str(), std::strerror(errno));
        return 1;
    }
    if (!readWholeInput(f.get(), bytes, failure)) {
        std::fputs(failureMessage(program, font, failure).c_str(), stderr);
        return 1;
    }
    options.import.fontName = fileNameOf(font);
    ImportResult result = importFont(std::move(bytes), options.import);
    if (!result.ok) {
        for (const Diagnostic& d : result.diagnostics)
            std::fputs(failureMessage(program, font, d).c_str(), stderr);
        return 1;
    }
    // The page shows the notes as fonttab-import writes them.
    session.imported = std::move(result.description);
    session.importedFrom = font;
    for (const Diagnostic& d : result.diagnostics)
        session.importNotes += failureMessage("fonttab-import", font, d);
    session.loaded = parseDocument(session.imported);
    return 0;
}

// Serves the file until SIGINT or SIGTERM; the status to exit with, after a failure
// reported.
int serve(Options& options) {
    // Blocked from the start and taken from a descriptor that the server's loop waits on:
    // a signal that comes at any point stops the program, once it is serving or before.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    int stop = -1;
    if (sigprocmask(SIG_BLOCK, &stopSignals, nullptr) != 0 ||
        (stop = signalfd(-1, &stopSignals, SFD_CLOEXEC)) < 0) {
        complain(program, "signals: %s", std::strerror(errno));
        return 1;
    }
    std::signal(SIGPIPE, SIG_IGN); // a closed connection is an error of its write

    // With --from, the file is new: a save never replaces anything.
    struct stat st;
    if (options.from && lstat(options.file, &st) == 0) {
        complain(program, "%s exists already: --from makes a new file",
                 quoteControlBytes(options.file).c_str());
        return 2;
    }
    auto session = std::make_unique<EditSession>();
    session->path = options.file;
    // Read first, so that a file that cannot be read says so; then the save's own decision,
    // so that nothing is drawn that no save could write.
    Failure failure;
    if (!loadSession(*session, failure) || !canSave(*session, failure)) {
        std::fputs(failureMessage(program, options.file, failure).c_str(), stderr);
        return 1;
    }
    if (int status = options.from ? importStart(options, *session) : 0)
        return status;
    // A font or an image is no description to mend row by row: which program reads it.
    if (session->exists && importFormat(session->bytes)) {
        auto rendering = std::make_unique<Rendering>();
        if (renderDescription(session->bytes, session->path.c_str(), *rendering) &&
            !rendering->accepted) {
            complain(program, "%s", importAdvice(session->bytes, options.file).c_str());
            return 1;
        }
    }
    session->token = makeToken();
    if (session->token.empty()) {
        complain(program, "no random token: %s", std::strerror(errno));
        return 1;
    }
    LoopbackServer server(*session);
    if (!server.listen(options.port)) {
        complain(program, "cannot listen on 127.0.0.1:%d: %s", options.port, std::strerror(errno));
        return 1;
    }

    std::printf("http://127.0.0.1:%d/?token=%s\n", session->port, session->token.c_str());
    if (std::fflush(stdout) != 0) {
        complain(program, "standard output: %s", std::strerror(errno));
        return 1;
    }
    if (!server.run(stop)) {
        complain(program, "the server on 127.0.0.1:%d failed: %s", session->port,
                 std::strerror(errno));
        return 1;
    }
    return 0;
}

} // namespace

} // namespace fonttab

// An allocation that fails anywhere ends the program here, cleanly.
int main(int argc, char* argv[]) try {
    using namespace fonttab;
    Options options;
    CommandLine line = readCommandLine(grammar(options), argc, argv);
    if (!line.run)
        return line.status;
    options.file = line.operand;
    if (int status = serve(options))
        return status;
    return closeStdout(program) ? 0 : 1;
} catch (const std::bad_alloc&) {
    fonttab::complain(fonttab::program, "out of memory");
    return 1;
}

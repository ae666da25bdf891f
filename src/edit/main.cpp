// fonttab-edit: a font description drawn in the browser, served on the loopback interface.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <sys/signalfd.h>

#include "command_line.h"
#include "edit_server.h"
#include "font_table.h"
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
};

// The command line's grammar, whose options set options.
Grammar grammar(Options& options) {
    return {program,
            "Serves a page on 127.0.0.1 that draws the font description FILE, which\n"
            "need not exist yet, and saves it there; prints the page's address first.\n"
            "Runs until interrupted (SIGINT or SIGTERM).\n"
            "\n",
            14,
            FONTTAB_VERSION,
            "file",
            {
                decimalOption("port", "N",
                              "listen on port N, 1 to 65535 (default: one the system picks)",
                              options.port, 1, 65535, "port", "give an integer from %d to %d"),
                helpOption("show this help and exit"),
                versionOption("show the version and exit"),
            }};
}

// Serves the file until SIGINT or SIGTERM; false after a failure, which is reported.
bool serve(const Options& options) {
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
        return false;
    }
    std::signal(SIGPIPE, SIG_IGN); // a closed connection is an error of its write

    EditSession session;
    session.path = options.file;
    // Read first, so that a file that cannot be read says so; then the save's own decision,
    // so that nothing is drawn that no save could write.
    Failure failure;
    if (!loadSession(session, failure) || !canSave(session, failure)) {
        std::fputs(failureMessage(program, options.file, failure).c_str(), stderr);
        return false;
    }
    // A font or an image is no description to mend row by row: which program reads it.
    if (session.exists && importFormat(session.bytes)) {
        auto rendering = std::make_unique<Rendering>();
        if (renderDescription(session.bytes, session.path.c_str(), *rendering) &&
            !rendering->accepted) {
            complain(program, "%s", importAdvice(session.bytes, options.file).c_str());
            return false;
        }
    }
    session.token = makeToken();
    if (session.token.empty()) {
        complain(program, "no random token: %s", std::strerror(errno));
        return false;
    }
    LoopbackServer server(session);
    if (!server.listen(options.port)) {
        complain(program, "cannot listen on 127.0.0.1:%d: %s", options.port, std::strerror(errno));
        return false;
    }

    std::printf("http://127.0.0.1:%d/?token=%s\n", session.port, session.token.c_str());
    if (std::fflush(stdout) != 0) {
        complain(program, "standard output: %s", std::strerror(errno));
        return false;
    }
    if (!server.run(stop)) {
        complain(program, "the server on 127.0.0.1:%d failed: %s", session.port,
                 std::strerror(errno));
        return false;
    }
    return true;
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
    if (!serve(options))
        return 1;
    return closeStdout(program) ? 0 : 1;
} catch (const std::bad_alloc&) {
    fonttab::complain(fonttab::program, "out of memory");
    return 1;
}

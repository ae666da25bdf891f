// fonttab-edit: a font description drawn in the browser, served on the loopback interface.
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <pthread.h>
#include <thread>

#include <httplib.h>

#include "command_line.h"
#include "edit_server.h"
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
            "usage: fonttab-edit [--port N] FILE\n",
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
    // Blocked before any thread starts, so that every thread inherits the mask and only
    // the waiting thread takes the signals, outside any handler.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN); // a closed connection is an error of its write

    EditSession session;
    session.path = options.file;
    if (!loadSession(session)) {
        complain(program, "%s: %s", quoteControlBytes(options.file).c_str(), std::strerror(errno));
        return false;
    }
    session.token = makeToken();
    if (session.token.empty()) {
        complain(program, "no random token: %s", std::strerror(errno));
        return false;
    }
    httplib::Server server;
    session.port = bindLoopback(server, options.port);
    if (session.port < 0) {
        complain(program, "cannot listen on 127.0.0.1:%d", options.port);
        return false;
    }
    addEditRoutes(server, session);

    std::printf("http://127.0.0.1:%d/?token=%s\n", session.port, session.token.c_str());
    if (std::fflush(stdout) != 0) {
        complain(program, "standard output: %s", std::strerror(errno));
        return false;
    }

    std::atomic<bool> stopped{false};
    std::thread waiter([&] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        // A stop that comes before the server listens does nothing: repeat it until then.
        while (!stopped) {
            server.stop();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    bool listened = server.listen_after_bind();
    stopped = true;
    if (!listened) {
        // Only a stop ends the wait: take the waiter out of its sigwait.
        pthread_kill(waiter.native_handle(), SIGTERM);
    }
    waiter.join();
    if (!listened)
        complain(program, "the server on 127.0.0.1:%d failed", session.port);
    return listened;
}

} // namespace

} // namespace fonttab

int main(int argc, char* argv[]) {
    using namespace fonttab;
    Options options;
    CommandLine line = readCommandLine(grammar(options), argc, argv);
    if (!line.run)
        return line.status;
    options.file = line.operand;
    if (!serve(options))
        return 1;
    return closeStdout(program) ? 0 : 1;
}

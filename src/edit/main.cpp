// fonttab-edit: a font description drawn in the browser, served on the loopback interface.
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <pthread.h>
#include <string_view>
#include <thread>

#include <httplib.h>

#include "command_line.h"
#include "edit_file.h"
#include "edit_server.h"

#ifndef FONTTAB_VERSION
#define FONTTAB_VERSION "unknown"
#endif

namespace fonttab {

namespace {

const char program[] = "fonttab-edit";
const char usage[] = "usage: fonttab-edit [--port N] FILE\n";
const char help[] = "Serves a page on 127.0.0.1 that draws the font description FILE, which\n"
                    "need not exist yet, and saves it there; prints the page's address first.\n"
                    "Runs until interrupted (SIGINT or SIGTERM).\n"
                    "\n"
                    "  --port N    listen on port N, 1 to 65535 (default: one the system picks)\n"
                    "  --help      show this help and exit\n"
                    "  --version   show the version and exit\n";

struct Options {
    int port = 0; // the system picks one
    const char* file = nullptr;
};

enum class Action { serve, help, version, usageError };

// Reads the command line into options; the first --help or --version wins.
Action parseArguments(int argc, char* argv[], Options& options) {
    int operands = 0;
    bool onlyOperands = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (onlyOperands || arg == "-" || arg.substr(0, 1) != "-") {
            options.file = argv[i];
            ++operands;
            continue;
        }
        if (arg == "--") {
            onlyOperands = true;
            continue;
        }
        if (arg == "--help")
            return Action::help;
        if (arg == "--version")
            return Action::version;
        if (arg != "--port" && arg.substr(0, 7) != "--port=") {
            complain(program, "unknown option '%s'", argv[i]);
            return Action::usageError;
        }
        const char* value = argv[i] + 7; // after "--port="
        if (arg == "--port") {
            if (i + 1 == argc) {
                complain(program, "option '--port' needs a value");
                return Action::usageError;
            }
            value = argv[++i];
        }
        if (!parseDecimal(value, 1, 65535, options.port)) {
            complain(program, "bad port '%s': give an integer from 1 to 65535", value);
            return Action::usageError;
        }
    }
    if (operands != 1) {
        complain(program, "%s", operands == 0 ? "no file given" : "more than one file given");
        return Action::usageError;
    }
    return Action::serve;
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
    std::string where;
    if (!canSave(session.path, where)) {
        complain(program, "%s: %s", where.c_str(), std::strerror(errno));
        return false;
    }
    if (!loadSession(session)) {
        complain(program, "%s: %s", options.file, std::strerror(errno));
        return false;
    }
    session.token = makeToken();
    if (session.token.empty()) {
        complain(program, "no random token: %s", std::strerror(errno));
        return false;
    }
    httplib::Server server;
    errno = 0;
    session.port = bindLoopback(server, options.port);
    if (session.port < 0) {
        int error = errno;
        complain(program, "cannot listen on 127.0.0.1:%d: %s", options.port,
                 error != 0 ? std::strerror(error) : "the system gave no reason");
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
    switch (parseArguments(argc, argv, options)) {
    case Action::usageError:
        std::fputs(usage, stderr);
        return 2;
    case Action::help:
        std::fputs(usage, stdout);
        std::fputs(help, stdout);
        return closeStdout(program) ? 0 : 1;
    case Action::version:
        std::fputs("fonttab-edit " FONTTAB_VERSION "\n", stdout);
        return closeStdout(program) ? 0 : 1;
    case Action::serve:
        break;
    }
    if (!serve(options))
        return 1;
    return closeStdout(program) ? 0 : 1;
}

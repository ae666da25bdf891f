// fonttab-edit on the loopback interface: the socket, the bounds that hold every client
// before it has shown the token, and the checks of the Host header, the token and the
// request's origin before a request reaches the session's routes. GNU libmicrohttpd reads
// the requests, in one thread and with one poll for all connections.
#ifndef FONTTAB_LOOPBACK_SERVER_H
#define FONTTAB_LOOPBACK_SERVER_H

#include <chrono>
#include <cstddef>
#include <map>
#include <netinet/in.h>
#include <string>

#include "edit_server.h"

struct MHD_Daemon;
struct MHD_Connection;

namespace fonttab {

// The largest request body: the page's JSON of any file that the editor loads, so that
// whatever it loads the page can send whole (after a change by another page, say) and save;
// a change that names every glyph is no larger. Each byte of the file takes at
// most pageJsonBytesPerByte; 1 MiB more holds what stands for no byte of it: the null of a
// row that a block lacks (125 glyphs of 255 rows take 160 KB of them), the keys of each
// glyph and text, the names of what a save may leave out (under 300 of 40 quoted bytes),
// and the JSON's spacing.
inline constexpr std::size_t maxRequestBody = pageJsonBytesPerByte * maxFileBytes + (1 << 20);

// Each connection brings a whole request, its headers and its body, within this time of its
// start or of its last answer, or it is closed: slow, stalled and idle clients alike.
inline constexpr std::chrono::seconds requestTime{5};

// The connections kept while they wait for a request; a new one beyond them closes the one
// that has waited longest. A browser opens 6 to a host.
inline constexpr std::size_t maxWaiting = 64;

// What a connection holds of a request's line and headers (431 above it), and the most
// header lines it may have (431 above them).
inline constexpr std::size_t connectionMemory = 32 * 1024;
inline constexpr unsigned maxHeaderLines = 64;

// The header that carries the token on every call of the API: a page of another origin
// cannot send it without a preflight, which is never granted.
inline constexpr char tokenHeader[] = "X-Fonttab-Token";

// Serves a session's routes to the holder of its token on 127.0.0.1.
class LoopbackServer {
  public:
    explicit LoopbackServer(EditSession& session) : session_(session) {}
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // Listens on port of 127.0.0.1, or on one that the system picks when port is 0, and
    // sets the session's port; false with errno when it cannot.
    bool listen(int port);
    // Serves until stopFd is readable; false with errno when the wait fails.
    bool run(int stopFd);

  private:
    using Clock = std::chrono::steady_clock;
    // A connection: since when it waits for a request, unless an answer is on its way.
    struct Client {
        int fd = -1;
        Clock::time_point since;
        bool answering = false;
        bool cut = false; // shut down, and about to close
    };
    struct Pending;
    struct Callbacks; // libmicrohttpd's, with its types

    // A connection whose request's head is still coming, before the library gets it.
    struct Arriving {
        sockaddr_in address{};
        Clock::time_point since;
        bool refused = false;    // answered; what else it sends is dropped
        std::size_t dropped = 0; // bytes dropped since
    };

    void accept();
    void makeRoom();
    void look(int fd);
    void drop(int fd);
    bool refuse(MHD_Connection* connection, const char* url, const char* method,
                EditReply& reply) const;
    bool send(MHD_Connection* connection, EditReply& reply, bool close);
    bool sendFailure(MHD_Connection* connection, void** request, std::size_t* size,
                     const char* json) noexcept;
    void cut(Client& client);
    void cutLate();
    int pollTimeout() const;

    EditSession& session_;
    MHD_Daemon* daemon_ = nullptr;
    std::map<MHD_Connection*, Client> clients_;
    int listener_ = -1;
    int arrivals_ = -1; // the epoll instance of the connections arriving
    std::map<int, Arriving> arriving_;
    Clock::time_point handedSince_; // of the connection being handed to the library
};

} // namespace fonttab

#endif

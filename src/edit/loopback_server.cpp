#include "loopback_server.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <memory>
#include <netinet/in.h>
#include <new>
#include <poll.h>
#include <string>
#include <string_view>
#include <strings.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <microhttpd.h>

#include "request_head.h"

namespace fonttab {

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

// Whether a header's value, in ASCII of either case, is text.
bool sameWord(std::string_view value, std::string_view text) {
    return value.size() == text.size() && strncasecmp(value.data(), text.data(), text.size()) == 0;
}

// The media type of a Content-Type header, without its parameters and spaces.
std::string_view mediaType(std::string_view value) {
    value = value.substr(0, value.find(';'));
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
        value.remove_suffix(1);
    return value;
}

// The path of a request's target, in origin form ("/path") or absolute form
// ("http://host/path", whose host is authority then): the one that routes it.
std::string_view targetPath(std::string_view url, std::string_view& authority) {
    authority = {};
    if (url.size() < 7 || strncasecmp(url.data(), "http://", 7) != 0)
        return url;
    std::size_t slash = url.find('/', 7);
    authority = url.substr(7, slash == std::string_view::npos ? std::string_view::npos : slash - 7);
    return slash == std::string_view::npos ? std::string_view("/") : url.substr(slash);
}

// The reason phrases of the statuses that the program's own answers have.
const char* reasonPhrase(int status) {
    switch (status) {
    case 400:
        return "Bad Request";
    case 411:
        return "Length Required";
    case 413:
        return "Content Too Large";
    case 431:
        return "Request Header Fields Too Large";
    default:
        return "Not Implemented";
    }
}

// The value of a request's header, empty when it has none.
std::string_view header(MHD_Connection* connection, const char* name) {
    const char* value = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, name);
    return value == nullptr ? std::string_view() : value;
}

void refusal(EditReply& reply, int status, const char* text) {
    reply.status = status;
    reply.type = "text/plain; charset=utf-8";
    reply.body = text;
}

// Sent with every answer of the program's own.
const char* const defaultHeaders[][2] = {
    {"Content-Security-Policy",
     "default-src 'none'; script-src 'self'; style-src 'self'; connect-src 'self'; "
     "img-src 'self' data:; base-uri 'none'; form-action 'none'; frame-ancestors 'none'"},
    {"X-Content-Type-Options", "nosniff"},
    {"Cache-Control", "no-store"},
    {"Referrer-Policy", "no-referrer"},
};

} // namespace

// What a request has brought of its body, once its headers have passed the checks.
struct LoopbackServer::Pending {
    std::string body;
    bool tooLarge = false;    // what came beyond the cap is dropped, and the answer is 413
    bool outOfMemory = false; // no room for the body: dropped too, and the answer is 500
    bool answered = false;
};

// The libraries' callbacks, C functions: nothing may leave them as an exception. A request
// that fails with one, out of memory or a JSON error, is answered 500 on its own, and the
// server goes on serving.
struct LoopbackServer::Callbacks {
    // Called once when a request's headers are read, then with each piece of its body, and
    // once more after the body's end.
    static MHD_Result access(void* self, MHD_Connection* connection, const char* url,
                             const char* method, const char*, const char* data, std::size_t* size,
                             void** request) noexcept {
        LoopbackServer& server = *static_cast<LoopbackServer*>(self);
        try {
            return takeRequest(server, connection, url, method, data, size, request);
        } catch (const std::bad_alloc&) {
            return server.sendFailure(connection, request, size, "{\"error\":\"out of memory\"}")
                       ? MHD_YES
                       : MHD_NO;
        } catch (...) {
            return server.sendFailure(connection, request, size,
                                      "{\"error\":\"the request failed in the program\"}")
                       ? MHD_YES
                       : MHD_NO;
        }
    }

    static MHD_Result takeRequest(LoopbackServer& server, MHD_Connection* connection,
                                  const char* url, const char* method, const char* data,
                                  std::size_t* size, void** request) {
        auto* pending = static_cast<Pending*>(*request);
        if (pending == nullptr) {
            *request = pending = new Pending;
            EditReply reply;
            if (!server.refuse(connection, url, method, reply))
                return MHD_YES;
            pending->answered = true;
            return server.send(connection, reply, true) ? MHD_YES : MHD_NO;
        }
        if (pending->answered) {
            *size = 0;
            return MHD_YES;
        }
        if (*size != 0) {
            takeBody(*pending, data, *size);
            *size = 0;
            return MHD_YES;
        }
        // The library takes an answer only once the body is in: a failure to hold it is
        // answered here.
        if (pending->outOfMemory)
            return server.sendFailure(connection, request, size, "{\"error\":\"out of memory\"}")
                       ? MHD_YES
                       : MHD_NO;
        EditReply reply;
        if (pending->tooLarge) {
            refusal(reply, 413, bodyTooLarge(maxRequestBody).c_str());
            pending->answered = true;
            return server.send(connection, reply, true) ? MHD_YES : MHD_NO;
        }
        std::string_view authority;
        answerRequest(server.session_, {method, targetPath(url, authority), pending->body}, reply);
        std::string().swap(pending->body); // its memory goes before the answer's is taken
        // Not answered before: a failure of the answer, or no memory to send it, answers 500.
        if (server.send(connection, reply, false)) {
            pending->answered = true;
            return MHD_YES;
        }
        reply = EditReply{};
        return server.sendFailure(connection, request, size, "{\"error\":\"out of memory\"}")
                   ? MHD_YES
                   : MHD_NO;
    }

    // Adds a piece of a request's body to what pending holds, or drops all of it beyond the
    // cap or when there is no memory for it.
    static void takeBody(Pending& pending, const char* data, std::size_t size) noexcept {
        if (pending.tooLarge || pending.outOfMemory)
            return;
        if (size > maxRequestBody - pending.body.size()) {
            pending.tooLarge = true;
        } else {
            try {
                pending.body.append(data, size);
                return;
            } catch (const std::bad_alloc&) {
                pending.outOfMemory = true;
            }
        }
        std::string().swap(pending.body);
    }

    static void notifyConnection(void* self, MHD_Connection* connection, void**,
                                 MHD_ConnectionNotificationCode code) noexcept {
        LoopbackServer& server = *static_cast<LoopbackServer*>(self);
        try {
            noteConnection(server, connection, code);
        } catch (...) { // no room to keep it: closed at once
            const MHD_ConnectionInfo* info =
                MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
            if (info != nullptr)
                shutdown(info->connect_fd, SHUT_RDWR);
        }
    }

    static void noteConnection(LoopbackServer& server, MHD_Connection* connection,
                               MHD_ConnectionNotificationCode code) {
        if (code == MHD_CONNECTION_NOTIFY_CLOSED) {
            server.clients_.erase(connection);
            return;
        }
        const MHD_ConnectionInfo* info =
            MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
        Client& client = server.clients_[connection];
        client.fd = info != nullptr ? info->connect_fd : -1;
        // Its time runs from when it came, before its head was checked.
        client.since =
            server.handedSince_ != Clock::time_point{} ? server.handedSince_ : Clock::now();
    }

    static void requestCompleted(void* self, MHD_Connection* connection, void** request,
                                 MHD_RequestTerminationCode) noexcept {
        LoopbackServer& server = *static_cast<LoopbackServer*>(self);
        delete static_cast<Pending*>(*request);
        *request = nullptr;
        auto it = server.clients_.find(connection);
        if (it != server.clients_.end()) {
            it->second.answering = false;
            it->second.since = Clock::now();
        }
    }
};

LoopbackServer::~LoopbackServer() {
    if (daemon_ != nullptr)
        MHD_stop_daemon(daemon_);
    for (auto& [fd, _] : arriving_)
        close(fd);
    if (arrivals_ >= 0)
        close(arrivals_);
    if (listener_ >= 0)
        close(listener_);
}

bool LoopbackServer::listen(int port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // SO_REUSEADDR takes a port that the last run left in TIME_WAIT; SO_REUSEPORT is left
    // out, with which another program could bind the same port and take a share.
    int on = 1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
        bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, SOMAXCONN) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        int error = errno;
        close(fd);
        errno = error;
        return false;
    }
    session_.port = ntohs(address.sin_port);
    listener_ = fd;
    // Edge-triggered: a connection whose head is still coming is looked at again only when
    // more of it comes, though what came stays unread.
    if ((arrivals_ = epoll_create1(EPOLL_CLOEXEC)) < 0)
        return false;
    // Without a thread of its own: run() waits for its sockets and for the stop together.
    // The library gets each connection once its request's head has passed the checks, and
    // has a limit on connections above maxWaiting, for those that are being closed.
    // The options go in pairs, a name and its value.
    // clang-format off
    daemon_ = MHD_start_daemon(
        MHD_USE_EPOLL | MHD_USE_NO_LISTEN_SOCKET, 0, nullptr, nullptr, &Callbacks::access, this,
        MHD_OPTION_CONNECTION_LIMIT, static_cast<unsigned>(2 * maxWaiting),
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, connectionMemory,
        MHD_OPTION_CONNECTION_TIMEOUT, static_cast<unsigned>(requestTime.count()),
        MHD_OPTION_NOTIFY_CONNECTION, &Callbacks::notifyConnection, this,
        MHD_OPTION_NOTIFY_COMPLETED, &Callbacks::requestCompleted, this,
        MHD_OPTION_SIGPIPE_HANDLED_BY_APP, 1,
        MHD_OPTION_END);
    // clang-format on
    if (daemon_ == nullptr) {
        errno = EINVAL;
        return false;
    }
    return true;
}

// Takes the connections that wait on the listening socket, each to have its request's head
// checked; the one that has waited longest goes when there are too many.
void LoopbackServer::accept() {
    for (int taken = 0; taken < 256; ++taken) {
        Arriving arriving;
        socklen_t length = sizeof arriving.address;
        int fd = accept4(listener_, reinterpret_cast<sockaddr*>(&arriving.address), &length,
                         SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return;
        makeRoom();
        arriving.since = Clock::now();
        epoll_event event{};
        event.events = EPOLLIN | EPOLLRDHUP | EPOLLET;
        event.data.fd = fd;
        if (epoll_ctl(arrivals_, EPOLL_CTL_ADD, fd, &event) != 0) {
            close(fd);
            continue;
        }
        arriving_[fd] = arriving;
        look(fd);
    }
}

// Closes the connection that has waited longest for its request while maxWaiting wait.
void LoopbackServer::makeRoom() {
    std::size_t waiting = 0;
    Client* oldestClient = nullptr;
    int oldestArriving = -1;
    Clock::time_point oldest = Clock::time_point::max();
    for (auto& [fd, arriving] : arriving_) {
        if (arriving.refused)
            continue;
        ++waiting;
        if (arriving.since < oldest)
            oldest = arriving.since, oldestArriving = fd, oldestClient = nullptr;
    }
    for (auto& [_, client] : clients_) {
        if (client.answering || client.cut)
            continue;
        ++waiting;
        if (client.since < oldest)
            oldest = client.since, oldestClient = &client, oldestArriving = -1;
    }
    if (waiting < maxWaiting)
        return;
    if (oldestClient != nullptr)
        cut(*oldestClient);
    else if (oldestArriving >= 0)
        drop(oldestArriving);
}

void LoopbackServer::drop(int fd) {
    close(fd); // which takes it out of arrivals_ too
    arriving_.erase(fd);
}

// Looks at what has come of the request on fd: refuses it with an answer of the program's
// own, hands it to the library once its head is whole and sound, or waits for more.
void LoopbackServer::look(int fd) {
    Arriving& arriving = arriving_[fd];
    static char bytes[connectionMemory];
    if (arriving.refused) {
        ssize_t n;
        while ((n = recv(fd, bytes, sizeof bytes, 0)) > 0)
            arriving.dropped += static_cast<std::size_t>(n);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR) ||
            arriving.dropped > connectionMemory)
            drop(fd);
        return;
    }
    ssize_t n = recv(fd, bytes, sizeof bytes, MSG_PEEK);
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (n <= 0)
        return drop(fd);
    HeadCheck head = checkRequestHead(std::string_view(bytes, static_cast<std::size_t>(n)),
                                      connectionMemory, maxHeaderLines, maxRequestBody);
    if (!head.complete)
        return;
    if (head.status != 0) {
        std::string answer = "HTTP/1.1 " + std::to_string(head.status) + " " +
                             reasonPhrase(head.status) +
                             "\r\nContent-Type: text/plain; charset=utf-8\r\n";
        for (const auto& [name, value] : defaultHeaders)
            answer += std::string(name) + ": " + value + "\r\n";
        answer += "Connection: close\r\nContent-Length: " + std::to_string(head.text.size()) +
                  "\r\n\r\n" + head.text;
        // Small enough for the socket's buffer: what does not go is lost with the connection.
        if (::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL) < 0 ||
            shutdown(fd, SHUT_WR) != 0)
            return drop(fd);
        // A client that floods its headers is closed at once, before it can send more; one
        // that sent a whole request it should not have is read to its end, so that the
        // answer is not lost to a reset.
        if (head.status == 431)
            return drop(fd);
        arriving.refused = true;
        return look(fd);
    }
    epoll_ctl(arrivals_, EPOLL_CTL_DEL, fd, nullptr);
    sockaddr_in address = arriving.address;
    handedSince_ = arriving.since;
    arriving_.erase(fd);
    if (MHD_add_connection(daemon_, fd, reinterpret_cast<sockaddr*>(&address), sizeof address) !=
        MHD_YES)
        close(fd); // the library closes it itself, as a rule
    handedSince_ = {};
}

// Answers a request whose headers are read, before any of its body is, when it may not go
// on; false when it may.
bool LoopbackServer::refuse(MHD_Connection* connection, const char* url, const char* method,
                            EditReply& reply) const {
    // Against DNS rebinding: a page of another site whose name now points here still sends
    // that name. A target in absolute form names the host too, and it must be this one.
    std::string port = ":" + std::to_string(session_.port);
    std::string_view host = header(connection, MHD_HTTP_HEADER_HOST), authority;
    std::string_view path = targetPath(url, authority);
    auto ours = [&port](std::string_view name) {
        return name == "127.0.0.1" + port || name == "localhost" + port;
    };
    if (!ours(host) || (!authority.empty() && !ours(authority))) {
        refusal(reply, 403, "fonttab-edit: wrong Host header\n");
        return true;
    }
    if (path.substr(0, 5) == "/api/") {
        // The token in a header, which a page of another origin cannot send; and when the
        // browser says where the request comes from, it must be this page.
        std::string_view origin = header(connection, MHD_HTTP_HEADER_ORIGIN);
        std::string_view site = header(connection, "Sec-Fetch-Site");
        if (!sameSecret(header(connection, tokenHeader), session_.token)) {
            refusal(reply, 403, "fonttab-edit: a call without the page's token\n");
            return true;
        }
        if ((!origin.empty() && origin != "http://" + std::string(host)) ||
            (!site.empty() && site != "same-origin")) {
            refusal(reply, 403, "fonttab-edit: a call from another page\n");
            return true;
        }
    } else {
        // The page's files hold no secret: a reload, whose address has lost the token, loads
        // them without it. A token given is the right one, or the page is refused with why.
        const char* query = MHD_lookup_connection_value(connection, MHD_GET_ARGUMENT_KIND, "token");
        if (query != nullptr && !sameSecret(query, session_.token)) {
            refusal(reply, 403,
                    "fonttab-edit: open the address with the token that fonttab-edit printed\n");
            return true;
        }
    }
    if (std::string_view(method) == "POST" &&
        !sameWord(mediaType(header(connection, MHD_HTTP_HEADER_CONTENT_TYPE)),
                  "application/json")) {
        refusal(reply, 415, "fonttab-edit: the body must be application/json\n");
        return true;
    }
    return false;
}

// Queues reply on connection, to close it after the answer when close is set.
bool LoopbackServer::send(MHD_Connection* connection, EditReply& reply, bool close) {
    // The library sends the body from where it is, which it frees: no copy of a large answer.
    auto* body = new (std::nothrow) std::string(std::move(reply.body));
    if (body == nullptr)
        return false;
    MHD_Response* response = MHD_create_response_from_buffer_with_free_callback_cls(
        body->size(), body->data(), [](void* text) { delete static_cast<std::string*>(text); },
        body);
    if (response == nullptr) {
        reply.body = std::move(*body);
        delete body;
        return false;
    }
    bool added = MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, reply.type);
    for (const auto& [name, value] : defaultHeaders)
        added = added && MHD_add_response_header(response, name, value);
    // Every connection carries one request, whose head the program checked itself.
    (void)close;
    added = added && MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
    MHD_Result queued =
        added ? MHD_queue_response(connection, static_cast<unsigned>(reply.status), response)
              : MHD_NO;
    MHD_destroy_response(response);
    auto it = clients_.find(connection);
    if (queued == MHD_YES && it != clients_.end())
        it->second.answering = true;
    return queued == MHD_YES;
}

// Answers a request that failed with status 500 and the JSON body json, a constant, and
// closes the connection after it, using no memory but the library's; the request's body
// yet to come is dropped.
bool LoopbackServer::sendFailure(MHD_Connection* connection, void** request, std::size_t* size,
                                 const char* json) noexcept {
    auto* pending = static_cast<Pending*>(*request);
    if (pending != nullptr) {
        if (pending->answered) // the answer is queued: the failure came after it
            return false;
        pending->answered = true;
        std::string().swap(pending->body);
    }
    *size = 0;
    MHD_Response* response = MHD_create_response_from_buffer(
        std::strlen(json), const_cast<char*>(json), MHD_RESPMEM_PERSISTENT);
    if (response == nullptr)
        return false;
    bool added = MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE,
                                         "application/json; charset=utf-8") == MHD_YES &&
                 MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close") == MHD_YES;
    for (const auto& [name, value] : defaultHeaders)
        added = added && MHD_add_response_header(response, name, value) == MHD_YES;
    MHD_Result queued = added ? MHD_queue_response(connection, 500, response) : MHD_NO;
    MHD_destroy_response(response);
    auto it = clients_.find(connection);
    if (queued == MHD_YES && it != clients_.end())
        it->second.answering = true;
    return queued == MHD_YES;
}

// Shuts the connection's socket down; the library then reads its end and closes it.
void LoopbackServer::cut(Client& client) {
    if (client.fd >= 0)
        shutdown(client.fd, SHUT_RDWR);
    client.cut = true;
}

void LoopbackServer::cutLate() {
    Clock::time_point now = Clock::now();
    for (auto& [_, client] : clients_)
        if (!client.answering && !client.cut && now - client.since >= requestTime)
            cut(client);
    for (auto it = arriving_.begin(); it != arriving_.end();) {
        auto next = std::next(it);
        if (now - it->second.since >= requestTime)
            drop(it->first);
        it = next;
    }
}

// The milliseconds until the library or a connection's deadline needs the loop; -1 for
// no limit.
int LoopbackServer::pollTimeout() const {
    using std::chrono::milliseconds;
    long long wait = -1;
    MHD_UNSIGNED_LONG_LONG library = 0;
    if (MHD_get_timeout(daemon_, &library) == MHD_YES)
        wait = static_cast<long long>(std::min<MHD_UNSIGNED_LONG_LONG>(library, 60000));
    Clock::time_point now = Clock::now();
    auto until = [&](Clock::time_point since) {
        auto left = std::chrono::ceil<milliseconds>(since + requestTime - now).count();
        left = std::max<long long>(left, 0);
        wait = wait < 0 ? left : std::min(wait, static_cast<long long>(left));
    };
    for (const auto& [_, client] : clients_)
        if (!client.answering && !client.cut)
            until(client.since);
    for (const auto& [_, arriving] : arriving_)
        until(arriving.since);
    return static_cast<int>(wait);
}

bool LoopbackServer::run(int stopFd) {
    const MHD_DaemonInfo* info = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_EPOLL_FD);
    if (info == nullptr) {
        errno = EINVAL;
        return false;
    }
    const int events = info->epoll_fd;
    for (;;) {
        pollfd fds[] = {{stopFd, POLLIN, 0},
                        {events, POLLIN, 0},
                        {listener_, POLLIN, 0},
                        {arrivals_, POLLIN, 0}};
        int n = poll(fds, std::size(fds), pollTimeout());
        if (n < 0 && errno != EINTR)
            return false;
        if (n > 0 && fds[0].revents != 0)
            return true;
        if (n > 0 && fds[3].revents != 0) {
            epoll_event ready[64];
            int count = epoll_wait(arrivals_, ready, 64, 0);
            for (int i = 0; i < count; ++i)
                if (arriving_.count(ready[i].data.fd) != 0)
                    look(ready[i].data.fd);
        }
        if (n > 0 && fds[2].revents != 0)
            accept();
        if (MHD_run(daemon_) != MHD_YES) {
            errno = EIO;
            return false;
        }
        cutLate();
    }
}

} // namespace fonttab

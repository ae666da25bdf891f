#include "loopback_server.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <charconv>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <string_view>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <microhttpd.h>

namespace fonttab {

namespace {

// The answer to a body above maxRequestBody, which it names.
const std::string tooLargeBody =
    "fonttab-edit: the body is larger than " + std::to_string(maxRequestBody >> 20) + " MiB\n";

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

// The header lines of a request that say where it ends and where it goes: a request with
// two readings of them is refused, since a proxy before this server could take the other.
struct Framing {
    unsigned lines = 0;
    unsigned hosts = 0;
    unsigned encodings = 0;
    const char* length = nullptr;
    bool lengthsDiffer = false;
};

MHD_Result countHeader(void* framing, MHD_ValueKind, const char* key, const char* value) {
    Framing& f = *static_cast<Framing*>(framing);
    ++f.lines;
    if (strcasecmp(key, MHD_HTTP_HEADER_HOST) == 0)
        ++f.hosts;
    else if (strcasecmp(key, MHD_HTTP_HEADER_TRANSFER_ENCODING) == 0)
        ++f.encodings;
    else if (strcasecmp(key, MHD_HTTP_HEADER_CONTENT_LENGTH) == 0) {
        f.lengthsDiffer |= f.length != nullptr && std::string_view(f.length) != value;
        f.length = value;
    }
    return MHD_YES;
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
    bool tooLarge = false; // what came beyond the cap is dropped, and the answer is 413
    bool answered = false;
    bool setCookie = false;
};

struct LoopbackServer::Callbacks {
    // Called once when a request's headers are read, then with each piece of its body, and
    // once more after the body's end.
    static MHD_Result access(void* self, MHD_Connection* connection, const char* url,
                             const char* method, const char*, const char* data, std::size_t* size,
                             void** request) {
        LoopbackServer& server = *static_cast<LoopbackServer*>(self);
        auto* pending = static_cast<Pending*>(*request);
        if (pending == nullptr) {
            *request = pending = new Pending;
            EditReply reply;
            if (!server.refuse(connection, url, method, reply, pending->setCookie))
                return MHD_YES;
            pending->answered = true;
            return server.send(connection, reply, true, false) ? MHD_YES : MHD_NO;
        }
        if (pending->answered) {
            *size = 0;
            return MHD_YES;
        }
        if (*size != 0) {
            if (!pending->tooLarge && *size <= maxRequestBody - pending->body.size()) {
                pending->body.append(data, *size);
            } else {
                pending->tooLarge = true;
                std::string().swap(pending->body);
            }
            *size = 0;
            return MHD_YES;
        }
        pending->answered = true;
        EditReply reply;
        if (pending->tooLarge) {
            refusal(reply, 413, tooLargeBody.c_str());
            return server.send(connection, reply, true, false) ? MHD_YES : MHD_NO;
        }
        answerRequest(server.session_, {method, url, pending->body}, reply);
        return server.send(connection, reply, false, pending->setCookie) ? MHD_YES : MHD_NO;
    }

    static void notifyConnection(void* self, MHD_Connection* connection, void**,
                                 MHD_ConnectionNotificationCode code) {
        LoopbackServer& server = *static_cast<LoopbackServer*>(self);
        if (code == MHD_CONNECTION_NOTIFY_CLOSED) {
            server.clients_.erase(connection);
            return;
        }
        const MHD_ConnectionInfo* info =
            MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
        // Room for the newcomer: the connection that has waited longest goes.
        std::size_t waiting = 0;
        Client* oldest = nullptr;
        for (auto& [_, client] : server.clients_) {
            if (client.answering || client.cut)
                continue;
            ++waiting;
            if (oldest == nullptr || client.since < oldest->since)
                oldest = &client;
        }
        if (waiting >= maxWaiting)
            server.cut(*oldest);
        Client& client = server.clients_[connection];
        client.fd = info != nullptr ? info->connect_fd : -1;
        client.since = Clock::now();
    }

    static void requestCompleted(void* self, MHD_Connection* connection, void** request,
                                 MHD_RequestTerminationCode) {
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
    // Without a thread of its own: run() waits for its sockets and for the stop together.
    // Its own limit on connections is above maxWaiting, for those that are being closed.
    // The options go in pairs, a name and its value.
    // clang-format off
    daemon_ = MHD_start_daemon(
        MHD_USE_EPOLL, 0, nullptr, nullptr, &Callbacks::access, this,
        MHD_OPTION_LISTEN_SOCKET, fd,
        MHD_OPTION_CONNECTION_LIMIT, static_cast<unsigned>(2 * maxWaiting),
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, connectionMemory,
        MHD_OPTION_CONNECTION_TIMEOUT, static_cast<unsigned>(requestTime.count()),
        MHD_OPTION_NOTIFY_CONNECTION, &Callbacks::notifyConnection, this,
        MHD_OPTION_NOTIFY_COMPLETED, &Callbacks::requestCompleted, this,
        MHD_OPTION_SIGPIPE_HANDLED_BY_APP, 1,
        MHD_OPTION_END);
    // clang-format on
    if (daemon_ == nullptr) {
        close(fd);
        errno = EINVAL;
        return false;
    }
    return true;
}

// Answers a request whose headers are read, before any of its body is, when it may not go
// on; false when it may.
bool LoopbackServer::refuse(MHD_Connection* connection, const char* url, const char* method,
                            EditReply& reply, bool& setCookie) const {
    Framing framing;
    MHD_get_connection_values(connection, MHD_HEADER_KIND, &countHeader, &framing);
    if (framing.lines > maxHeaderLines) {
        refusal(reply, 431, "fonttab-edit: too many header lines\n");
        return true;
    }
    if (framing.hosts > 1 || framing.lengthsDiffer ||
        (framing.encodings != 0 && framing.length != nullptr)) {
        refusal(reply, 400,
                framing.hosts > 1       ? "fonttab-edit: two Host headers\n"
                : framing.lengthsDiffer ? "fonttab-edit: two different Content-Length headers\n"
                                        : "fonttab-edit: Transfer-Encoding with Content-Length\n");
        return true;
    }
    // Against DNS rebinding: a page of another site whose name now points here still sends
    // that name.
    std::string port = ":" + std::to_string(session_.port);
    std::string_view host = header(connection, MHD_HTTP_HEADER_HOST);
    if (host != "127.0.0.1" + port && host != "localhost" + port) {
        refusal(reply, 403, "fonttab-edit: wrong Host header\n");
        return true;
    }
    std::string_view path = url;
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
        const char* query = MHD_lookup_connection_value(connection, MHD_GET_ARGUMENT_KIND, "token");
        setCookie = query != nullptr && sameSecret(query, session_.token);
        if (!setCookie &&
            !sameSecret(cookieValue(header(connection, MHD_HTTP_HEADER_COOKIE), cookieName()),
                        session_.token)) {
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
    if (framing.length != nullptr) {
        std::string_view text = framing.length;
        unsigned long long bytes = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), bytes);
        if (error != std::errc() || end != text.data() + text.size() || bytes > maxRequestBody) {
            refusal(reply, 413, tooLargeBody.c_str());
            return true;
        }
    }
    return false;
}

// Queues reply on connection, to close it after the answer when close is set, and with the
// token's cookie when setCookie is.
bool LoopbackServer::send(MHD_Connection* connection, const EditReply& reply, bool close,
                          bool setCookie) {
    MHD_Response* response = MHD_create_response_from_buffer(
        reply.body.size(), const_cast<char*>(reply.body.data()), MHD_RESPMEM_MUST_COPY);
    if (response == nullptr)
        return false;
    bool added = MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, reply.type);
    for (const auto& [name, value] : defaultHeaders)
        added = added && MHD_add_response_header(response, name, value);
    if (close)
        added = added && MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
    if (setCookie) {
        std::string cookie =
            cookieName() + "=" + session_.token + "; Path=/; HttpOnly; SameSite=Strict";
        added =
            added && MHD_add_response_header(response, MHD_HTTP_HEADER_SET_COOKIE, cookie.c_str());
    }
    MHD_Result queued =
        added ? MHD_queue_response(connection, static_cast<unsigned>(reply.status), response)
              : MHD_NO;
    MHD_destroy_response(response);
    auto it = clients_.find(connection);
    if (queued == MHD_YES && it != clients_.end())
        it->second.answering = true;
    return queued == MHD_YES;
}

// One cookie per port: editors on two ports of the same host keep theirs apart.
std::string LoopbackServer::cookieName() const {
    return "fonttab-edit-" + std::to_string(session_.port);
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
    for (const auto& [_, client] : clients_) {
        if (client.answering || client.cut)
            continue;
        auto left = std::chrono::ceil<milliseconds>(client.since + requestTime - now).count();
        left = std::max<long long>(left, 0);
        wait = wait < 0 ? left : std::min(wait, static_cast<long long>(left));
    }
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
        pollfd fds[] = {{stopFd, POLLIN, 0}, {events, POLLIN, 0}};
        int n = poll(fds, 2, pollTimeout());
        if (n < 0 && errno != EINTR)
            return false;
        if (n > 0 && fds[0].revents != 0)
            return true;
        if (MHD_run(daemon_) != MHD_YES) {
            errno = EIO;
            return false;
        }
        cutLate();
    }
}

} // namespace fonttab

#include "hostile_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace webdav_test
{
namespace
{
constexpr int tick = 20; // ms between looks at the stop flag

std::string statusLine(const std::string& request)
{
    return request.starts_with("PROPFIND") ? "HTTP/1.1 207 Multi-Status\r\n" : "HTTP/1.1 200 OK\r\n";
}

// The path of the request line; of an absolute address (a request sent to a proxy) its path,
// so that the server also stands for a proxy that answers for every host.
std::string pathOf(const std::string& request)
{
    const size_t start = request.find(' ');
    const size_t end = start == std::string::npos ? start : request.find(' ', start + 1);
    std::string target =
        end == std::string::npos ? std::string() : request.substr(start + 1, end - start - 1);
    if (target.starts_with("http://")) {
        const size_t path = target.find('/', 7);
        target = path == std::string::npos ? "/" : target.substr(path);
    }
    return target;
}

std::string listingHead()
{
    return "<?xml version=\"1.0\"?><D:multistatus xmlns:D=\"DAV:\">";
}
} // namespace

HostileServer::HostileServer()
{
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (s < 0 || bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) != 0 || listen(s, 64) != 0) {
        if (s >= 0)
            close(s);
        return;
    }
    listener_ = s;
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { acceptLoop(); });
}

HostileServer::~HostileServer()
{
    stopping_ = true;
    if (acceptor_.joinable())
        acceptor_.join();
    for (std::thread& connection : connections_)
        connection.join();
    if (listener_ >= 0)
        close(listener_);
}

std::string HostileServer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void HostileServer::SetListing(std::string body)
{
    auto listing = std::make_shared<const std::string>(std::move(body));
    std::lock_guard lock(guard_);
    listing_ = std::move(listing);
}

void HostileServer::SetRedirect(std::string location)
{
    auto redirect = std::make_shared<const std::string>(std::move(location));
    std::lock_guard lock(guard_);
    redirect_ = std::move(redirect);
}

void HostileServer::acceptLoop()
{
    while (!stopping_) {
        pollfd waiting{listener_, POLLIN, 0};
        if (poll(&waiting, 1, tick) <= 0)
            continue;
        const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client >= 0)
            connections_.emplace_back([this, client] {
                serve(client);
                // What the client still sends is read before the socket closes: closing
                // over unread bytes would reset the connection and lose the answer.
                shutdown(client, SHUT_WR);
                char scratch[4096];
                while (!stopping_) {
                    pollfd ready{client, POLLIN, 0};
                    if (poll(&ready, 1, tick) > 0 && recv(client, scratch, sizeof scratch, 0) <= 0)
                        break;
                }
                close(client);
            });
    }
}

bool HostileServer::pause(int milliseconds)
{
    for (int waited = 0; waited < milliseconds && !stopping_; waited += tick)
        std::this_thread::sleep_for(std::chrono::milliseconds(tick));
    return !stopping_;
}

bool HostileServer::send(int client, const std::string& bytes)
{
    size_t at = 0;
    while (at < bytes.size() && !stopping_) {
        pollfd ready{client, POLLOUT, 0};
        if (poll(&ready, 1, tick) <= 0)
            continue;
        const ssize_t sent = ::send(client, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        at += size_t(sent);
    }
    return !stopping_;
}

void HostileServer::serve(int client)
{
    // The request's head; a body is left unread.
    std::string request;
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
        if (stopping_)
            return;
        pollfd ready{client, POLLIN, 0};
        if (poll(&ready, 1, tick) <= 0)
            continue;
        char buffer[4096];
        const ssize_t got = recv(client, buffer, sizeof buffer, 0);
        if (got <= 0)
            return;
        request.append(buffer, size_t(got));
    }
    ++requests_;
    const std::string path = pathOf(request);
    const std::string status = statusLine(request);
    if (path.starts_with("/silent/")) {
        // Until the client gives up.
        while (pause(tick)) {
            char byte;
            if (recv(client, &byte, 1, MSG_DONTWAIT | MSG_PEEK) == 0)
                return;
        }
    } else if (path.starts_with("/drip-head/")) {
        const std::string head = status + "Content-Length: 10\r\n\r\n0123456789";
        for (size_t i = 0; i < head.size() && send(client, head.substr(i, 1)) && pause(100); ++i) {
        }
    } else if (path.starts_with("/drip/")) {
        if (!send(client, status + "Content-Length: 100000\r\n\r\n" + listingHead()))
            return;
        while (send(client, " ") && pause(100)) {
        }
    } else if (path.starts_with("/short/")) {
        send(client, status + "Content-Length: 1000\r\n\r\nonly this much");
    } else if (path.starts_with("/huge-length/")) {
        send(client, status + "Content-Length: 18446744073709551617\r\n\r\nsome bytes");
    } else if (path.starts_with("/endless/")) {
        if (!send(client, status + "Connection: close\r\n\r\n" + listingHead()))
            return;
        const std::string some = "<D:response><D:href>/endless/x</D:href></D:response>";
        std::string block;
        while (block.size() < 2048)
            block += some;
        while (send(client, block) && pause(50)) {
        }
    } else if (path.starts_with("/listing/")) {
        std::shared_ptr<const std::string> body;
        {
            std::lock_guard lock(guard_);
            body = listing_;
        }
        if (send(client, status + "Content-Length: " + std::to_string(body->size()) + "\r\n\r\n"))
            send(client, *body);
    } else if (path.starts_with("/redirect/")) {
        std::shared_ptr<const std::string> location;
        {
            std::lock_guard lock(guard_);
            location = redirect_;
        }
        const bool kept = path.starts_with("/redirect/kept/");
        if (send(client, "HTTP/1.1 307 Temporary Redirect\r\nLocation: " + *location +
                             "\r\nContent-Length: 0\r\n" + (kept ? "" : "Connection: close\r\n") + "\r\n") &&
            kept)
            serve(client);
    } else {
        send(client, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
    }
}
} // namespace webdav_test

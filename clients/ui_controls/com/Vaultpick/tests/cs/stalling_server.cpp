/*
 * Binds a loopback port the system picks and runs serve on a thread that polls every 50 ms,
 * accepting connections and giving each one its own hold thread. Each hold thread reads what the
 * client sends and, when Dripping, sends one byte per turn, counting in closed_ each connection
 * the client ended. The destructor sets stop_, which all the loops check, then joins the accept
 * thread before the connection threads, since only the accept thread adds to connections_.
 */
#include "stalling_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

StallingServer::StallingServer(Mode mode) : mode_(mode)
{
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // On any failure port_ stays 0 and no thread starts, so Url answers an empty string and the
    // destructor has nothing to join.
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, 8) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return;
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
}

StallingServer::~StallingServer()
{
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    for (std::thread& connection : connections_)
        connection.join();
    if (listener_ >= 0)
        close(listener_);
}

std::string StallingServer::Url(const std::string& path) const
{
    return port_ ? "http://127.0.0.1:" + std::to_string(port_) + path : std::string();
}

void StallingServer::serve()
{
    while (!stop_) {
        pollfd waiting{listener_, POLLIN, 0};
        if (poll(&waiting, 1, 50) <= 0)
            continue;
        const int connection = accept(listener_, nullptr, nullptr);
        if (connection < 0)
            continue;
        ++accepted_;
        connections_.emplace_back([this, connection] { hold(connection); });
    }
}

void StallingServer::hold(int connection)
{
    static constexpr char answer[] = "HTTP/1.1 207 Multi-Status\r\nContent-Type: application/xml\r\n";
    size_t sent = 0;
    char buffer[4096];
    while (!stop_) {
        pollfd waiting{connection, POLLIN, 0};
        // The drip's pace: a byte every tenth of a second, never the whole answer.
        if (poll(&waiting, 1, 100) > 0) {
            const ssize_t got = recv(connection, buffer, sizeof buffer, 0);
            if (got <= 0) {
                ++closed_;
                break;
            }
        }
        if (mode_ == Dripping &&
            send(connection, answer + sent % (sizeof answer - 1), 1, MSG_NOSIGNAL) != 1) {
            ++closed_;
            break;
        }
        ++sent;
    }
    close(connection);
}

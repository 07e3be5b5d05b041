// Which redirects a request follows: the rule of webdav.h ("Redirects"), kept apart from
// libcurl so that it can be read and tested as a table, and the guard that applies it to
// every connection a request opens.
#pragma once

#include "address.h"
#include "webdav.h"

#include <curl/curl.h>

#include <sys/socket.h>

#include <string>

namespace webdav::detail
{
// The reach of a connected address, by its ranges or by the classifier a test set.
Reach ReachOfSocketAddress(const sockaddr* address);

// Empty when a request for `origin`, whose own connections reached no nearer than
// `originReach`, may follow a redirect to `target`, connected at `targetReach`; otherwise
// the sentence that refuses it, naming both addresses. `basicInClear`: the request offers
// Basic authentication over plain http (to a loopback host).
std::string RedirectRefusal(const Address& origin, Reach originReach, bool basicInClear,
                            const Address& target, Reach targetReach);

// What LastRefusal answers on this thread from now on.
void SetLastRefusal(std::string refusal);

// The address as a message shows it: scheme, host, port and path, never a user name.
std::string Shown(const Address& address);

// Looks at every connection a request on `handle` opens (libcurl's open-socket callback),
// and again before each request is sent on it, a reused one too (through a proxy):
// those made for the address asked for pass, and give the origin's reach; one made after a
// redirect only where RedirectRefusal has nothing against it. A refused connection is never
// opened, so nothing is sent to it.
class RedirectGuard
{
  public:
    RedirectGuard(CURL* handle, Address origin, bool basicInClear);
    // Why the request's redirect was refused; empty when none was.
    const std::string& Refusal() const { return refusal_; }
    const Address& Origin() const { return origin_; }

  private:
    static curl_socket_t open(void* self, curlsocktype purpose, curl_sockaddr* address);
    // Before each request is sent, on the address its connection reached.
    static int beforeRequest(void* self, char* connectedTo, char* local, int port, int localPort);
    bool allows(const sockaddr* address);

    CURL* handle_;
    Address origin_;
    bool basicInClear_;
    Reach originReach_ = Reach::Internet;
    std::string refusal_;
};
} // namespace webdav::detail

/*
 * Sorts numeric addresses by how far they reach, builds the sentences that refuse a redirect, and
 * lets RedirectGuard check, through libcurl's callbacks, every connection a request makes. Reach
 * values are compared as ordered: the origin keeps the smallest it met, and a same-host target
 * with a smaller one is refused. The reach of a connected socket comes from a classifier set
 * through SetReachClassifier when there is one, otherwise from the address ranges. A guard takes
 * the origin's reach from connections made before any redirect, and checks later ones with
 * RedirectRefusal, keeping the sentence for Outcome. LastRefusal is kept per thread.
 */
#include "redirects.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace webdav
{
namespace
{
std::mutex classifierGuard;
// Shared by all threads behind classifierGuard; while empty, the address ranges decide.
ReachClassifier classifier;

bool inRange(const unsigned char* address, const unsigned char* prefix, int bits)
{
    // Whole bytes are compared first, then the leading bits of the last: with 10 bits and FE 80,
    // byte 1 is masked with C0, so FE80 to FEBF all match.
    for (int i = 0; bits > 0; ++i, bits -= 8) {
        const unsigned mask = bits >= 8 ? 0xFFu : (0xFFu << (8 - bits)) & 0xFFu;
        if ((address[i] & mask) != (prefix[i] & mask))
            return false;
    }
    return true;
}

Reach reachOfV4(const unsigned char* a)
{
    if (a[0] == 127 || a[0] == 0)
        return Reach::ThisMachine;
    if (a[0] == 169 && a[1] == 254)
        return Reach::Link;
    // Masks take the ranges whole: (a[1] & F0) == 16 accepts 172.16 to 172.31, (a[1] & C0) == 64
    // accepts 100.64 to 100.127, (a[1] & FE) == 18 accepts 198.18 and 198.19.
    const bool privateRange = a[0] == 10 || (a[0] == 172 && (a[1] & 0xF0) == 16) ||
                              (a[0] == 192 && a[1] == 168) || (a[0] == 100 && (a[1] & 0xC0) == 64) ||
                              (a[0] == 198 && (a[1] & 0xFE) == 18); // benchmarking networks
    // Multicast, the reserved block and broadcast reach no single host on the Internet.
    if (privateRange || a[0] >= 224)
        return Reach::PrivateNetwork;
    return Reach::Internet;
}

// Where an address embeds an IPv4 address that a packet sent to it is carried to, that
// address: IPv4-mapped (::ffff:0:0/96), IPv4-compatible (::/96, beyond :: and ::1), SIIT's
// IPv4-translated (::ffff:0:0:0/96), NAT64's well-known prefix (64:ff9b::/96) and 6to4
// (2002::/16, the address in the 32 bits after the prefix). None for any other address.
const unsigned char* embeddedV4(const unsigned char* a)
{
    static const unsigned char mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    static const unsigned char compatible[12] = {};
    static const unsigned char translated[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0};
    static const unsigned char nat64[12] = {0, 0x64, 0xFF, 0x9B, 0, 0, 0, 0, 0, 0, 0, 0};
    // The all-zero prefix matches :: and ::1 as well, so reachOfV6 settles those two before it
    // asks.
    for (const unsigned char* prefix : {mapped, compatible, translated, nat64})
        if (std::memcmp(a, prefix, 12) == 0)
            return a + 12;
    if (a[0] == 0x20 && a[1] == 0x02)
        return a + 2;
    return nullptr;
}

Reach reachOfV6(const unsigned char* a)
{
    static const unsigned char zero[16] = {};
    // :: and ::1.
    if (std::memcmp(a, zero, 15) == 0 && a[15] <= 1)
        return Reach::ThisMachine;
    // An address that carries its packets to an IPv4 address reaches where that one does.
    if (const unsigned char* v4 = embeddedV4(a))
        return reachOfV4(v4);
    static const unsigned char linkLocal[2] = {0xFE, 0x80};
    if (inRange(a, linkLocal, 10))
        return Reach::Link;
    static const unsigned char uniqueLocal[1] = {0xFC};
    // FC with 7 bits covers both FC and FD; FF is multicast.
    if (inRange(a, uniqueLocal, 7) || a[0] == 0xFF)
        return Reach::PrivateNetwork;
    return Reach::Internet;
}

// Words for the refusal sentences.
const char* placeOf(Reach reach)
{
    switch (reach) {
    case Reach::ThisMachine:
        return "this machine";
    case Reach::Link:
        return "the local link";
    case Reach::PrivateNetwork:
        return "a private network";
    case Reach::Internet:
        break;
    }
    return "the Internet";
}

// Per thread, so each thread reads the refusal of its own last request.
thread_local std::string lastRefusal;
} // namespace

Reach ReachOfAddress(const std::string& numeric)
{
    unsigned char bytes[16] = {};
    if (inet_pton(AF_INET, numeric.c_str(), bytes) == 1)
        return reachOfV4(bytes);
    std::string bare = numeric;
    // A bracketed literal as a URL host writes it, "[::1]", becomes "::1"; more than two
    // characters, so "[]" is left and fails.
    if (bare.size() > 2 && bare.front() == '[' && bare.back() == ']')
        bare = bare.substr(1, bare.size() - 2);
    if (inet_pton(AF_INET6, bare.c_str(), bytes) == 1)
        return reachOfV6(bytes);
    // Not an address: nothing it could reach is known, so it is taken as the nearest.
    return Reach::ThisMachine;
}

void SetReachClassifier(ReachClassifier wanted)
{
    std::lock_guard lock(classifierGuard);
    classifier = std::move(wanted);
}

std::string LastRefusal()
{
    return lastRefusal;
}

namespace detail
{
void SetLastRefusal(std::string refusal)
{
    lastRefusal = std::move(refusal);
}

Reach ReachOfSocketAddress(const sockaddr* address)
{
    // Large enough for the text of either family.
    char numeric[INET6_ADDRSTRLEN] = {};
    int port = 0;
    if (address->sa_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(address);
        inet_ntop(AF_INET, &v4->sin_addr, numeric, sizeof numeric);
        port = ntohs(v4->sin_port);
    } else if (address->sa_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(address);
        inet_ntop(AF_INET6, &v6->sin6_addr, numeric, sizeof numeric);
        port = ntohs(v6->sin6_port);
    } else {
        return Reach::ThisMachine; // a local socket
    }
    // The classifier is copied under the lock and called after it, so a slow one holds up no other
    // thread.
    ReachClassifier chosen;
    {
        std::lock_guard lock(classifierGuard);
        chosen = classifier;
    }
    return chosen ? chosen(numeric, port) : ReachOfAddress(numeric);
}

std::string Shown(const Address& address)
{
    // The port is always shown, even the scheme's default.
    return address.scheme + "://" + address.host + ":" + address.port + address.path;
}

std::string RedirectRefusal(const Address& origin, Reach originReach, bool basicInClear,
                            const Address& target, Reach targetReach)
{
    const std::string head = "The server of " + Shown(origin) + " sent the request on to " + Shown(target);
    // Leaving TLS is refused first, whatever the host.
    if (origin.scheme == "https" && target.scheme != "https")
        return head + ", out of TLS; the redirect is not followed.";
    if (target.host == origin.host) {
        // The same host may connect elsewhere after the redirect: it is refused only when nearer
        // than the nearest the origin reached, e.g. an origin on the Internet redirected to the
        // same host now at 10.0.0.1.
        if (targetReach < originReach)
            return head + ", which now leads into " + placeOf(targetReach) +
                   " where the first address led to " + placeOf(originReach) +
                   "; the redirect is not followed.";
        return {};
    }
    if (targetReach != Reach::Internet)
        return head + ", another host in " + placeOf(targetReach) +
               "; a redirect leads to another host only on the Internet, and is not followed.";
    // basicInClear is set only for plain http to a loopback host; a loopback target keeps the
    // password on this machine.
    if (basicInClear && target.scheme != "https" && !IsLoopbackHost(target.host))
        return head + ", where a password would cross the network in clear; the redirect is not followed.";
    return {};
}

RedirectGuard::RedirectGuard(CURL* handle, Address origin, bool basicInClear)
    : handle_(handle), origin_(std::move(origin)), basicInClear_(basicInClear)
{
    // The guard is passed to libcurl as `this`, so it must live as long as the handle;
    // HandleDeleter deletes it after the cleanup.
    curl_easy_setopt(handle, CURLOPT_OPENSOCKETFUNCTION, &RedirectGuard::open);
    curl_easy_setopt(handle, CURLOPT_OPENSOCKETDATA, this);
    curl_easy_setopt(handle, CURLOPT_PREREQFUNCTION, &RedirectGuard::beforeRequest);
    curl_easy_setopt(handle, CURLOPT_PREREQDATA, this);
}

int RedirectGuard::beforeRequest(void* self, char* connectedTo, char*, int port, int)
{
    // A redirect may reuse a connection, a proxy's above all, and then opens none.
    sockaddr_storage address{};
    auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
    // The text libcurl gives is rebuilt as a socket address so that both callbacks go through
    // allows; text that is no IP address becomes AF_UNIX, which counts as this machine.
    if (inet_pton(AF_INET, connectedTo, &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(uint16_t(port));
    } else if (inet_pton(AF_INET6, connectedTo, &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(uint16_t(port));
    } else {
        address.ss_family = AF_UNIX;
    }
    auto* guard = static_cast<RedirectGuard*>(self);
    return guard->allows(reinterpret_cast<const sockaddr*>(&address)) ? CURL_PREREQFUNC_OK
                                                                      : CURL_PREREQFUNC_ABORT;
}

curl_socket_t RedirectGuard::open(void* self, curlsocktype purpose, curl_sockaddr* address)
{
    auto* guard = static_cast<RedirectGuard*>(self);
    // Only connections for the transfer itself are checked; CURL_SOCKET_BAD makes libcurl fail the
    // connection. SOCK_CLOEXEC keeps the socket out of child processes.
    if (purpose == CURLSOCKTYPE_IPCXN && !guard->allows(&address->addr))
        return CURL_SOCKET_BAD;
    return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

bool RedirectGuard::allows(const sockaddr* address)
{
    const Reach reach = ReachOfSocketAddress(address);
    long redirects = 0;
    // The redirect count tells a connection for the address asked for from one made after a
    // redirect.
    curl_easy_getinfo(handle_, CURLINFO_REDIRECT_COUNT, &redirects);
    // The address asked for: the user's own; of its addresses the nearest counts.
    if (redirects == 0) {
        originReach_ = std::min(originReach_, reach);
        return true;
    }
    char* now = nullptr;
    curl_easy_getinfo(handle_, CURLINFO_EFFECTIVE_URL, &now);
    // After a redirect the effective URL is the target; one that does not parse is refused with a
    // sentence naming the origin alone.
    const std::optional<Address> target = ParseAddress(now ? now : "");
    std::string refusal = target ? RedirectRefusal(origin_, originReach_, basicInClear_, *target, reach)
                                 : "The server of " + Shown(origin_) +
                                       " sent the request on to an address this client does not "
                                       "speak to; the redirect is not followed.";
    if (refusal.empty())
        return true;
    // Kept for Outcome, which turns it into LastRefusal once libcurl reports the failure.
    refusal_ = std::move(refusal);
    return false;
}
} // namespace detail
} // namespace webdav

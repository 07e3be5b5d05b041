// A WebDAV client: documents move between a server and the caller in libcurl's blocks
// (never whole in memory), and a folder is listed one level deep.
//
// Only http:// and https:// addresses are spoken to, redirects included, and only as they
// are written: an address with a query or a fragment is refused, as the request would go to
// another one. TLS certificates are always verified. Logins come from the user's netrc file
// alone; an address carrying a password is refused, and Basic authentication is offered only
// over https or to a loopback host, so a password never crosses the network in clear.
// Nothing here logs, and no result carries an address but a refused redirect's message.
//
// Redirects (at most 5) go only where the user's own address could have gone:
//   - to the same host (as written, any port): always, unless the address connected there
//     lies nearer this machine than the one the request first connected to (a name that
//     resolves anew into this machine or the local network);
//   - to another host: only when the address connected lies on the Internet, never into
//     this machine (loopback), the link (link-local) or a private network, whatever the
//     first address was;
//   - never from https to plain http, and never from a request that offers Basic in clear
//     (plain http to a loopback host) to plain http on another, non-loopback host.
// Every connection is checked as it is opened, and every request as it is sent, against the
// address actually connected (a proxy's, where the environment names one), so a name
// resolving one way when asked and another when connected changes nothing. A refused
// redirect sends nothing to its target and answers E_ACCESSDENIED; LastRefusal then names
// both addresses.
//
// Results are HRESULTs:
//   S_OK                      the server accepted the request (2xx)
//   STG_E_FILENOTFOUND        404          STG_E_PATHNOTFOUND       409 (missing parent)
//   STG_E_FILEALREADYEXISTS   412          STG_E_LOCKVIOLATION      423
//   STG_E_MEDIUMFULL          507
//   E_FAIL                    401, 403, any other status, a connection or TLS failure, a
//                             body shorter than announced, a listing that is not one, a
//                             request that stalled or a listing that ran too long (Limits)
//   E_INVALIDARG              an address that is not one this client speaks to
//   E_ABORT                   the caller's sink or source asked to stop
//   E_ACCESSDENIED            a redirect the rule above does not follow (LastRefusal says why)
#pragma once

#include "com/types.h"

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace webdav
{
// An http:// or https:// address with a host, without a password (a user name, which
// picks the netrc entry, is allowed), a query or a fragment.
bool IsSupportedAddress(std::string_view address);

// When a request that makes no headway ends (E_FAIL). A server that accepts and stays
// silent, or sends a byte now and then, would otherwise hold the caller for good.
struct Limits {
    long connectSeconds = 30;
    // Fewer than lowSpeedBytes a second, either way, for lowSpeedSeconds in a row: stalled.
    long lowSpeedBytes = 1024;
    long lowSpeedSeconds = 30;
    // A listing whole, whatever its speed: it is read to the end before anything shows.
    long listingMilliseconds = 120000;
};
// The limits requests start with; tests set short ones.
Limits CurrentLimits();
void SetLimits(const Limits& limits);

// How far an address reaches from this machine, nearest first.
enum class Reach { ThisMachine, Link, PrivateNetwork, Internet };
// The reach of a numeric address ("127.0.0.1", "::1"): loopback and unspecified addresses
// are this machine; 169.254/16 and fe80::/10 the link; 10/8, 172.16/12, 192.168/16,
// 100.64/10, 198.18/15, fc00::/7, multicast and the reserved ranges a private network; the rest the
// Internet. An IPv6 address that embeds an IPv4 one its packets are carried to (IPv4-mapped
// and -compatible, SIIT's ::ffff:0:0:0/96, NAT64's 64:ff9b::/96, 6to4's 2002::/16) reaches
// where that IPv4 address does.
Reach ReachOfAddress(const std::string& numeric);
// Decides the reach of each address a request connects to, in place of ReachOfAddress; tests
// stand a port of 127.0.0.1 for a host elsewhere. An empty one restores ReachOfAddress.
using ReachClassifier = std::function<Reach(const std::string& numeric, int port)>;
void SetReachClassifier(ReachClassifier classifier);

// Why the latest request on this thread answered E_ACCESSDENIED: a sentence naming the
// address asked for and the one the server sent the request on to. Empty after any other
// answer.
std::string LastRefusal();

// `name` as one path segment: every byte but the unreserved ones percent-encoded, so
// "?", "#" and "%" stay inside it. Empty for "", "." and ".." and for a name holding "/"
// or "\", which servers may take for a separator even when encoded.
std::string EncodeSegment(std::string_view name);

// Receives the body of a download in order; false stops the transfer (E_ABORT).
using Sink = std::function<bool(const char* data, size_t size)>;

// Gives the body of an upload.
class Source
{
  public:
    virtual ~Source() = default;
    // Fills up to `capacity` bytes: the count given (0 at the end), none to stop (E_ABORT).
    virtual std::optional<size_t> Read(char* buffer, size_t capacity) = 0;
    // Starts again from the first byte (the body is sent again after an authentication
    // round); false when it cannot.
    virtual bool Rewind() = 0;
};

// Asked on the calling thread while a request runs, also while it only waits for the
// server (about once a second then): `done` bytes of the body moved so far (sent for a PUT,
// received otherwise) of `total` (0 while unknown). False stops the request (E_ABORT), so a
// user can cancel a request that a server keeps waiting.
using Progress = std::function<bool(uint64_t done, uint64_t total)>;

// GET: the body goes to `sink` only when the server answers with success.
HRESULT Get(const std::string& address, const Sink& sink, const Progress& progress = {});

// PUT of `length` bytes from `source`, or with UnknownLength of what `source` gives until it
// gives 0 (sent in chunks). With `createOnly` an existing document is kept and the answer
// is STG_E_FILEALREADYEXISTS.
constexpr uint64_t UnknownLength = UINT64_MAX;
HRESULT Put(const std::string& address, Source& source, uint64_t length, bool createOnly,
            const Progress& progress = {});

struct Entry {
    std::string address; // absolute, as the server wrote it
    std::string name;    // the address's last segment, percent-decoded
    bool folder = false;
    std::optional<uint64_t> length;
    std::optional<std::time_t> modified;
};

// The documents and folders directly inside the folder at `address` (PROPFIND, depth 1),
// in the server's order. The folder itself and whatever the server names outside it or
// with a name that is no name ("", ".", "..", a "/" inside) are left out. An answer over
// MaxListingBytes fails.
constexpr size_t MaxListingBytes = size_t(64) << 20;
HRESULT List(const std::string& address, std::vector<Entry>& entries, const Progress& progress = {});

// The same listing, each entry handed to `onEntry` as soon as its response is read, so a
// caller that keeps entries in a form of its own never holds them twice. Whether the
// listing as a whole is one is known only at its end: on any result but S_OK the caller
// drops what it was handed.
using EntrySink = std::function<void(Entry&& entry)>;
HRESULT ListEach(const std::string& address, const EntrySink& onEntry, const Progress& progress = {});
} // namespace webdav

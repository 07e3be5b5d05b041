// Addresses as the client checks and compares them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace webdav::detail
{
// The parts of an absolute http(s) address that the client looks at.
struct Address {
    std::string scheme; // lower case
    std::string host;   // lower case
    std::string port;   // the scheme's default when not written
    bool hasUser = false;
    bool hasPassword = false;
    bool hasQueryOrFragment = false; // "?" or "#" written, even with nothing after it
    std::string path;                // as written (percent-encoded), "/" at least
    std::string whole;               // the address without query and fragment
};

// None for anything but an absolute http:// or https:// address with a host.
std::optional<Address> ParseAddress(std::string_view text);
// `reference` (absolute, or a path as servers write in listings) against `base`; dot
// segments removed.
std::optional<Address> Resolve(const Address& base, std::string_view reference);

// 127.0.0.0/8, ::1 or "localhost".
bool IsLoopbackHost(std::string_view host);

// The path's segments, each percent-decoded; a trailing "/" gives no empty segment.
std::vector<std::string> DecodedSegments(std::string_view path);
std::string PercentDecode(std::string_view text);
} // namespace webdav::detail

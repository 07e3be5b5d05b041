/*
 * Reads and compares http(s) addresses through libcurl's URL API. ParseAddress and Resolve each
 * load text into a CURLU handle, which a unique_ptr frees, and hand it to describe. describe
 * copies the parts into an Address, lowercases scheme and host, and rebuilds the whole address
 * after clearing query and fragment. Resolve sets the base's whole address first and the reference
 * second, so libcurl resolves the reference against the base. PercentDecode, DecodedSegments and
 * IsLoopbackHost work on plain text and never touch libcurl.
 */
#include "address.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace webdav::detail
{
namespace
{
struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using Url = std::unique_ptr<CURLU, UrlDeleter>;

// Gives none when libcurl fails or has no such part; the string libcurl allocates is copied, then
// released with curl_free.
std::optional<std::string> part(CURLU* url, CURLUPart which, unsigned flags = 0)
{
    char* text = nullptr;
    if (curl_url_get(url, which, &text, flags) != CURLUE_OK || !text)
        return std::nullopt;
    std::string result(text);
    curl_free(text);
    return result;
}

// Servers and users write spaces unencoded at times; they are sent as %20.
constexpr unsigned setFlags = CURLU_ALLOW_SPACE | CURLU_URLENCODE;

std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

std::optional<Address> describe(CURLU* url)
{
    Address address;
    const std::optional<std::string> scheme = part(url, CURLUPART_SCHEME);
    const std::optional<std::string> host = part(url, CURLUPART_HOST);
    const std::optional<std::string> port = part(url, CURLUPART_PORT, CURLU_DEFAULT_PORT);
    if (!scheme || !host || host->empty() || !port)
        return std::nullopt;
    address.scheme = lower(*scheme);
    if (address.scheme != "http" && address.scheme != "https")
        return std::nullopt;
    address.host = lower(*host);
    address.port = *port;
    address.hasUser = part(url, CURLUPART_USER).has_value();
    address.hasPassword = part(url, CURLUPART_PASSWORD).has_value();
    address.path = part(url, CURLUPART_PATH).value_or("/");
    if (address.path.empty())
        address.path = "/";
    // The whole address without query or fragment, which name no other document.
    curl_url_set(url, CURLUPART_QUERY, nullptr, 0);
    curl_url_set(url, CURLUPART_FRAGMENT, nullptr, 0);
    const std::optional<std::string> whole = part(url, CURLUPART_URL);
    if (!whole)
        return std::nullopt;
    address.whole = *whole;
    return address;
}

// Only an address that names its scheme: a bare host is not taken for http.
bool namesScheme(std::string_view text)
{
    // A "://" at position 0 has no scheme before it, so "://h" is refused.
    const size_t colon = text.find("://");
    return colon != std::string_view::npos && colon > 0;
}
} // namespace

std::optional<Address> ParseAddress(std::string_view text)
{
    // A NUL would end the C string handed to libcurl early, so text holding one is refused rather
    // than cut short.
    if (!namesScheme(text) || text.find('\0') != std::string_view::npos)
        return std::nullopt;
    Url url(curl_url());
    if (!url || curl_url_set(url.get(), CURLUPART_URL, std::string(text).c_str(), setFlags) != CURLUE_OK)
        return std::nullopt;
    std::optional<Address> address = describe(url.get());
    // Outside the query and the fragment these two are always encoded.
    if (address)
        address->hasQueryOrFragment = text.find_first_of("?#") != std::string_view::npos;
    return address;
}

std::optional<Address> Resolve(const Address& base, std::string_view reference)
{
    if (reference.find('\0') != std::string_view::npos)
        return std::nullopt;
    Url url(curl_url());
    // The base is set without encoding flags, since its whole address is libcurl's own output;
    // setting the reference on the same handle then resolves it against that base.
    if (!url || curl_url_set(url.get(), CURLUPART_URL, base.whole.c_str(), 0) != CURLUE_OK ||
        curl_url_set(url.get(), CURLUPART_URL, std::string(reference).c_str(), setFlags) != CURLUE_OK)
        return std::nullopt;
    return describe(url.get());
}

bool IsLoopbackHost(std::string_view host)
{
    if (host == "localhost" || host == "[::1]" || host == "::1")
        return true;
    if (!host.starts_with("127."))
        return false;
    int dots = 0;
    for (char c : host) {
        if (c == '.')
            ++dots;
        else if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    }
    return dots == 3;
}

std::string PercentDecode(std::string_view text)
{
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // A "%" without two hex digits after it is kept as written, so "%4" and "%zz" pass through
        // unchanged.
        if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
            // "%41" gives 'A' and "%2F" gives '/', so a decoded segment can hold a slash.
            result.push_back(char(hex(text[i + 1]) * 16 + hex(text[i + 2])));
            i += 2;
        } else {
            result.push_back(text[i]);
        }
    }
    return result;
}

std::vector<std::string> DecodedSegments(std::string_view path)
{
    std::vector<std::string> segments;
    // "/a/b%20c/" gives "a" and "b c"; the leading slash is skipped, and "a//b" keeps an empty
    // segment between "a" and "b".
    size_t start = path.starts_with('/') ? 1 : 0;
    while (start < path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        segments.push_back(PercentDecode(path.substr(start, end - start)));
        start = end + 1;
    }
    return segments;
}
} // namespace webdav::detail

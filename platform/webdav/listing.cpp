// PROPFIND, depth 1, read into entries as the answer arrives.
#include "listing.h"

#include "request.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <ctime>
#include <limits>

namespace webdav
{
namespace
{
constexpr char propfindBody[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                                "<D:propfind xmlns:D=\"DAV:\"><D:prop>"
                                "<D:resourcetype/><D:getcontentlength/><D:getlastmodified/>"
                                "</D:prop></D:propfind>";

struct Answer {
    Answer(CURL* h, const detail::Address& folder, const EntrySink& onEntry)
        : handle(h), children(folder), document([this, &onEntry](const detail::Response& response) {
              if (std::optional<Entry> entry = children.EntryOf(response))
                  onEntry(std::move(*entry));
          })
    {
    }
    CURL* handle;
    detail::FolderChildren children;
    detail::Multistatus document;
    size_t received = 0;

    static size_t write(char* data, size_t size, size_t count, void* self)
    {
        auto* answer = static_cast<Answer*>(self);
        const size_t bytes = size * count;
        if (detail::Status(answer->handle) != 207)
            return bytes;
        answer->received += bytes;
        if (answer->received > MaxListingBytes)
            return CURL_WRITEFUNC_ERROR;
        // A document that stopped parsing is refused at the end; the rest is not read.
        return answer->document.Feed(data, bytes) ? bytes : CURL_WRITEFUNC_ERROR;
    }
};
} // namespace

namespace detail
{
namespace
{
bool isXmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Characters that the address parser keeps as they are in a path: an href of only these,
// without dot segments, is the path it names.
bool keptAsWritten(std::string_view path)
{
    static constexpr auto kept = [] {
        std::array<bool, 256> table{};
        for (int c = 0; c < 256; ++c)
            table[size_t(c)] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        for (const char c : std::string_view("-._~!$&'()*+,;=:@/%"))
            table[static_cast<unsigned char>(c)] = true;
        return table;
    }();
    for (const char c : path)
        if (!kept[static_cast<unsigned char>(c)])
            return false;
    return path.find("/./") == std::string_view::npos && path.find("/../") == std::string_view::npos &&
           !path.ends_with("/.") && !path.ends_with("/..");
}
// Days from 1970-01-01 to the first of `month` (0-11) of `year`, proleptic Gregorian
// calendar: what timegm counts, without its time zone machinery, which a long listing
// would otherwise spend much of its time in.
int64_t daysToMonth(int64_t year, int month)
{
    static constexpr int before[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int64_t past = year - 1; // whole years before this one, counted from year 1
    const int64_t days =
        past * 365 + past / 4 - past / 100 + past / 400 + before[month] + (leap && month > 1);
    constexpr int64_t toEpoch = 719162; // days from 0001-01-01 to 1970-01-01
    return days - toEpoch;
}
// A date as servers write getlastmodified ("Sun, 06 Nov 1994 08:49:37 GMT"), read without
// libcurl's general date parser, which a long listing would otherwise spend much of its
// time in; none for any other form.
std::optional<std::time_t> httpDate(std::string_view text)
{
    static constexpr char months[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
    auto number = [&](size_t at, size_t digits) -> int {
        int value = 0;
        for (size_t i = at; i < at + digits; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return -1;
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    if (text.size() != 29 || text[3] != ',' || text[4] != ' ' || text[7] != ' ' || text[11] != ' ' ||
        text[16] != ' ' || text[19] != ':' || text[22] != ':' || text.substr(25) != " GMT")
        return std::nullopt;
    const std::string_view month = text.substr(8, 3);
    size_t index = 0;
    while (index < 12 && std::string_view(months + index * 3, 3) != month)
        ++index;
    const int day = number(5, 2), year = number(12, 4), hour = number(17, 2), minute = number(20, 2),
              second = number(23, 2);
    if (index == 12 || day < 1 || day > 31 || year < 1970 || hour < 0 || hour > 23 || minute < 0 ||
        minute > 59 || second < 0 || second > 60)
        return std::nullopt;
    // A day past the month's end, or second 60, runs on into the next, as timegm has it.
    const int64_t days = daysToMonth(year, int(index)) + day - 1;
    return std::time_t(((days * 24 + hour) * 60 + minute) * 60 + second);
}
} // namespace

std::optional<uint64_t> ContentLength(std::string_view text)
{
    while (!text.empty() && isXmlSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isXmlSpace(text.back()))
        text.remove_suffix(1);
    if (text.empty())
        return std::nullopt;
    constexpr uint64_t most = uint64_t(std::numeric_limits<int64_t>::max());
    uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        const uint64_t digit = uint64_t(c - '0');
        if (value > (most - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

std::optional<Address> FolderAddress(const std::string& address)
{
    std::optional<Address> folder = ParseAddress(address);
    if (folder && !folder->path.ends_with('/'))
        folder = Resolve(*folder, folder->path + "/");
    return folder;
}

FolderChildren::FolderChildren(Address folder)
    : folder_(std::move(folder)), segments_(DecodedSegments(folder_.path))
{
    if (folder_.whole.ends_with(folder_.path))
        origin_ = folder_.whole.substr(0, folder_.whole.size() - folder_.path.size());
}

// Most servers write each href as the folder's absolute path (or whole address) followed by
// the child's name: such an href is read here without the address parser, which a listing of many
// thousands of entries would otherwise spend most of its time in.
std::optional<std::string> FolderChildren::fastAddress(std::string_view href) const
{
    if (origin_.empty())
        return std::nullopt;
    std::string_view path = href;
    if (path.starts_with(origin_) && path.size() > origin_.size() && path[origin_.size()] == '/')
        path.remove_prefix(origin_.size());
    if (!path.starts_with(folder_.path) || path.size() == folder_.path.size() || !keptAsWritten(path))
        return std::nullopt;
    std::string address;
    address.reserve(origin_.size() + path.size());
    return address.append(origin_).append(path);
}

std::optional<Entry> FolderChildren::EntryOf(const Response& response) const
{
    const std::string& href = response.href;
    // One pass over the href (find_first_of would search the set once per character).
    const bool queryOrFragment =
        std::any_of(href.begin(), href.end(), [](char c) { return c == '?' || c == '#'; });
    if (!response.found || !response.intact || href.empty() || queryOrFragment)
        return std::nullopt;
    Entry entry;
    std::string name;
    if (std::optional<std::string> fast = fastAddress(href)) {
        std::string_view rest = std::string_view(*fast).substr(origin_.size() + folder_.path.size());
        if (rest.ends_with('/'))
            rest.remove_suffix(1);
        if (rest.find('/') != std::string_view::npos)
            return std::nullopt;
        name = PercentDecode(rest);
        entry.address = std::move(*fast);
    } else {
        const std::optional<Address> address = Resolve(folder_, href);
        if (!address || address->scheme != folder_.scheme || address->host != folder_.host ||
            address->port != folder_.port)
            return std::nullopt;
        std::vector<std::string> segments = DecodedSegments(address->path);
        if (segments.size() != segments_.size() + 1 ||
            !std::equal(segments_.begin(), segments_.end(), segments.begin()))
            return std::nullopt;
        entry.address = address->whole;
        name = std::move(segments.back());
    }
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos)
        return std::nullopt;
    entry.name = std::move(name);
    entry.folder = response.collection;
    entry.length = ContentLength(response.length);
    if (!response.modified.empty()) {
        entry.modified = httpDate(response.modified);
        const time_t modified =
            entry.modified ? *entry.modified : curl_getdate(response.modified.c_str(), nullptr);
        if (modified != -1)
            entry.modified = modified;
    }
    return entry;
}
} // namespace detail

HRESULT List(const std::string& address, std::vector<Entry>& entries, const Progress& progress)
{
    entries.clear();
    const HRESULT hr = ListEach(
        address, [&entries](Entry&& entry) { entries.push_back(std::move(entry)); }, progress);
    if (FAILED(hr))
        entries.clear();
    return hr;
}

HRESULT ListEach(const std::string& address, const EntrySink& onEntry, const Progress& progress)
{
    const std::optional<detail::Address> folder = detail::FolderAddress(address);
    detail::Handle handle = detail::OpenHandle(address);
    if (!folder || !handle)
        return E_INVALIDARG;
    Answer answer(handle.get(), *folder, onEntry);
    detail::Headers headers(curl_slist_append(nullptr, "Depth: 1"));
    curl_slist* more =
        headers ? curl_slist_append(headers.get(), "Content-Type: application/xml; charset=utf-8") : nullptr;
    if (!more)
        return E_OUTOFMEMORY;
    CURL* h = handle.get();
    curl_easy_setopt(h, CURLOPT_URL, folder->whole.c_str());
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, "PROPFIND");
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, propfindBody);
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE, long(sizeof propfindBody - 1));
    // A redirected PROPFIND stays a PROPFIND with its body.
    curl_easy_setopt(h, CURLOPT_POSTREDIR, long(CURL_REDIR_POST_ALL));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Answer::write);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &answer);
    // A listing is read whole before it is shown: it may not run on for ever, even at a
    // speed above the stall limit.
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, CurrentLimits().listingMilliseconds);
    detail::ProgressWatch watch{&progress};
    detail::WatchProgress(h, watch);
    const CURLcode code = curl_easy_perform(h);
    HRESULT hr = detail::Outcome(h, code, watch.aborted);
    if (SUCCEEDED(hr) && (detail::Status(h) != 207 || !answer.document.Finish()))
        hr = E_FAIL;
    return hr;
}
} // namespace webdav

// PROPFIND, depth 1, read into entries as the answer arrives.
#include "listing.h"

#include "request.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace webdav
{
namespace
{
constexpr char propfindBody[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                                "<D:propfind xmlns:D=\"DAV:\"><D:prop>"
                                "<D:resourcetype/><D:getcontentlength/><D:getlastmodified/>"
                                "</D:prop></D:propfind>";

struct Answer {
    explicit Answer(CURL* h) : handle(h) {}
    CURL* handle;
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
// The response as an entry directly inside `folder`, or none.
std::optional<Entry> childEntry(const Address& folder, const std::vector<std::string>& folderSegments,
                                const Response& response)
{
    if (!response.found || response.href.empty())
        return std::nullopt;
    const std::optional<Address> address = Resolve(folder, response.href);
    if (!address || address->scheme != folder.scheme || address->host != folder.host || address->port != folder.port)
        return std::nullopt;
    const std::vector<std::string> segments = DecodedSegments(address->path);
    if (segments.size() != folderSegments.size() + 1 ||
        !std::equal(folderSegments.begin(), folderSegments.end(), segments.begin()))
        return std::nullopt;
    const std::string& name = segments.back();
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos)
        return std::nullopt;
    Entry entry;
    entry.address = address->whole;
    entry.name = name;
    entry.folder = response.collection;
    if (!response.length.empty()) {
        char* end = nullptr;
        const unsigned long long length = std::strtoull(response.length.c_str(), &end, 10);
        if (end && *end == '\0' && response.length[0] != '-')
            entry.length = length;
    }
    if (!response.modified.empty()) {
        const time_t modified = curl_getdate(response.modified.c_str(), nullptr);
        if (modified != -1)
            entry.modified = modified;
    }
    return entry;
}
} // namespace

std::optional<Address> FolderAddress(const std::string& address)
{
    std::optional<Address> folder = ParseAddress(address);
    if (folder && !folder->path.ends_with('/'))
        folder = Resolve(*folder, folder->path + "/");
    return folder;
}

std::vector<Entry> ChildEntries(const Address& folder, const std::vector<Response>& responses)
{
    const std::vector<std::string> folderSegments = DecodedSegments(folder.path);
    std::vector<Entry> entries;
    for (const Response& response : responses)
        if (std::optional<Entry> entry = childEntry(folder, folderSegments, response))
            entries.push_back(std::move(*entry));
    return entries;
}
} // namespace detail

HRESULT List(const std::string& address, std::vector<Entry>& entries, const Progress& progress)
{
    entries.clear();
    const std::optional<detail::Address> folder = detail::FolderAddress(address);
    detail::Handle handle = detail::OpenHandle(address);
    if (!folder || !handle)
        return E_INVALIDARG;
    Answer answer(handle.get());
    detail::Headers headers(curl_slist_append(nullptr, "Depth: 1"));
    curl_slist* more = headers ? curl_slist_append(headers.get(), "Content-Type: application/xml; charset=utf-8") : nullptr;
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
    detail::ProgressWatch watch{&progress};
    detail::WatchProgress(h, watch);
    const CURLcode code = curl_easy_perform(h);
    const HRESULT hr = detail::Outcome(h, code, watch.aborted);
    if (FAILED(hr))
        return hr;
    if (detail::Status(h) != 207 || !answer.document.Finish())
        return E_FAIL;
    entries = detail::ChildEntries(*folder, answer.document.Responses());
    return S_OK;
}
} // namespace webdav

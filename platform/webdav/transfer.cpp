// GET into the caller's sink and PUT from the caller's source.
#include "request.h"
#include "webdav.h"

namespace webdav
{
namespace
{
// Runs one libcurl transfer per call: Get streams a successful response body into the caller's
// Sink, and Put sends the caller's Source as the request body. Each call opens a handle and points
// libcurl's callbacks at a Download or Upload held on its own stack. Those callbacks set aborted
// when the caller's side refuses, and that flag, together with the progress watch's, goes to
// detail::Outcome along with libcurl's code.
struct Download {
    CURL* handle;
    const Sink* sink;
    bool aborted = false;

    // A false from the sink stops the transfer, because CURL_WRITEFUNC_ERROR makes
    // curl_easy_perform fail.
    static size_t write(char* data, size_t size, size_t count, void* self)
    {
        auto* download = static_cast<Download*>(self);
        const size_t bytes = size * count;
        // Bodies of refusals and redirects are no part of the document.
        if (!detail::IsSuccess(detail::Status(download->handle)))
            return bytes;
        // An empty chunk is acknowledged without calling the sink.
        if (bytes == 0 || (*download->sink)(data, bytes))
            return bytes;
        download->aborted = true;
        return CURL_WRITEFUNC_ERROR;
    }
};

struct Upload {
    Source* source;
    bool aborted = false;

    // The count from Read is how many bytes were placed in buffer, and zero tells libcurl the body
    // has ended; an empty optional aborts the upload.
    static size_t read(char* buffer, size_t size, size_t count, void* self)
    {
        auto* upload = static_cast<Upload*>(self);
        const std::optional<size_t> given = upload->source->Read(buffer, size * count);
        if (given)
            return *given;
        upload->aborted = true;
        return CURL_READFUNC_ABORT;
    }
    // libcurl seeks when it must send the body again; only a return to the start is supported, and
    // Rewind does it.
    static int seek(void* self, curl_off_t offset, int origin)
    {
        auto* upload = static_cast<Upload*>(self);
        if (offset != 0 || origin != SEEK_SET)
            return CURL_SEEKFUNC_CANTSEEK;
        return upload->source->Rewind() ? CURL_SEEKFUNC_OK : CURL_SEEKFUNC_FAIL;
    }
};
} // namespace

HRESULT Get(const std::string& address, const Sink& sink, const Progress& progress)
{
    detail::Handle handle = detail::OpenHandle(address);
    if (!handle)
        return E_INVALIDARG;
    // download lives on this frame until after curl_easy_perform, so the pointer handed to libcurl
    // stays valid.
    Download download{handle.get(), &sink};
    curl_easy_setopt(handle.get(), CURLOPT_WRITEFUNCTION, &Download::write);
    curl_easy_setopt(handle.get(), CURLOPT_WRITEDATA, &download);
    detail::ProgressWatch watch{&progress};
    detail::WatchProgress(handle.get(), watch);
    const CURLcode code = curl_easy_perform(handle.get());
    // The aborted flags tell Outcome that the caller's side, not the network, stopped the
    // transfer.
    return detail::Outcome(handle.get(), code, download.aborted || watch.aborted);
}

HRESULT Put(const std::string& address, Source& source, uint64_t length, bool createOnly,
            const Progress& progress)
{
    detail::Handle handle = detail::OpenHandle(address);
    if (!handle)
        return E_INVALIDARG;
    Upload upload{&source};
    detail::Headers headers;
    if (createOnly) {
        // The server then refuses the PUT if the resource already exists; headers stays in scope
        // through the perform, since libcurl reads the list then.
        headers.reset(curl_slist_append(nullptr, "If-None-Match: *"));
        if (!headers)
            return E_OUTOFMEMORY;
        curl_easy_setopt(handle.get(), CURLOPT_HTTPHEADER, headers.get());
    }
    // With CURLOPT_UPLOAD set, libcurl sends the request as a PUT.
    curl_easy_setopt(handle.get(), CURLOPT_UPLOAD, 1L);
    // An unknown length goes in chunks, its end marked by the last.
    const curl_off_t announced = length == UnknownLength ? curl_off_t(-1) : curl_off_t(length);
    curl_easy_setopt(handle.get(), CURLOPT_INFILESIZE_LARGE, announced);
    curl_easy_setopt(handle.get(), CURLOPT_READFUNCTION, &Upload::read);
    curl_easy_setopt(handle.get(), CURLOPT_READDATA, &upload);
    curl_easy_setopt(handle.get(), CURLOPT_SEEKFUNCTION, &Upload::seek);
    curl_easy_setopt(handle.get(), CURLOPT_SEEKDATA, &upload);
    // The answer's body says nothing the status does not.
    curl_easy_setopt(
        handle.get(), CURLOPT_WRITEFUNCTION,
        +[](char*, size_t size, size_t count, void*) -> size_t { return size * count; });
    detail::ProgressWatch watch{.progress = &progress, .sending = true};
    detail::WatchProgress(handle.get(), watch);
    const CURLcode code = curl_easy_perform(handle.get());
    return detail::Outcome(handle.get(), code, upload.aborted || watch.aborted);
}
} // namespace webdav

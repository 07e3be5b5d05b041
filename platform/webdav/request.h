// The libcurl handle every request starts from, and how a finished request answers.
#pragma once

#include "com/types.h"
#include "webdav.h"

#include <curl/curl.h>

#include <memory>
#include <string>

namespace webdav::detail
{
// Also ends the handle's redirect guard (OpenHandle).
struct HandleDeleter {
    void operator()(CURL* handle) const;
};
using Handle = std::unique_ptr<CURL, HandleDeleter>;

struct HeaderDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Headers = std::unique_ptr<curl_slist, HeaderDeleter>;

// A handle for `address` with the safety rules of webdav.h set, redirects guarded; none for
// an address the client does not speak to, or when libcurl cannot make one. Clears this
// thread's LastRefusal.
Handle OpenHandle(const std::string& address);

// The HTTP status of the latest response (0 before any).
long Status(CURL* handle);
bool IsSuccess(long status);

// Has `progress` asked while the request on `handle` runs; `aborted` is set when it says
// stop. `watch` must outlive the request.
struct ProgressWatch {
    const Progress* progress = nullptr;
    // The request's own body is what moves (a PUT); otherwise the answer's body is counted,
    // not the few bytes a PROPFIND sends.
    bool sending = false;
    bool aborted = false;
};
void WatchProgress(CURL* handle, ProgressWatch& watch);

// The answer for a request that ended with `code`: `aborted` when the caller stopped it;
// E_ACCESSDENIED, with LastRefusal set, when its guard refused a redirect.
HRESULT Outcome(CURL* handle, CURLcode code, bool aborted);
} // namespace webdav::detail

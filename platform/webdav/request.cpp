/*
 * Prepares libcurl easy handles for WebDAV requests and turns their results into HRESULTs.
 * OpenHandle refuses addresses with a password, query or fragment, then sets protocols, redirect
 * limits, authentication, TLS checks and the current Limits, and attaches a RedirectGuard through
 * CURLOPT_PRIVATE that HandleDeleter frees with the handle. After a transfer Outcome answers from
 * the abort flag, the guard's refusal, libcurl's error or the HTTP status, and sets the thread's
 * LastRefusal when a redirect was not followed. Limits are process-wide behind a mutex and read
 * once per handle, so SetLimits affects only handles opened later.
 */
#include "request.h"

#include "address.h"
#include "redirects.h"
#include "webdav.h"

#include "com/data_transfer.h"
#include "com/ole.h"

#include <algorithm>
#include <mutex>

namespace webdav
{
bool IsSupportedAddress(std::string_view address)
{
    const std::optional<detail::Address> parsed = detail::ParseAddress(address);
    return parsed && !parsed->hasPassword && !parsed->hasQueryOrFragment;
}

namespace
{
std::mutex limitsGuard;
Limits limits;
} // namespace

Limits CurrentLimits()
{
    std::lock_guard lock(limitsGuard);
    return limits;
}

void SetLimits(const Limits& wanted)
{
    std::lock_guard lock(limitsGuard);
    limits = wanted;
}

std::string EncodeSegment(std::string_view name)
{
    // Servers decode %2F (and some %5C) before they resolve a path: a name with a
    // separator could reach another folder however it is encoded.
    if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string_view::npos)
        return {};
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(name.size() * 3);
    // Only unreserved characters stay as they are; every other byte, each byte of UTF-8 included,
    // becomes %XX in capitals: "a b" gives "a%20b", é (C3 A9) gives "%C3%A9". Hence three bytes
    // reserved per character.
    for (unsigned char c : name) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            encoded.push_back(char(c));
        } else {
            encoded.push_back('%');
            encoded.push_back(digits[c >> 4]);
            encoded.push_back(digits[c & 15]);
        }
    }
    return encoded;
}
} // namespace webdav

namespace webdav::detail
{
namespace
{
// Both the limit given to libcurl and the number named in its refusal.
constexpr long maxRedirects = 5;

void startLibrary()
{
    static std::once_flag once;
    // Global initialisation must run once before any handle; call_once makes that hold across
    // threads.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}
} // namespace

namespace
{
RedirectGuard* guardOf(CURL* handle)
{
    char* guard = nullptr;
    // The guard OpenHandle stored, or null on a handle without one.
    curl_easy_getinfo(handle, CURLINFO_PRIVATE, &guard);
    return reinterpret_cast<RedirectGuard*>(guard);
}
} // namespace

void HandleDeleter::operator()(CURL* handle) const
{
    // Read before cleanup, after which the handle can no longer be asked.
    RedirectGuard* guard = guardOf(handle);
    curl_easy_cleanup(handle);
    delete guard;
}

Handle OpenHandle(const std::string& address)
{
    // Cleared first, so a failure here reports no refusal left by an earlier request.
    SetLastRefusal({});
    const std::optional<Address> parsed = ParseAddress(address);
    if (!parsed || parsed->hasPassword || parsed->hasQueryOrFragment)
        return nullptr;
    startLibrary();
    Handle handle(curl_easy_init());
    if (!handle)
        return nullptr;
    CURL* h = handle.get();
    const bool secure = parsed->scheme == "https";
    const bool loopback = IsLoopbackHost(parsed->host);
    curl_easy_setopt(h, CURLOPT_URL, parsed->whole.c_str());
    // No signals, so that handles can run on any thread.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, maxRedirects);
    // Basic sends the password as it is: only inside TLS or to this machine. Where a
    // redirect may go the guard decides (webdav.h), so that a password offered to this
    // machine never goes elsewhere in clear.
    const bool basicAllowed = secure || loopback;
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // basicInClear holds only for plain http to a loopback host.
    auto* guard = new RedirectGuard(h, *parsed, !secure && loopback);
    curl_easy_setopt(h, CURLOPT_PRIVATE, guard);
    // Digest is always offered; Basic only where basicAllowed holds.
    curl_easy_setopt(h, CURLOPT_HTTPAUTH, basicAllowed ? CURLAUTH_BASIC | CURLAUTH_DIGEST : CURLAUTH_DIGEST);
    curl_easy_setopt(h, CURLOPT_NETRC, long(CURL_NETRC_OPTIONAL));
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 checks that the certificate names the host.
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    const Limits limits = CurrentLimits();
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, limits.connectSeconds);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, limits.lowSpeedBytes);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, limits.lowSpeedSeconds);
    // Without a size limit libcurl reads a Content-Length it cannot hold as no length at all
    // and takes whatever comes before the connection closes for the whole body.
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(INT64_MAX));
    return handle;
}

void WatchProgress(CURL* handle, ProgressWatch& watch)
{
    if (!watch.progress || !*watch.progress)
        return;
    // The unary + makes the lambda a plain function pointer, which the variadic curl_easy_setopt
    // needs.
    auto call = +[](void* self, curl_off_t downTotal, curl_off_t downNow, curl_off_t upTotal,
                    curl_off_t upNow) -> int {
        auto* w = static_cast<ProgressWatch*>(self);
        const curl_off_t done = w->sending ? upNow : downNow;
        const curl_off_t total = w->sending ? upTotal : downTotal;
        // Negative counts are taken as 0; when the callback answers false, the nonzero return
        // makes libcurl stop the transfer, and aborted lets Outcome answer E_ABORT.
        if ((*w->progress)(uint64_t(std::max<curl_off_t>(done, 0)), uint64_t(std::max<curl_off_t>(total, 0))))
            return 0;
        w->aborted = true;
        return 1;
    };
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, call);
    // libcurl keeps the address of watch, which must outlive the transfer.
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &watch);
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
}

long Status(CURL* handle)
{
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    return status;
}

bool IsSuccess(long status)
{
    return status >= 200 && status < 300;
}

HRESULT Outcome(CURL* handle, CURLcode code, bool aborted)
{
    if (aborted)
        return E_ABORT;
    if (code != CURLE_OK) {
        const RedirectGuard* guard = guardOf(handle);
        // A refused connection makes libcurl fail with a connection error of its own, so the
        // guard's refusal is looked at first.
        if (guard && !guard->Refusal().empty()) {
            SetLastRefusal(guard->Refusal());
            return E_ACCESSDENIED;
        }
        // A redirect that is not followed says so, as a refused one does: to what is no Web
        // address (file:, ftp:), or one hop too many.
        long redirects = 0;
        curl_easy_getinfo(handle, CURLINFO_REDIRECT_COUNT, &redirects);
        const char* asked = nullptr;
        curl_easy_getinfo(handle, CURLINFO_EFFECTIVE_URL, &asked);
        const std::string origin = guard ? Shown(guard->Origin()) : std::string(asked ? asked : "");
        if (code == CURLE_TOO_MANY_REDIRECTS) {
            SetLastRefusal("The server of " + origin + " sent the request on more than " +
                           std::to_string(maxRedirects) + " times; the redirects are not followed.");
            return E_ACCESSDENIED;
        }
        // With no redirect the address asked for was already checked, so this case means a
        // redirect to another scheme.
        if (code == CURLE_UNSUPPORTED_PROTOCOL && redirects > 0) {
            const char* location = nullptr;
            curl_easy_getinfo(handle, CURLINFO_REDIRECT_URL, &location);
            if (!location)
                location = asked;
            SetLastRefusal("The server of " + origin + " sent the request on to " +
                           std::string(location ? location : "another address") +
                           ", which is no http or https address; the redirect is not followed.");
            return E_ACCESSDENIED;
        }
        return E_FAIL;
    }
    // Each status the switch names gets its own storage error; any other 2xx is S_OK, and
    // everything else, a 0 from no response too, is E_FAIL.
    switch (const long status = Status(handle)) {
    case 404:
        return STG_E_FILENOTFOUND;
    case 409:
        return STG_E_PATHNOTFOUND;
    case 412:
        return STG_E_FILEALREADYEXISTS;
    case 423:
        return STG_E_LOCKVIOLATION;
    case 507:
        return STG_E_MEDIUMFULL;
    default:
        return IsSuccess(status) ? S_OK : E_FAIL;
    }
}
} // namespace webdav::detail

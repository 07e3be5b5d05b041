/*
 * Implements the download utility's members: each transfer member checks its pointer arguments,
 * then runs its work held through Transfer, where GetInfoStore supplies the session and a store
 * obtained once from it, and the repository helpers do the copying. The session and store are read
 * and written only under lock_, and every call into them is made with the lock released. Errors
 * inside the work are raised by throwing, and the refresh settings are atomics read without the
 * lock.
 */
#include "senterprisedownloadutil.h"

#include "com/client_calls.h"
#include "com/client_query.h"

#include "ruzo_zedu/lib/enterpriseutil.h"
#include "ruzo_zedu/lib/error_layer.h"

#include <strings.h>

namespace
{
constexpr UINT IDS_NO_PLUGIN_FOR_EXTENSION = 517;
constexpr UINT IDS_NO_SESSION = 519;
constexpr UINT IDS_NO_INFOSTORE = 521;
constexpr HRESULT noPluginForExtension = MakeHResult(0x80004021u);

// The kind of document a file extension stands for.
CComVariant KindFromExtension(BSTR extension, LCID locale)
{
    // A null extension is read as empty, since SysStringLen of null is 0; the text is compared
    // whole, dot included, so "rpt" without a dot matches nothing.
    const std::string text =
        com::ToUtf8(std::u16string_view(extension ? extension : u"", SysStringLen(extension)));
    const struct {
        const char* extension;
        const char16_t* kind;
    } kinds[] = {{".rpt", u"QuarzelEnterprise.Report"},
                 {".ccv", u"QuarzelEnterprise.CubeView"},
                 {".wdf", u"QuarzelEnterprise.CubeView"},
                 {".car", u"QuarzelEnterprise.Analysis"}};
    // Matching ignores case, so ".RPT" finds the report kind; two extensions share the cube view
    // kind.
    for (const auto& k : kinds)
        if (strcasecmp(text.c_str(), k.extension) == 0)
            return CComVariant(k.kind);
    // An extension not in the table, an empty one included, ends in an error built from the
    // resource text in the given locale; no kind is returned.
    ThrowErrorFromResource(locale, noPluginForExtension, IDS_NO_PLUGIN_FOR_EXTENSION, SA_SOURCE_FILE,
                           __LINE__);
}
} // namespace

// The session is copied under the lock and asked for its locale only after the lock is dropped.
// With no session, or when GetLocale fails, the answer is 1024; the default is written again after
// a failure so nothing the failed call left behind is used.
LCID CSEnterpriseDownloadUtil::Locale()
{
    com::SharedRef<IEnterpriseSession> session;
    {
        const com::CalloutGuard guard(lock_);
        session = session_;
    }
    LONG locale = 1024;
    if (session && FAILED(session->GetLocale(&locale)))
        locale = 1024;
    return LCID(locale);
}

// The session is asked for its store with no lock held: its code may come back into this
// object, on this thread or another. The store found first is the one kept.
CSEnterpriseDownloadUtil::Use CSEnterpriseDownloadUtil::GetInfoStore()
{
    // Both members are copied in one locked step, so a transfer works with a session and store
    // that were held together.
    Use use;
    {
        const com::CalloutGuard guard(lock_);
        use = {session_, store_};
    }
    // Once a store is kept it is returned without asking the session again, even after
    // put_EnterpriseSession has replaced the session, since that member leaves store_ as it is.
    if (use.store)
        return use;
    // With no session the work ends with E_POINTER and the no-session text in locale 1024.
    if (!use.session)
        ThrowErrorFromResource(1024, E_POINTER, IDS_NO_SESSION, SA_SOURCE_FILE, __LINE__);
    CComPtr<IUnknown> service;
    SA_CHECK(use.session->GetService(CComBSTR(u""), CComBSTR(u"InfoStore"), &service),
             IEnterpriseSession::iid, use.session.get());
    // A GetService that succeeds but hands back no object is refused with the no-store text in the
    // session's locale; if GetLocale fails there the locale stays 1024.
    if (!service) {
        LONG locale = 1024;
        use.session->GetLocale(&locale);
        ThrowErrorFromResource(LCID(locale), E_POINTER, IDS_NO_INFOSTORE, SA_SOURCE_FILE, __LINE__);
    }
    CComPtr<IInfoStore> store;
    SA_CHECK(com::QueryClient(service, store), IUnknown::iid, service);
    // found is declared before the guard, so if it is not the one kept, its store is released only
    // after the lock has been dropped.
    com::SharedRef<IInfoStore> found(std::move(store));
    const com::CalloutGuard guard(lock_);
    // Two threads may both get here; whichever locks first keeps its store, and both return the
    // kept one.
    if (!store_)
        store_ = found;
    use.store = store_;
    return use;
}

// Used by both upload members: the repository refresh setting is passed on as stored, and the
// properties setting as a bool where any value but VARIANT_FALSE counts as true.
void CSEnterpriseDownloadUtil::upload(const VARIANT& source, const VARIANT& reference)
{
    const Use use = GetInfoStore();
    UploadInfoObjectFile(use.session, nullptr, use.store, source, reference, refreshRepositoryOnUpload_,
                         refreshInfoObjectProperties_ != VARIANT_FALSE, false);
}

// A transfer runs the session's and the store's code, which may drop this utility or leave an
// error of its own behind: the utility is held for the whole transfer.
template <class Work> HRESULT CSEnterpriseDownloadUtil::Transfer(Work&& work)
{
    // The utility's download interface is the object held for the call, and the work's result or
    // thrown error becomes the member's HRESULT.
    return CallingClientsGuarded(static_cast<ISEnterpriseDownloadUtil*>(this), work);
}

// A session is a client's object, whose code may drop this utility: both members hold it.
HRESULT CSEnterpriseDownloadUtil::get_EnterpriseSession(IUnknown** session)
{
    // The output is nulled first, so with no session stored the member answers S_OK and a null
    // pointer.
    if (!session)
        return E_POINTER;
    *session = nullptr;
    return com::CallingClients(static_cast<ISEnterpriseDownloadUtil*>(this), [&] {
        com::SharedRef<IEnterpriseSession> held;
        {
            const com::CalloutGuard guard(lock_);
            held = session_;
        }
        if (held)
            return held->QueryInterface(IUnknown::iid, reinterpret_cast<void**>(session));
        return S_OK;
    });
}

HRESULT CSEnterpriseDownloadUtil::put_EnterpriseSession(IUnknown* session)
{
    return com::CallingClients(static_cast<ISEnterpriseDownloadUtil*>(this), [&] {
        CComPtr<IEnterpriseSession> asked;
        // A null argument clears the stored session; an object without the session interface gets
        // E_NOINTERFACE and the stored session stays. The kept store is left as it is in both
        // cases.
        if (session && FAILED(session->QueryInterface(IEnterpriseSession::iid, asked.out())))
            return E_NOINTERFACE;
        // The session replaced is released after the lock.
        com::SharedRef<IEnterpriseSession> held(std::move(asked));
        const com::CalloutGuard guard(lock_);
        std::swap(session_, held);
        return S_OK;
    });
}

HRESULT CSEnterpriseDownloadUtil::DownloadInfoObject(BSTR bsURI, VARIANT* vlocalFile)
{
    if (!bsURI || !vlocalFile)
        return E_POINTER;
    return Transfer([&] {
        const Use use = GetInfoStore();
        // The URI is copied into a variant by its length and passed as the object to fetch, and
        // the caller's variant is passed as the local file.
        DownloadInfoObjectFile(use.session, nullptr, use.store,
                               CComVariant(std::u16string_view(bsURI, SysStringLen(bsURI))), *vlocalFile);
    });
}

HRESULT CSEnterpriseDownloadUtil::UploadInfoObject(VARIANT vlocalFile, BSTR bsURI)
{
    if (!bsURI)
        return E_POINTER;
    // upload takes the local file as source and the URI as the object written.
    return Transfer(
        [&] { upload(vlocalFile, CComVariant(std::u16string_view(bsURI, SysStringLen(bsURI)))); });
}

HRESULT CSEnterpriseDownloadUtil::CreateAndUploadInfoObject(VARIANT vlocalFile, VARIANT vObjParentFolder,
                                                            BSTR bsObjectDisplayName,
                                                            VARIANT vInfoObjectPlugInKey,
                                                            VARIANT_BOOL vbOverwriteIfExists, BSTR* pbsURI)
{
    // Only the name and output pointers are checked; the plug-in key is passed as the new object's
    // kind, and the overwrite flag becomes a bool where any value but VARIANT_FALSE is true.
    if (!bsObjectDisplayName || !pbsURI)
        return E_POINTER;
    return Transfer([&] {
        const Use use = GetInfoStore();
        CreateAndUploadInfoObjectFile(use.session, nullptr, use.store, vInfoObjectPlugInKey, vObjParentFolder,
                                      bsObjectDisplayName, vlocalFile, vbOverwriteIfExists != VARIANT_FALSE,
                                      refreshRepositoryOnUpload_, true, false, pbsURI);
    });
}

HRESULT CSEnterpriseDownloadUtil::put_RefreshRepositoryOnUpload(VARIANT_BOOL refresh)
{
    // Any value with a non-zero low 16 bits stores 1, otherwise 0; the initial
    // leaveRefreshAsStored value holds only until the first put.
    refreshRepositoryOnUpload_ = (refresh & 0xFFFF) != 0 ? 1 : 0;
    return S_OK;
}

HRESULT CSEnterpriseDownloadUtil::get_RefreshRepositoryOnUpload(VARIANT_BOOL* refresh)
{
    // The getter reports VARIANT_TRUE only for 1, so before any put the initial 65535 reads as
    // VARIANT_FALSE.
    if (!refresh)
        return E_POINTER;
    *refresh = refreshRepositoryOnUpload_ == 1 ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT CSEnterpriseDownloadUtil::put_RefreshInfoObjectProperties(VARIANT_BOOL refresh)
{
    // Stored as given, so any non-zero value reads back unchanged and counts as true in upload.
    refreshInfoObjectProperties_ = refresh;
    return S_OK;
}

HRESULT CSEnterpriseDownloadUtil::get_RefreshInfoObjectProperties(VARIANT_BOOL* refresh)
{
    if (!refresh)
        return E_POINTER;
    *refresh = refreshInfoObjectProperties_;
    return S_OK;
}

HRESULT CSEnterpriseDownloadUtil::DownloadFile(VARIANT vObjFile, BSTR localFilename)
{
    if (!localFilename)
        return E_POINTER;
    return Transfer([&] {
        const Use use = GetInfoStore();
        // The same helper as DownloadInfoObject: the caller's variant names the object and the
        // file name becomes the local file variant.
        DownloadInfoObjectFile(use.session, nullptr, use.store, vObjFile,
                               CComVariant(std::u16string_view(localFilename, SysStringLen(localFilename))));
    });
}

HRESULT CSEnterpriseDownloadUtil::UploadFile(BSTR FileName, VARIANT vObj)
{
    if (!FileName)
        return E_POINTER;
    // The file name becomes the source variant and the caller's variant names the object written.
    return Transfer(
        [&] { upload(CComVariant(std::u16string_view(FileName, SysStringLen(FileName))), vObj); });
}

HRESULT CSEnterpriseDownloadUtil::CreateAndUploadFile(BSTR localFilename, VARIANT vObjDirectory,
                                                      BSTR fileDisplayName, BSTR extension,
                                                      VARIANT_BOOL vbOverwriteIfExists, VARIANT* pvObjFile)
{
    return Transfer([&]() -> HRESULT {
        // The store is obtained before the extension is looked up, so a missing session is
        // reported first; a null local file name is passed as an empty path, and an unknown
        // extension ends the work before anything is uploaded.
        const Use use = GetInfoStore();
        const CComVariant kind = KindFromExtension(extension, Locale());
        CComBSTR uri;
        CreateAndUploadInfoObjectFile(use.session, nullptr, use.store, kind, vObjDirectory, fileDisplayName,
                                      CComVariant(std::u16string_view(localFilename ? localFilename : u"",
                                                                      SysStringLen(localFilename))),
                                      vbOverwriteIfExists != VARIANT_FALSE, refreshRepositoryOnUpload_, true,
                                      false, &uri);
        // With no output pointer the upload still happens and the address is dropped.
        if (!pvObjFile)
            return S_OK;
        CComVariant address;
        // address takes ownership of the string through Detach, so it is freed when address goes
        // out of scope while VariantCopy gives the caller its own copy.
        address.vt = VT_BSTR;
        address.bstrVal = uri.Detach();
        // The caller's value holds the address before what it held is let go: that object's
        // Release may free the caller's storage or this object, or leave an error of its own.
        return VariantCopy(pvObjFile, &address);
    });
}

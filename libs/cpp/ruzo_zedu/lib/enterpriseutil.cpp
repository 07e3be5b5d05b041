/*
 * Finds repository objects from references (numeric ids, CUID URIs, other URIs via a resolver, or
 * object pointers) in the info store, and moves stored files into and out of them. Lookups build
 * query text from a number or a single-quoted name and take the first match. Uploads resolve the
 * target, put the source into the object's first file slot (adding one, or replacing the existing
 * one; byte arrays go through a temporary file) and then commit the owning list. ParseCuidUri,
 * MakeCuidUri and CreateSessionManager return HRESULTs; the other entry points report failures
 * through THROW_HR and SA_CHECK.
 */
#include "enterpriseutil.h"

#include "error_layer.h"
#include "token_iterator.h"

#include "com/client_query.h"
#include "com/runtime.h"
#include "com/safearray.h"
#include "com/utf.h"
#include "com/variant_reference.h"

#include <filesystem>
#include <strings.h>
#include <unistd.h>

namespace
{

constexpr LCID language = 0x400;
constexpr const char* reportKind = "QuarzelEnterprise.Report";
constexpr const OLECHAR* folderKind = u"QuarzelEnterprise.Folder";
// Raised by DownloadInfoObjectFile when the object has no stored file to copy.
constexpr HRESULT noStoredFile = HRESULT_FROM_WIN32(2);
// Raised by CreateAndUploadInfoObjectFile when a child of that name already exists and overwrite
// is false.
constexpr HRESULT documentExists = HRESULT_FROM_WIN32(80);
constexpr HRESULT folderExists = HRESULT_FROM_WIN32(5010);

// Every error this file raises itself carries the fixed `language` value and the source position
// of the failing line.
#define THROW_HR(hr) ThrowError(language, (hr), nullptr, SA_SOURCE_FILE, __LINE__)
// A client's success that hands over no object is a failure of the client's.
#define THROW_IF_NONE(object)                                                                                \
    do {                                                                                                     \
        if (!(object))                                                                                       \
            THROW_HR(E_POINTER);                                                                             \
    } while (false)

// Turns text into a single-quoted query literal, with any embedded quote written as two quotes.
// Null text becomes an empty literal. A null result from Quote is reported as out of memory.
std::u16string quoted(const OLECHAR* text)
{
    TokenIterator quoting;
    quoting.SetQuote(u"'");
    quoting.SetEscapedQuote(u"''");
    const auto result = quoting.Quote(text ? text : u"");
    if (!result)
        THROW_HR(E_OUTOFMEMORY);
    return *result;
}

std::u16string number(LONG value)
{
    // Goes through ULONG, so a negative id prints as its unsigned wrap-around instead of with a
    // minus sign.
    return com::ToUtf16(std::to_string(static_cast<ULONG>(value)));
}

// Allows only ASCII letters, digits, '.', '_' and '-'. A CUID that passes can go into query text
// without any character breaking out of the quoted literal.
bool isCuid(std::u16string_view cuid)
{
    if (cuid.empty())
        return false;
    for (char16_t c : cuid)
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'.' ||
              c == u'_' || c == u'-'))
            return false;
    return true;
}

CComPtr<IInfoObjectList> query(IInfoStore* store, const std::u16string& text)
{
    CComPtr<IInfoObjectList> list;
    SA_CHECK(store->Query(CComBSTR(text), &list), IInfoStore::iid, store);
    THROW_IF_NONE(list);
    return list;
}

// Only the first item (index 1) is taken, even when several objects match. A zero count returns
// false and leaves *object untouched. A non-zero count that yields a null item raises E_POINTER.
bool firstOf(IInfoObjectList* list, IInfoObject** object)
{
    LONG count = 0;
    SA_CHECK(list->get_Count(&count), IInfoObjectList::iid, list);
    if (count == 0)
        return false;
    SA_CHECK(list->Item(CComVariant(LONG(1)), object), IInfoObjectList::iid, list);
    THROW_IF_NONE(*object);
    return true;
}

CComPtr<IInfoStore> storeOf(IEnterpriseSession* session)
{
    CComPtr<IUnknown> service;
    // Asks the session for the "InfoStore" service with an empty name, then narrows the returned
    // IUnknown to IInfoStore.
    SA_CHECK(session->GetService(CComBSTR(u""), CComBSTR(u"InfoStore"), &service), IEnterpriseSession::iid,
             session);
    THROW_IF_NONE(service);
    CComPtr<IInfoStore> store;
    SA_CHECK(service.QueryInterface(store), IUnknown::iid, service);
    THROW_IF_NONE(store);
    return store;
}

// The object named by `reference`; E_POINTER when the reference names none.
CComPtr<IInfoObject> resolve(IEnterpriseSession* session, IUriResolver* resolver, IInfoStore* store,
                             const VARIANT& reference)
{
    CComPtr<IInfoObject> object;
    InfoObjectFromVariant(session, resolver, store, reference, &object);
    if (!object)
        THROW_HR(E_POINTER);
    return object;
}

// When the variant refers to another variant, that target is used; otherwise the value itself is
// used.
const VARIANT& followed(const VARIANT& value)
{
    const VARIANT* referenced = com::FollowVariantReference(&value);
    return referenced ? *referenced : value;
}

// The object's stored files and how many there are; E_POINTER when it gives no collection.
CComPtr<IInfoObjectFiles> filesOf(IInfoObject* object, LONG& count)
{
    CComPtr<IInfoObjectFiles> files;
    SA_CHECK(object->GetFiles(&files), IInfoObject::iid, object);
    if (!files)
        THROW_HR(E_POINTER);
    SA_CHECK(files->get_Count(&count), IInfoObjectFiles::iid, files);
    return files;
}

// Accepts signed or unsigned byte arrays, held directly or by reference.
bool isByteArray(const VARIANT& value)
{
    const VARTYPE vt = value.vt & ~VT_BYREF;
    return vt == (VT_ARRAY | VT_UI1) || vt == (VT_ARRAY | VT_I1);
}

// A private folder of the temporary folder holding one "~sa" file; both go with it.
class TemporaryByteFile
{
  public:
    // mkdtemp and mkstemp replace the XXXXXX in place, which is why both templates are mutable
    // strings. If mkstemp fails, the folder is removed here, because a constructor that throws
    // never runs the destructor.
    TemporaryByteFile()
    {
        std::string folder = (std::filesystem::temp_directory_path() / "~saXXXXXX").string();
        if (!mkdtemp(folder.data()))
            THROW_HR(E_FAIL);
        folder_ = folder;
        std::string file = folder + "/~saXXXXXX";
        const int fd = mkstemp(file.data());
        if (fd < 0) {
            rmdir(folder_.c_str());
            THROW_HR(E_FAIL);
        }
        // Only the path is needed later; the file just has to exist, so the descriptor is closed
        // at once.
        close(fd);
        path_ = file;
    }
    ~TemporaryByteFile()
    {
        // Removal errors are swallowed so the destructor never throws, even during unwinding.
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    const std::string& path() const { return path_; }

  private:
    std::string folder_;
    std::string path_;
};

// Saves the byte array to a temporary file and adds that path to the object's files. The temporary
// folder is removed when this function returns, after Add.
void addBytes(IInfoObjectFiles* files, const VARIANT& bytes)
{
    TemporaryByteFile temporary;
    CComPtr<IByteArray> array;
    ThrowIfFailed(SA_SOURCE_FILE, __LINE__,
                  CoCreateInstance(CLSID_ByteArray, nullptr, CLSCTX_ALL, IByteArray::iid, array.out()),
                  u"ByteArray");
    CComVariant copy;
    // VariantCopyInd dereferences a by-reference array, so SetData always gets the array itself.
    SA_CHECK(VariantCopyInd(&copy, &bytes), IUnknown::iid, nullptr);
    SA_CHECK(array->SetData(copy, 0), IByteArray::iid, array);
    const CComBSTR path(std::string_view(temporary.path()));
    SA_CHECK(array->SaveToFile(path, -1), IByteArray::iid, array);
    SA_CHECK(files->Add(CComVariant(path.view()), 1, CComVariant()), IInfoObjectFiles::iid, files);
}

// Shared by both upload paths; the object must already be resolved. Refresh options are applied
// only when the object is a report. The name is set only when newName is non-null.
void storeFileInInfoObject(const VARIANT& source, const OLECHAR* newName, LONG refreshOption,
                           bool refreshProperties, bool usePlugin, IInfoObject* object)
{
    CComPtr<IReportInfoObject> report;
    if (SUCCEEDED(object->QueryInterface(IReportInfoObject::iid, report.out())) && report) {
        if (usePlugin) {
            CComPtr<IDispatch> plugin;
            SA_CHECK(object->GetPluginObject(0, &plugin), IInfoObject::iid, object);
            CComPtr<IReportInfoObject> pluginReport;
            if (!plugin || FAILED(plugin->QueryInterface(IReportInfoObject::iid, pluginReport.out())))
                THROW_HR(E_NOINTERFACE);
            SA_CHECK(pluginReport->SetRefreshOption(VARIANT_TRUE), IReportInfoObject::iid, pluginReport);
        }
        // Only the values 1 (on) and 0 (off) are applied. Any other value leaves the report's
        // refresh option as it was.
        if (refreshOption == 1 || refreshOption == 0) {
            SA_CHECK(report->SetRefreshOption(refreshOption == 1 ? VARIANT_TRUE : VARIANT_FALSE),
                     IReportInfoObject::iid, report);
            SA_CHECK(report->ApplyRefreshOption(), IReportInfoObject::iid, report);
        }
    }
    LONG count = 0;
    const auto files = filesOf(object, count);
    const VARIANT& given = followed(source);
    // With no stored file yet, the source is added as a new file. Otherwise the first file's
    // contents are replaced and the count of files stays the same.
    if (count < 1) {
        if (isByteArray(given))
            addBytes(files, given);
        else
            SA_CHECK(files->Add(source, 1, CComVariant()), IInfoObjectFiles::iid, files);
    } else {
        CComPtr<IInfoObjectFile> file;
        SA_CHECK(files->Item(CComVariant(LONG(1)), &file), IInfoObjectFiles::iid, files);
        if (!file)
            THROW_HR(E_POINTER);
        SA_CHECK(file->Replace(source, CComVariant()), IInfoObjectFile::iid, file);
        CComVariant kind;
        SA_CHECK(object->GetProperty(CComBSTR(u"SI_PROGID"), &kind), IInfoObject::iid, object);
        // Properties are refreshed only for an object whose SI_PROGID equals reportKind, compared
        // case-insensitively. This path runs only when an existing file was replaced.
        if (kind.vt == VT_BSTR && refreshProperties &&
            strcasecmp(com::ToUtf8(std::u16string_view(kind.bstrVal ? kind.bstrVal : u"")).c_str(),
                       reportKind) == 0) {
            // The report pointer may still be null if the earlier query failed; it is queried
            // again here so that failure is raised instead of skipped.
            if (!report)
                SA_CHECK(object->QueryInterface(IReportInfoObject::iid, report.out()), IInfoObject::iid,
                         object);
            SA_CHECK(report->RefreshProperties(), IReportInfoObject::iid, report);
        }
    }
    if (newName)
        SA_CHECK(object->SetProperty(CComBSTR(u"SI_NAME"), CComVariant(newName)), IInfoObject::iid, object);
}

} // namespace

// Searches for the prefix anywhere in the text, not only at the start, and returns everything
// after its first occurrence. For example, with prefix "p:", both "p:abc" and "xp:abc" give "abc".
// Text no longer than the prefix gives E_INVALIDARG.
HRESULT ParseCuidUri(const OLECHAR* text, const OLECHAR* prefix, BSTR* cuid)
{
    if (!cuid)
        return E_POINTER;
    *cuid = nullptr;
    const std::u16string_view all(text ? text : u""), lead(prefix ? prefix : u"");
    const size_t at = all.find(lead);
    if (all.size() <= lead.size() || at == std::u16string_view::npos)
        return E_INVALIDARG;
    *cuid = CComBSTR(all.substr(at + lead.size())).Detach();
    return *cuid ? S_OK : E_OUTOFMEMORY;
}

bool IsCuidUri(const OLECHAR* text)
{
    // Unlike ParseCuidUri, this requires the prefix at the very start; null text is not a CUID
    // URI.
    return text && std::u16string_view(text).starts_with(cuidUriPrefix);
}

// Builds the form that IsCuidUri recognises and ParseCuidUri takes apart: cuidUriPrefix followed
// by the object's CUID.
HRESULT MakeCuidUri(IInfoObject* object, BSTR* uri)
{
    if (!object || !uri)
        return E_POINTER;
    *uri = nullptr;
    CComBSTR cuid;
    if (const HRESULT hr = object->GetCuid(&cuid); FAILED(hr))
        return hr;
    *uri = CComBSTR(std::u16string(cuidUriPrefix) + std::u16string(cuid.view())).Detach();
    return *uri ? S_OK : E_OUTOFMEMORY;
}

HRESULT CreateSessionManager(ISessionManager** manager)
{
    if (!manager)
        return E_POINTER;
    const HRESULT hr = CoCreateInstance(CLSID_SessionManager, nullptr, CLSCTX_ALL, ISessionManager::iid,
                                        reinterpret_cast<void**>(manager));
    // If creation fails but left a pointer behind, that pointer is released and cleared, so
    // callers never receive an interface with a failed HRESULT.
    if (FAILED(hr) && *manager) {
        (*manager)->Release();
        *manager = nullptr;
    }
    return hr;
}

void EnsurePlugin(IEnterpriseSession* session, const VARIANT& kindKey, IDispatch** plugin)
{
    CComPtr<IPluginCatalog> catalog;
    SA_CHECK(session->GetPluginCatalog(&catalog), IEnterpriseSession::iid, session);
    THROW_IF_NONE(catalog);
    // A plugin already in the catalog is used as found. Otherwise it is loaded, and a second
    // failed lookup is raised.
    if (SUCCEEDED(catalog->FindPlugin(kindKey, plugin)))
        return;
    SA_CHECK(catalog->LoadPlugin(kindKey), IPluginCatalog::iid, catalog);
    SA_CHECK(catalog->FindPlugin(kindKey, plugin), IPluginCatalog::iid, catalog);
}

bool FindInfoObjectById(IInfoStore* store, LONG id, IInfoObject** object)
{
    const auto list = query(store, u"SELECT * FROM CI_INFOOBJECTS WHERE SI_ID = " + number(id));
    return firstOf(list, object);
}

bool FindInfoObjectByCuid(IEnterpriseSession* session, const OLECHAR* uri, IInfoObject** object)
{
    // With no session there is no store to ask, so this is "not found" rather than an error.
    if (!session)
        return false;
    const auto store = storeOf(session);
    CComBSTR cuid;
    SA_CHECK(ParseCuidUri(uri, cuidUriPrefix, &cuid), IUnknown::iid, nullptr);
    // The CUID is checked before it is placed in query text; a malformed CUID raises E_INVALIDARG.
    if (!isCuid(cuid.view()))
        THROW_HR(E_INVALIDARG);
    const auto list = query(store, u"SELECT * FROM CI_INFOOBJECTS WHERE SI_CUID = " + quoted(cuid));
    ULONG fetched = 0;
    // Reads through the list's Next instead of Count/Item. Zero fetched means no match and returns
    // false.
    SA_CHECK(list->Next(1, object, &fetched), IInfoObjectList::iid, list);
    if (fetched != 0)
        THROW_IF_NONE(*object);
    return fetched != 0;
}

bool FindInfoObjectByUri(IEnterpriseSession* session, IUriResolver* resolver, const OLECHAR* uri,
                         IInfoObject** object)
{
    if (IsCuidUri(uri))
        return FindInfoObjectByCuid(session, uri, object);
    // A URI that is not a CUID needs a resolver; without one the object is reported as not found.
    if (!resolver)
        return false;
    SA_CHECK(resolver->ResolveUri(CComBSTR(uri), session, object), IUriResolver::iid, resolver);
    return *object != nullptr;
}

bool FindChildInfoObjectByName(IInfoStore* store, IInfoObject* parent, const OLECHAR* name,
                               IInfoObject** object)
{
    // A null parent keeps parentId at 0, so the query then looks for children whose SI_PARENTID is
    // 0.
    LONG parentId = 0;
    if (parent)
        SA_CHECK(parent->GetId(&parentId), IInfoObject::iid, parent);
    const auto list = query(store, u"SELECT * FROM CI_INFOOBJECTS WHERE SI_PARENTID = " + number(parentId) +
                                       u"  AND SI_NAME = " + quoted(name));
    return firstOf(list, object);
}

void FindParentInfoObject(IInfoStore* store, IInfoObject* object, IInfoObject** parent)
{
    LONG parentId = 0;
    SA_CHECK(object->GetParentId(&parentId), IInfoObject::iid, object);
    // Whether an object with the parent's id exists is not reported; only *parent carries the
    // result.
    FindInfoObjectById(store, parentId, parent);
}

void InfoObjectFromVariant(IEnterpriseSession* session, IUriResolver* resolver, IInfoStore* store,
                           const VARIANT& reference, IInfoObject** object)
{
    *object = nullptr;
    const VARIANT& value = followed(reference);
    const VARTYPE vt = value.vt & ~VT_BYREF;
    // Any 16- or 32-bit integer is taken as an SI_ID. Example: an unsigned 4000000000 is copied
    // bit for bit instead of converted, since converting it to VT_I4 would overflow.
    if (vt == VT_I2 || vt == VT_I4 || vt == VT_UI2 || vt == VT_UI4) {
        LONG id = 0;
        CComVariant number;
        SA_CHECK(VariantCopyInd(&number, &value), IUnknown::iid, nullptr);
        if (number.vt == VT_UI4)
            id = LONG(number.ulVal);
        else {
            SA_CHECK(number.ChangeType(VT_I4), IUnknown::iid, nullptr);
            id = number.lVal;
        }
        if (!FindInfoObjectById(store, id, object))
            THROW_HR(E_INVALIDARG);
        return;
    }
    if (vt == VT_BSTR) {
        // A null string raises E_POINTER, while a URI that names nothing raises E_INVALIDARG.
        const BSTR text = value.vt & VT_BYREF ? *value.pbstrVal : value.bstrVal;
        if (!text)
            THROW_HR(E_POINTER);
        if (!FindInfoObjectByUri(session, resolver, text, object))
            THROW_HR(E_INVALIDARG);
        return;
    }
    if (vt != VT_UNKNOWN && vt != VT_DISPATCH)
        THROW_HR(E_INVALIDARG);
    IUnknown* held = value.vt & VT_BYREF ? *value.ppunkVal : value.punkVal;
    // A null object pointer is not an error here; *object stays null, and resolve then turns that
    // into E_POINTER.
    if (!held)
        return;
    if (FAILED(com::QueryClient(held, IInfoObject::iid, reinterpret_cast<void**>(object))))
        THROW_HR(E_INVALIDARG);
}

void DownloadInfoObjectFile(IEnterpriseSession* session, IUriResolver* resolver, IInfoStore* store,
                            const VARIANT& reference, const VARIANT& localPath)
{
    // Only the first stored file is copied to localPath, even when the object holds several.
    const auto object = resolve(session, resolver, store, reference);
    LONG count = 0;
    const auto files = filesOf(object, count);
    if (count < 1)
        THROW_HR(noStoredFile);
    CComPtr<IInfoObjectFile> file;
    SA_CHECK(files->Item(CComVariant(LONG(1)), &file), IInfoObjectFiles::iid, files);
    if (!file)
        THROW_HR(E_POINTER);
    SA_CHECK(file->CopyTo(localPath), IInfoObjectFile::iid, file);
}

void UploadInfoObjectFile(IEnterpriseSession* session, IUriResolver* resolver, IInfoStore* store,
                          const VARIANT& source, const VARIANT& reference, LONG refreshOption,
                          bool refreshProperties, bool usePlugin)
{
    const auto object = resolve(session, resolver, store, reference);
    CComVariant name;
    // The object's current name is read and passed back as the new name, so SI_NAME is written
    // with its own value. The owner list is fetched before the change and committed after it.
    SA_CHECK(object->GetProperty(CComBSTR(u"SI_NAME"), &name), IInfoObject::iid, object);
    CComPtr<IInfoObjectList> owner;
    SA_CHECK(object->GetOwnerList(&owner), IInfoObject::iid, object);
    storeFileInInfoObject(source, name.vt == VT_BSTR ? name.bstrVal : nullptr, refreshOption,
                          refreshProperties, usePlugin, object);
    SA_CHECK(store->Commit(owner), IInfoStore::iid, store);
}

void CreateAndUploadInfoObjectFile(IEnterpriseSession* session, IUriResolver* resolver, IInfoStore* store,
                                   const VARIANT& kindKey, const VARIANT& parentReference,
                                   const OLECHAR* displayName, const VARIANT& source, bool overwrite,
                                   LONG refreshOption, bool refreshProperties, bool usePlugin, BSTR* uri)
{
    const auto parent = resolve(session, resolver, store, parentReference);
    CComPtr<IInfoObject> object;
    CComPtr<IInfoObjectList> list;
    // A missing child is created from the kind's plugin in a new list and given the parent's
    // SI_ID. An existing one is overwritten only when allowed, and its own owner list is committed
    // instead.
    if (!FindChildInfoObjectByName(store, parent, displayName, &object)) {
        CComPtr<IDispatch> plugin;
        EnsurePlugin(session, kindKey, &plugin);
        SA_CHECK(store->NewInfoObjects(&list), IInfoStore::iid, store);
        THROW_IF_NONE(list);
        SA_CHECK(list->Add(plugin, &object), IInfoObjectList::iid, list);
        THROW_IF_NONE(object);
        storeFileInInfoObject(source, displayName, refreshOption, refreshProperties, usePlugin, object);
        CComVariant parentId;
        SA_CHECK(parent->GetProperty(CComBSTR(u"SI_ID"), &parentId), IInfoObject::iid, parent);
        SA_CHECK(object->SetProperty(CComBSTR(u"SI_PARENTID"), parentId), IInfoObject::iid, object);
    } else {
        if (!overwrite)
            THROW_HR(documentExists);
        storeFileInInfoObject(source, displayName, refreshOption, refreshProperties, usePlugin, object);
        SA_CHECK(object->GetOwnerList(&list), IInfoObject::iid, object);
    }
    SA_CHECK(store->Commit(list), IInfoStore::iid, store);
    // The returned URI comes from the resolver when one is given; otherwise it is a CUID URI.
    if (resolver)
        SA_CHECK(resolver->MakeUri(object, uri), IUriResolver::iid, resolver);
    else
        SA_CHECK(MakeCuidUri(object, uri), IInfoObject::iid, object);
}

void CreateRepositoryFolder(IEnterpriseSession* session, IInfoStore* store, IInfoObject* parent,
                            const OLECHAR* name, IInfoObject** folder)
{
    CComPtr<IInfoObject> present;
    // A name already used under this parent raises folderExists before any plugin is loaded or
    // object is made.
    if (FindChildInfoObjectByName(store, parent, name, &present))
        THROW_HR(folderExists);
    CComPtr<IDispatch> plugin;
    EnsurePlugin(session, CComVariant(folderKind), &plugin);
    CComPtr<IInfoObjectList> list;
    SA_CHECK(store->NewInfoObjects(&list), IInfoStore::iid, store);
    THROW_IF_NONE(list);
    CComPtr<IInfoObject> made;
    SA_CHECK(list->Add(plugin, &made), IInfoObjectList::iid, list);
    THROW_IF_NONE(made);
    made->SetTitle(CComBSTR(name));
    LONG parentId = 0;
    if (parent)
        SA_CHECK(parent->GetId(&parentId), IInfoObject::iid, parent);
    SA_CHECK(made->SetParent(0, -2, CComVariant(parentId)), IInfoObject::iid, made);
    SA_CHECK(store->Commit(list), IInfoStore::iid, store);
    *folder = made.Detach();
}

LONG GetServerVersion(IEnterpriseSession* session)
{
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR name = const_cast<LPOLESTR>(u"ZRSVersion");
    // 800 is returned when there is no session or when the session does not answer the name lookup
    // for "ZRSVersion". Only after that lookup succeeds is GetVersion called.
    LONG version = 800;
    if (session && SUCCEEDED(session->GetIDsOfNames(IEnterpriseSession::iid, &name, 1, 0x400, &id)))
        SA_CHECK(session->GetVersion(&version), IEnterpriseSession::iid, session);
    return version;
}

/*
 * Implements, over one shared Repository, the session, store, object list, info object, file
 * collection, file and plugin catalog that the helper tests call. Session hands out a Store and a
 * Catalog. Store::Query picks object indices from Repository::objects and wraps them in a List,
 * whose Item, Next and Add make InfoObjects, which give Files, which give File. Every object holds
 * a reference to the Repository, not a copy, and appends one line per call to its log, so log
 * order is call order. Repository's flags and values choose the answers.
 */
#include "recording_repository.h"

#include "com/object.h"

#include <algorithm>

namespace recording
{
namespace
{

std::string text(std::u16string_view value)
{
    return com::ToUtf8(value);
}
// Renders a VARIANT for the log. VariantCopyInd first follows a by-reference value, so a reference
// logs like its target. Strings are quoted as they stand (O'Neil gives 'O'Neil'), empty gives
// "empty", and other types are converted to unquoted text (LONG 7 gives 7). If conversion fails
// the result is "?".
std::string text(const VARIANT& value)
{
    CComVariant copy;
    VariantCopyInd(&copy, &value);
    if (copy.vt == VT_BSTR)
        return "'" + text(std::u16string_view(copy.bstrVal ? copy.bstrVal : u"")) + "'";
    if (copy.vt == VT_EMPTY)
        return "empty";
    if (SUCCEEDED(copy.ChangeType(VT_BSTR)))
        return text(std::u16string_view(copy.bstrVal));
    return "?";
}

// Makes a com::Object<T> from args and returns it through interface I; a failing Make's HRESULT is
// returned instead.
template <class T, class I, class... Args> HRESULT make(I** result, Args&&... args)
{
    com::Object<T>* made = nullptr;
    if (HRESULT hr = com::Object<T>::Make(&made, std::forward<Args>(args)...); FAILED(hr))
        return hr;
    return made->QueryInterface(I::iid, reinterpret_cast<void**>(result));
}

class File : public com::ObjectRoot, public NoDispatch<IInfoObjectFile>
{
  public:
    explicit File(Repository& r) : r_(r) {}
    void* FindInterface(REFIID iid) { return com::FindIn<File, IInfoObjectFile>(this, iid); }
    // Both members only log the path and succeed; no file is touched on disk.
    HRESULT CopyTo(VARIANT path) override
    {
        return r_.log.push_back("File.CopyTo(" + text(path) + ")"), S_OK;
    }
    HRESULT Replace(VARIANT source, VARIANT) override
    {
        return r_.log.push_back("File.Replace(" + text(source) + ")"), S_OK;
    }

  private:
    Repository& r_;
};

class Files : public com::ObjectRoot, public NoDispatch<IInfoObjectFiles>
{
  public:
    Files(Repository& r, size_t object) : r_(r), object_(object) {}
    void* FindInterface(REFIID iid) { return com::FindIn<Files, IInfoObjectFiles>(this, iid); }
    // Reads files from the Repository on each call, so changing objects[i].files also affects
    // Files made earlier.
    HRESULT get_Count(LONG* count) override
    {
        *count = r_.objects[object_].files;
        return S_OK;
    }
    // Any index gives a new File; the index is only logged.
    HRESULT Item(VARIANT index, IInfoObjectFile** file) override
    {
        r_.log.push_back("Files.Item(" + text(index) + ")");
        return make<File>(file, r_);
    }
    // A BSTR source is logged just as "path" and its text is kept in addedPaths; other sources are
    // logged by value. The HRESULT returned is filesAddResult.
    HRESULT Add(VARIANT source, LONG kind, VARIANT) override
    {
        r_.log.push_back("Files.Add(" + std::string(source.vt == VT_BSTR ? "path" : text(source)) + ", " +
                         std::to_string(kind) + ")");
        if (source.vt == VT_BSTR)
            r_.addedPaths.emplace_back(source.bstrVal);
        return r_.filesAddResult;
    }

  private:
    Repository& r_;
    size_t object_;
};

// Keeps an index into Repository::objects rather than a reference, because List::Add pushes onto
// that vector and may move its elements; me() looks the object up afresh on each call. owner_
// keeps the producing list alive for GetOwnerList.
class InfoObject : public com::ObjectRoot,
                   public NoDispatch<IInfoObject>,
                   public NoDispatch<IReportInfoObject>
{
  public:
    InfoObject(Repository& r, size_t index, CComPtr<IInfoObjectList> owner)
        : r_(r), index_(index), owner_(owner)
    {
    }
    void* FindInterface(REFIID iid)
    {
        // Only objects whose progId is the report one expose IReportInfoObject, so a folder gets
        // no interface for it.
        if (iid == IReportInfoObject::iid && me().progId != u"QuarzelEnterprise.Report")
            return nullptr;
        return com::FindIn<InfoObject, IInfoObject, IReportInfoObject>(this, iid);
    }
    Object& me() { return r_.objects[index_]; }
    // Answers SI_ID, SI_NAME and SI_PROGID; any other name yields an empty VARIANT.
    HRESULT GetProperty(BSTR name, VARIANT* value) override
    {
        const std::u16string_view key(name);
        r_.log.push_back("Object.GetProperty(" + text(key) + ")");
        VariantInit(value);
        CComVariant result;
        if (key == u"SI_ID")
            result = CComVariant(me().id);
        else if (key == u"SI_NAME")
            result = CComVariant(std::u16string_view(me().name));
        else if (key == u"SI_PROGID")
            result = CComVariant(std::u16string_view(me().progId));
        return VariantCopy(value, &result);
    }
    // Only logs; the object's fields stay as they were, so a later GetProperty shows the old
    // value.
    HRESULT SetProperty(BSTR name, VARIANT value) override
    {
        r_.log.push_back("Object.SetProperty(" + text(std::u16string_view(name)) + ", " + text(value) + ")");
        return S_OK;
    }
    HRESULT GetId(LONG* id) override { return *id = me().id, S_OK; }
    HRESULT GetParentId(LONG* id) override { return *id = me().parentId, S_OK; }
    HRESULT GetTitle(BSTR* title) override
    {
        return *title = CComBSTR(std::u16string_view(me().name)).Detach(), S_OK;
    }
    HRESULT SetTitle(BSTR title) override
    {
        return r_.log.push_back("Object.SetTitle(" + text(std::u16string_view(title)) + ")"), S_OK;
    }
    HRESULT GetCuid(BSTR* cuid) override
    {
        return *cuid = CComBSTR(std::u16string_view(me().cuid)).Detach(), S_OK;
    }
    HRESULT GetProgId(BSTR* progId) override
    {
        return *progId = CComBSTR(std::u16string_view(me().progId)).Detach(), S_OK;
    }
    // The object hands itself out as its plugin object, with one AddRef for the caller.
    HRESULT GetPluginObject(LONG, IDispatch** object) override
    {
        *object = static_cast<NoDispatch<IInfoObject>*>(this);
        (*object)->AddRef();
        return S_OK;
    }
    // Returns the list that made this object, with one AddRef for the caller; Item, Next and Add
    // all pass their own list as owner.
    HRESULT GetOwnerList(IInfoObjectList** list) override
    {
        r_.log.push_back("Object.GetOwnerList");
        *list = owner_.get();
        (*list)->AddRef();
        return S_OK;
    }
    HRESULT SetParent(LONG a, LONG b, VARIANT parent) override
    {
        r_.log.push_back("Object.SetParent(" + std::to_string(a) + ", " + std::to_string(b) + ", " +
                         text(parent) + (parent.vt == VT_I4 ? " as I4)" : ")"));
        return S_OK;
    }
    HRESULT GetFiles(IInfoObjectFiles** files) override { return make<Files>(files, r_, index_); }
    HRESULT GetRights(IInfoObjectRights**) override { return E_NOTIMPL; }
    // The VARIANT_BOOL is logged as a number, so VARIANT_TRUE shows as -1.
    HRESULT SetRefreshOption(VARIANT_BOOL refresh) override
    {
        return r_.log.push_back("Report.SetRefreshOption(" + std::to_string(refresh) + ")"), S_OK;
    }
    HRESULT ApplyRefreshOption() override { return r_.log.push_back("Report.ApplyRefreshOption"), S_OK; }
    HRESULT RefreshProperties() override { return r_.log.push_back("Report.RefreshProperties"), S_OK; }

  private:
    Repository& r_;
    size_t index_;
    CComPtr<IInfoObjectList> owner_;
};

// Holds the indices of matching objects. Item and Next always give the first hit, whatever index
// or count is asked.
class List : public com::ObjectRoot, public NoDispatch<IInfoObjectList>
{
  public:
    List(Repository& r, std::vector<size_t> hits) : r_(r), hits_(std::move(hits)) {}
    void* FindInterface(REFIID iid) { return com::FindIn<List, IInfoObjectList>(this, iid); }
    HRESULT get_Count(LONG* count) override { return *count = LONG(hits_.size()), S_OK; }
    HRESULT Item(VARIANT index, IInfoObject** object) override
    {
        r_.log.push_back("List.Item(" + text(index) + ")");
        return make<InfoObject>(object, r_, hits_.at(0), CComPtr<IInfoObjectList>(this));
    }
    // With hits, gives the first one and fetched 1. Otherwise it gives S_FALSE, a null object and
    // 0. It never advances, so repeated calls return the same object.
    HRESULT Next(ULONG count, IInfoObject** object, ULONG* fetched) override
    {
        r_.log.push_back("List.Next(" + std::to_string(count) + ")");
        *object = nullptr;
        *fetched = hits_.empty() ? 0 : 1;
        return hits_.empty() ? S_FALSE
                             : make<InfoObject>(object, r_, hits_[0], CComPtr<IInfoObjectList>(this));
    }
    // The new report's id is 100 plus the object count before the push; with the fixture's three
    // objects it gets 103, parent 0, an empty name and the CUID NEWCUID. It is also added to this
    // list's hits.
    HRESULT Add(IDispatch*, IInfoObject** object) override
    {
        r_.log.push_back("List.Add");
        r_.objects.push_back(
            {LONG(100 + r_.objects.size()), 0, u"", u"NEWCUID", u"QuarzelEnterprise.Report", 0});
        hits_.push_back(r_.objects.size() - 1);
        return make<InfoObject>(object, r_, r_.objects.size() - 1, CComPtr<IInfoObjectList>(this));
    }

  private:
    Repository& r_;
    std::vector<size_t> hits_;
};

class Store : public com::ObjectRoot, public NoDispatch<IInfoStore>
{
  public:
    explicit Store(Repository& r) : r_(r) {}
    void* FindInterface(REFIID iid) { return com::FindIn<Store, IInfoStore>(this, iid); }
    // Finds by the last "= value" of the query: a number is an id, a quoted text a name
    // or a CUID.
    HRESULT Query(BSTR query, IInfoObjectList** list) override
    {
        const std::string q = text(std::u16string_view(query));
        r_.log.push_back("Store.Query(" + q + ")");
        // Only the last "= " counts, so in the parent-and-name query the parent id is ignored and
        // 'O''Neil' alone decides.
        const std::string value = q.substr(q.rfind("= ") + 2);
        std::vector<size_t> hits;
        for (size_t i = 0; i < r_.objects.size(); ++i) {
            const Object& o = r_.objects[i];
            std::string name;
            // Doubles each quote, so O'Neil is compared in the form 'O''Neil' that queries carry.
            for (char c : text(o.name))
                name += c == '\'' ? std::string("''") : std::string(1, c);
            // ULONG makes id -1 compare as 4294967295. An id, a quoted name or a quoted CUID equal
            // to the value is a hit.
            if (value == std::to_string(ULONG(o.id)) || value == "'" + name + "'" ||
                value == "'" + text(o.cuid) + "'")
                hits.push_back(i);
        }
        return make<List>(list, r_, hits);
    }
    HRESULT Commit(IDispatch*) override { return r_.log.push_back("Store.Commit"), S_OK; }
    HRESULT NewInfoObjects(IInfoObjectList** list) override
    {
        r_.log.push_back("Store.NewInfoObjects");
        // Starts empty; objects enter it only through its Add.
        return make<List>(list, r_, std::vector<size_t>{});
    }

  private:
    Repository& r_;
};

class Catalog : public com::ObjectRoot, public NoDispatch<IPluginCatalog>
{
  public:
    explicit Catalog(Repository& r) : r_(r) {}
    void* FindInterface(REFIID iid)
    {
        // Listing IDispatch reached through IPluginCatalog is what lets FindPlugin return a
        // Catalog as an IDispatch through make.
        return com::FindIn<Catalog, IPluginCatalog, com::Via<IDispatch, IPluginCatalog>>(this, iid);
    }
    HRESULT FindPlugin(VARIANT key, IDispatch** plugin) override
    {
        r_.log.push_back("Catalog.FindPlugin(" + text(key) + ")");
        // While pluginNeedsLoading is set, every find fails with E_FAIL; LoadPlugin clears the
        // flag, so a find after a load succeeds.
        if (r_.pluginNeedsLoading)
            return E_FAIL;
        return make<Catalog>(plugin, r_);
    }
    HRESULT LoadPlugin(VARIANT key) override
    {
        r_.log.push_back("Catalog.LoadPlugin(" + text(key) + ")");
        r_.pluginNeedsLoading = false;
        return S_OK;
    }

  private:
    Repository& r_;
};

class Session : public com::ObjectRoot, public NoDispatch<IEnterpriseSession>
{
  public:
    explicit Session(Repository& r) : r_(r) {}
    void* FindInterface(REFIID iid) { return com::FindIn<Session, IEnterpriseSession>(this, iid); }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT, LCID, DISPID* ids) override
    {
        // Only the first name is logged. With knowsVersion, any name gets dispid 5 and S_OK;
        // otherwise it gets DISPID_UNKNOWN and DISP_E_UNKNOWNNAME.
        r_.log.push_back("Session.GetIDsOfNames(" + text(std::u16string_view(names[0])) + ")");
        *ids = r_.knowsVersion ? 5 : DISPID_UNKNOWN;
        return r_.knowsVersion ? S_OK : DISP_E_UNKNOWNNAME;
    }
    HRESULT GetService(BSTR, BSTR service, IUnknown** object) override
    {
        r_.log.push_back("Session.GetService(" + text(std::u16string_view(service)) + ")");
        // Every call is counted, whatever the service name, and each one gets a new Store. With
        // silentService set, the call succeeds with a null object.
        ++r_.infoStoreRequests;
        *object = nullptr;
        if (r_.silentService)
            return S_OK;
        IInfoStore* store = nullptr;
        const HRESULT hr = make<Store>(&store, r_);
        *object = store;
        return hr;
    }
    HRESULT GetLocale(LONG* locale) override { return *locale = 1033, S_OK; }
    HRESULT GetPluginCatalog(IPluginCatalog** catalog) override { return make<Catalog>(catalog, r_); }
    HRESULT GetVersion(LONG* version) override
    {
        r_.log.push_back("Session.GetVersion");
        // Answers version whether or not knowsVersion is set.
        return *version = r_.version, S_OK;
    }

  private:
    Repository& r_;
};

} // namespace

CComPtr<IEnterpriseSession> MakeSession(Repository& repository)
{
    CComPtr<IEnterpriseSession> session;
    // The HRESULT is dropped, so a failed make leaves the returned pointer null.
    make<Session>(&session, repository);
    return session;
}

} // namespace recording

/*
 * Implements logging on to a repository and the session objects a logon hands out.
 * CSessionManager::Logon resolves the logon kind and the repository folder, opens a SqliteStore,
 * authenticates and wraps the store in a shared Connection that the session and every CInfoStore
 * it serves hold together. CInfoStore::Query turns selected records into ObjectStates inside an
 * object list. Commit takes such a list back, sends only its changed states to the store and
 * writes the stored records back into those states. Error texts from logging on follow the user's
 * locale through said.
 */
#include "session.h"

#include "com_failure.h"
#include "info_objects.h"
#include "object_values.h"
#include "repository/store/sqlite_store.h"

#include "com/client_calls.h"
#include "com/locale.h"
#include "com/ptr.h"
#include "com/registry.h"

#include <strings.h>

namespace repository
{
namespace
{

// The repository's words in the user's language: Italian for an Italian locale, else English.
const char* said(const char* english, const char* italian)
{
    // Only the low ten bits of the locale are compared, so locales that differ only above them
    // pick the same text.
    constexpr LCID italianLanguage = 0x10;
    return (com::UserDefaultLocale() & 0x3FF) == italianLanguage ? italian : english;
}

// One logon kind: progId is the name callers pass to Logon and GetAuthenticationName, the two
// names are its display text, and kind is what the store authenticates with.
struct Authentication {
    const char16_t* progId;
    const char* name;
    const char* italianName;
    LogonKind kind;
};
// The order here is the order of CAuthenticationList::Item: index 1 is the account logon and index
// 2 the host-user logon.
const Authentication authentications[] = {
    {repositoryAccountLogon, "Repository account", "Account del repository", LogonKind::Account},
    {hostUserLogon, "Host user", "Utente di questo computer", LogonKind::HostUser},
};

// The plug-in kinds the catalog knows. kindOf returns pointers into this static table, so a
// CPlugin may keep one without owning it.
const char* const kinds[] = {
    "QuarzelEnterprise.Report",
    "QuarzelEnterprise.CubeView",
    "QuarzelEnterprise.Cube",
    "QuarzelEnterprise.Analysis",
    folderKind,
    favoritesFolderKind,
    "QuarzelEnterprise.ObjectPackage",
};

// Returns the table's own spelling of a string key, matched regardless of letter case, or null.
const char* kindOf(const VARIANT& key)
{
    CComVariant text;
    // The copy resolves a by-reference variant. A key that is not a string, a number for instance,
    // yields no kind rather than an error.
    if (FAILED(VariantCopyInd(&text, &Followed(key))) || text.vt != VT_BSTR)
        return nullptr;
    const std::string name = Utf8(text.bstrVal);
    for (const char* kind : kinds)
        if (strcasecmp(kind, name.c_str()) == 0)
            return kind;
    return nullptr;
}

// A repository folder, or the folder a registered name stands for.
std::filesystem::path repositoryFolder(const std::u16string& system)
{
    // An empty name, which is also what a null BSTR from Logon becomes, is refused before the
    // registry is read.
    if (system.empty())
        throw StoreError(Failure::InvalidArgument,
                         said("No repository is named.", "Non è indicato alcun repository."));
    // A registered name comes first, even one that starts with '/'. An unregistered "/srv/repo" is
    // taken as a folder path, and an unregistered "Sales" is NotFound.
    if (const auto registered = com::registry::ReadString(HKEY_CURRENT_USER, repositoryNamesKey, system))
        return com::ToUtf8(*registered);
    if (system.front() == u'/')
        return com::ToUtf8(system);
    throw StoreError(Failure::NotFound, said("There is no repository \"", "Il repository \"") +
                                            com::ToUtf8(system) + said("\".", "\" non esiste."));
}

} // namespace

HRESULT CSessionManager::Logon(BSTR user, BSTR password, BSTR system, BSTR authentication,
                               IEnterpriseSession** session)
{
    if (!session)
        return E_POINTER;
    *session = nullptr;
    // Both lengths come from SysStringLen, which gives 0 for a null BSTR, so a null authentication
    // or system behaves like an empty one.
    return Guarded([&] {
        const std::u16string_view kindName(authentication ? authentication : u"",
                                           SysStringLen(authentication));
        const Authentication* kind = nullptr;
        // An empty kind name picks the account logon. Otherwise the comparison is exact and
        // case-sensitive.
        for (const auto& a : authentications)
            if (kindName.empty() ? a.kind == LogonKind::Account : kindName == a.progId)
                kind = &a;
        if (!kind)
            return Fail(E_INVALIDARG, said("The logon kind \"", "Il tipo di accesso \"") +
                                          com::ToUtf8(kindName) + said("\" is not known.", "\" non è noto."));
        // The repository is opened before the credentials are checked, so a missing or bad folder
        // fails the logon before any password is looked at.
        auto store = std::make_unique<SqliteStore>(
            repositoryFolder(std::u16string(system ? system : u"", SysStringLen(system))));
        const auto who = store->Authenticate(kind->kind, Utf8(user), Utf8(password));
        // Neither message tells whether the user exists, only which logon kind failed.
        if (!who)
            return Fail(HresultOf(Failure::LogonFailed),
                        kind->kind == LogonKind::Account
                            ? said("The user name or the password is not correct.",
                                   "Il nome utente o la password non sono corretti.")
                            : said("The repository does not admit this host's user.",
                                   "Il repository non ammette l'utente di questo computer."));
        // The version must be read here, because on the next line the store moves into the
        // Connection.
        const auto version = store->Version();
        // The locale is captured once at logon and kept in the connection. GetLocale reports this
        // value, not the current one.
        auto connection = std::make_shared<Connection>(std::move(store), *who, com::UserDefaultLocale());
        return MakeObject<CEnterpriseSession>(session, std::move(connection), version);
    });
}

HRESULT CSessionManager::GetAuthentications(IAuthenticationList** list)
{
    return MakeObject<CAuthenticationList>(list);
}

HRESULT CSessionManager::GetAuthenticationName(BSTR progId, BSTR* name)
{
    if (!name)
        return E_POINTER;
    *name = nullptr;
    const std::u16string_view wanted(progId ? progId : u"", SysStringLen(progId));
    for (const auto& a : authentications)
        if (wanted == a.progId) {
            *name = CComBSTR(std::string_view(said(a.name, a.italianName))).Detach();
            return *name ? S_OK : E_OUTOFMEMORY;
        }
    return Fail(E_INVALIDARG, "The logon kind \"" + com::ToUtf8(wanted) + "\" is not known.");
}

HRESULT CAuthenticationList::get_Count(LONG* count)
{
    if (!count)
        return E_POINTER;
    *count = LONG(std::size(authentications));
    return S_OK;
}

// The index is 1-based. With two kinds, 1 and 2 give their progIds, while 0, 3 or a value NumberOf
// cannot read give DISP_E_BADINDEX.
HRESULT CAuthenticationList::Item(VARIANT index, BSTR* progId)
{
    if (!progId)
        return E_POINTER;
    *progId = nullptr;
    const auto number = NumberOf(index);
    if (!number || *number < 1 || size_t(*number) > std::size(authentications))
        return Fail(DISP_E_BADINDEX, "There is no such logon kind.");
    *progId = SysAllocString(authentications[*number - 1].progId);
    return *progId ? S_OK : E_OUTOFMEMORY;
}

HRESULT CEnterpriseSession::GetIDsOfNames(REFIID reserved, LPOLESTR* names, UINT count, LCID locale,
                                          DISPID* ids)
{
    // Only the first name is compared, case-sensitively. When it matches, the ids for all count
    // names are set to DISPID_UNKNOWN before failing.
    if (!version_ && names && count > 0 && names[0] && std::u16string_view(names[0]) == u"ZRSVersion") {
        for (UINT i = 0; i < count; ++i)
            ids[i] = DISPID_UNKNOWN;
        return DISP_E_UNKNOWNNAME;
    }
    return DispatchImpl::GetIDsOfNames(reserved, names, count, locale, ids);
}

// The server argument is ignored. Each call makes a new CInfoStore that shares this session's
// connection.
HRESULT CEnterpriseSession::GetService(BSTR, BSTR service, IUnknown** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // Only the exact name "InfoStore" is served, and a null BSTR counts as empty.
    if (std::u16string_view(service ? service : u"", SysStringLen(service)) != u"InfoStore")
        return Fail(E_INVALIDARG, "The session serves \"InfoStore\" only.");
    IInfoStore* store = nullptr;
    const HRESULT hr = MakeObject<CInfoStore>(&store, connection_);
    *object = store;
    return hr;
}

HRESULT CEnterpriseSession::GetLocale(LONG* locale)
{
    if (!locale)
        return E_POINTER;
    *locale = LONG(connection_->Locale());
    return S_OK;
}

HRESULT CEnterpriseSession::GetPluginCatalog(IPluginCatalog** catalog)
{
    return MakeObject<CPluginCatalog>(catalog);
}

HRESULT CEnterpriseSession::GetVersion(LONG* version)
{
    if (!version)
        return E_POINTER;
    // Without a version the output is left untouched and E_NOTIMPL is returned.
    if (!version_)
        return Fail(E_NOTIMPL, "The repository has no version.");
    *version = *version_;
    return S_OK;
}

// A new CPlugin is made on each call. It holds the catalog's spelling of the kind, not the
// caller's.
HRESULT CPluginCatalog::FindPlugin(VARIANT key, IDispatch** plugin)
{
    if (!plugin)
        return E_POINTER;
    *plugin = nullptr;
    const char* kind = kindOf(key);
    if (!kind)
        return Fail(E_INVALIDARG, "There is no plug-in of that kind.");
    IPluginInfo* made = nullptr;
    const HRESULT hr = MakeObject<CPlugin>(&made, kind);
    *plugin = made;
    return hr;
}

HRESULT CPluginCatalog::LoadPlugin(VARIANT key)
{
    // Only checks that the kind is known. Nothing is loaded.
    return kindOf(key) ? S_OK : Fail(E_INVALIDARG, "There is no plug-in of that kind.");
}

HRESULT CPlugin::get_ProgId(BSTR* progId)
{
    if (!progId)
        return E_POINTER;
    *progId = CComBSTR(std::string_view(progId_)).Detach();
    return *progId ? S_OK : E_OUTOFMEMORY;
}

HRESULT CInfoStore::Query(BSTR query, IInfoObjectList** list)
{
    if (!list)
        return E_POINTER;
    *list = nullptr;
    return Guarded([&] {
        // A query that cannot be parsed fails here, before the store is used.
        const auto parsed = ParseQuery(Utf8(query));
        const auto records = connection_->Run([&](RepositoryStore& store) { return store.Select(parsed); });
        States states;
        states.reserve(records.size());
        for (const auto& record : records) {
            auto state = std::make_shared<ObjectState>();
            state->record = record;
            // The parent and name as read are kept apart from record, so that Commit can send both
            // the read values and the changed ones for each object.
            state->readParentId = record.parentId;
            state->readName = record.name;
            states.push_back(std::move(state));
        }
        return MakeObjectList(connection_, std::move(states), list);
    });
}

// An empty list of this session's connection, to which the caller adds new objects.
HRESULT CInfoStore::NewInfoObjects(IInfoObjectList** list)
{
    return MakeObjectList(connection_, {}, list);
}

// The list may be a client's object standing for one of ours: its QueryInterface may drop this
// store or leave an error of its own, so the store is held for the commit.
HRESULT CInfoStore::Commit(IDispatch* list)
{
    return com::CallingClients(static_cast<IInfoStore*>(this), [&] { return CommitHeld(list); });
}

HRESULT CInfoStore::CommitHeld(IDispatch* list)
{
    // IObjectStates is how the list exposes its states and owning connection. A list of another
    // session is refused even when it is for the same repository.
    CComPtr<IObjectStates> access;
    if (!list || FAILED(list->QueryInterface(IObjectStates::iid, access.out())) ||
        &access->Owner() != connection_.get())
        return Fail(E_INVALIDARG, "Only a list of this session's objects can be committed.");
    return Guarded([&] {
        States changed;
        std::vector<ObjectChange> changes;
        for (const auto& state : access->ObjectStates()) {
            // Only dirty states are sent. A list with nothing changed returns S_OK without calling
            // the store.
            if (!state->dirty)
                continue;
            ObjectChange change;
            // A new object sends no id and no read values, so the ObjectChange keeps its defaults
            // for them.
            if (!state->isNew) {
                change.id = state->record.id;
                change.readParentId = state->readParentId;
                change.readName = state->readName;
            }
            change.name = state->record.name;
            change.parentId = state->record.parentId;
            change.progId = state->record.progId;
            change.properties = state->record.properties;
            change.addedFiles = state->addedFiles;
            change.replacedFiles = state->replacedFiles;
            changes.push_back(std::move(change));
            changed.push_back(state);
        }
        if (changes.empty())
            return S_OK;
        // The change is recorded under the logged-on user kept in the connection.
        auto records = connection_->Run(
            [&](RepositoryStore& store) { return store.Commit(connection_->Who(), changes); });
        // Returned records are matched to the changed states by position. The loop stops at the
        // shorter of the two, so with three changes and three records all three states are
        // refreshed.
        for (size_t i = 0; i < changed.size() && i < records.size(); ++i) {
            ObjectState& state = *changed[i];
            state.record = std::move(records[i]);
            // The stored values become the new read values, so the next commit of the same objects
            // compares against what was just written.
            state.readParentId = state.record.parentId;
            state.readName = state.record.name;
            state.isNew = false;
            state.dirty = false;
            state.addedFiles.clear();
            state.replacedFiles.clear();
        }
        return S_OK;
    });
}

} // namespace repository

// Logging on and what a logon session serves: the object store, the plug-ins of the
// object kinds, the locale for error texts and the repository's version.
#pragma once

#include "repository/connection.h"
#include "repository_tables.h"

#include "com/object.h"

#include <memory>

namespace repository
{

// Where the repository tool registers repository names: a value per name, holding the
// repository's folder.
inline constexpr const char16_t* repositoryNamesKey = u"Software\\Tesmocad\\Repositories";

// Hands out sessions through Logon and lists the logon kinds. Only ISessionManager reports rich
// error information.
class CSessionManager : public com::ModuleObjectRoot,
                        public com::DispatchImpl<ISessionManager, tables::sessionManager>,
                        public ISupportErrorInfo
{
  public:
    // IDispatch is answered through ISessionManager's vtable.
    void* FindInterface(REFIID iid)
    {
        return com::FindIn<CSessionManager, ISessionManager, com::Via<IDispatch, ISessionManager>,
                           ISupportErrorInfo>(this, iid);
    }
    HRESULT InterfaceSupportsErrorInfo(REFIID iid) override
    {
        // Any other interface, IDispatch included, gets S_FALSE.
        return iid == ISessionManager::iid ? S_OK : S_FALSE;
    }

    // Unknown users and wrong passwords fail alike; the password is in no error text.
    HRESULT Logon(BSTR user, BSTR password, BSTR system, BSTR authentication,
                  IEnterpriseSession** session) override;
    HRESULT GetAuthentications(IAuthenticationList** list) override;
    HRESULT GetAuthenticationName(BSTR progId, BSTR* name) override;
};

// Keeps no state. Count and items come from the fixed table of logon kinds in session.cpp.
class CAuthenticationList : public com::ModuleObjectRoot,
                            public com::DispatchImpl<IAuthenticationList, tables::authenticationList>
{
  public:
    void* FindInterface(REFIID iid)
    {
        return com::FindIn<CAuthenticationList, IAuthenticationList,
                           com::Via<IDispatch, IAuthenticationList>>(this, iid);
    }
    HRESULT get_Count(LONG* count) override;
    HRESULT Item(VARIANT index, BSTR* progId) override;
};

// One logged-on session. Every info store it serves shares connection_, so the store stays open
// while any of them lives.
class CEnterpriseSession : public com::ModuleObjectRoot,
                           public com::DispatchImpl<IEnterpriseSession, tables::session>
{
  public:
    // A version that is empty hides "ZRSVersion" from name lookup and makes GetVersion fail.
    CEnterpriseSession(std::shared_ptr<Connection> connection, std::optional<int32_t> version)
        : connection_(std::move(connection)), version_(version)
    {
    }
    void* FindInterface(REFIID iid)
    {
        return com::FindIn<CEnterpriseSession, IEnterpriseSession, com::Via<IDispatch, IEnterpriseSession>>(
            this, iid);
    }
    // "ZRSVersion" is unknown while the repository has no version.
    HRESULT GetIDsOfNames(REFIID reserved, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override;

    HRESULT GetService(BSTR server, BSTR service, IUnknown** object) override;
    HRESULT GetLocale(LONG* locale) override;
    HRESULT GetPluginCatalog(IPluginCatalog** catalog) override;
    HRESULT GetVersion(LONG* version) override;

  private:
    // Holds the store, the authenticated user and the locale captured at logon.
    std::shared_ptr<Connection> connection_;
    std::optional<int32_t> version_;
};

// Keeps no state. Kinds are checked against the fixed table in session.cpp.
class CPluginCatalog : public com::ModuleObjectRoot,
                       public com::DispatchImpl<IPluginCatalog, tables::pluginCatalog>
{
  public:
    void* FindInterface(REFIID iid)
    {
        return com::FindIn<CPluginCatalog, IPluginCatalog, com::Via<IDispatch, IPluginCatalog>>(this, iid);
    }
    HRESULT FindPlugin(VARIANT key, IDispatch** plugin) override;
    HRESULT LoadPlugin(VARIANT key) override;
};

// The plug-in of one object kind, which it reports as its progId.
class CPlugin : public com::ModuleObjectRoot, public com::DispatchImpl<IPluginInfo, tables::pluginInfo>
{
  public:
    explicit CPlugin(const char* progId) : progId_(progId) {}
    void* FindInterface(REFIID iid)
    {
        return com::FindIn<CPlugin, IPluginInfo, com::Via<IDispatch, IPluginInfo>>(this, iid);
    }
    HRESULT get_ProgId(BSTR* progId) override;

  private:
    // Not owned. It points into the static table of kinds, which outlives every plug-in.
    const char* progId_;
};

// Queries the repository into object lists and commits lists of this same connection back to it.
class CInfoStore : public com::ModuleObjectRoot, public com::DispatchImpl<IInfoStore, tables::infoStore>
{
  public:
    explicit CInfoStore(std::shared_ptr<Connection> connection) : connection_(std::move(connection)) {}
    void* FindInterface(REFIID iid)
    {
        return com::FindIn<CInfoStore, IInfoStore, com::Via<IDispatch, IInfoStore>>(this, iid);
    }
    HRESULT Query(BSTR query, IInfoObjectList** list) override;
    HRESULT Commit(IDispatch* list) override;
    HRESULT NewInfoObjects(IInfoObjectList** list) override;

  private:
    // The commit itself, run by Commit while the store is held for the calls into the client's
    // list.
    HRESULT CommitHeld(IDispatch* list);

    std::shared_ptr<Connection> connection_;
};

} // namespace repository

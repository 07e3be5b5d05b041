// The repository's COM contract: what a client (the file dialog, its download utility,
// the repository helpers) calls. Every interface is dual; the dispatch tables are in
// Repository.so. Results that are objects come back with a reference the caller releases.
#pragma once

#include "com/dispatch.h"
#include "com/guid.h"

// The classes a client creates.
inline constexpr CLSID CLSID_SessionManager = com::Guid("{1CD19B37-4AEB-4EB0-B4DE-3CB9FA31D6CC}");
inline constexpr CLSID CLSID_ByteArray = com::Guid("{2782E416-BA2C-4CD9-965D-4CCB46D476B4}");

// Logon kinds: the repository's own accounts and the host's current user.
inline constexpr const char16_t* repositoryAccountLogon = u"Repository.Account";
inline constexpr const char16_t* hostUserLogon = u"Repository.HostUser";

struct IEnterpriseSession;
struct IAuthenticationList;
struct IPluginCatalog;
struct IInfoStore;
struct IInfoObjectList;
struct IInfoObject;
struct IInfoObjectFiles;
struct IInfoObjectFile;
struct IInfoObjectRights;

struct ISessionManager : IDispatch {
    static constexpr IID iid = com::Guid("{6A3E1F20-5B7C-4D61-9E0A-2C4B8D7F1001}");
    // `system` is a repository folder or a name the repository tool registered;
    // `authentication` one of the logon kinds (empty: an account).
    virtual HRESULT Logon(BSTR user, BSTR password, BSTR system, BSTR authentication,
                          IEnterpriseSession** session) = 0;
    virtual HRESULT GetAuthentications(IAuthenticationList** list) = 0;
    virtual HRESULT GetAuthenticationName(BSTR progId, BSTR* name) = 0;
};

struct IAuthenticationList : IDispatch {
    static constexpr IID iid = com::Guid("{6A3E1F20-5B7C-4D61-9E0A-2C4B8D7F1002}");
    virtual HRESULT get_Count(LONG* count) = 0;
    // From 1.
    virtual HRESULT Item(VARIANT index, BSTR* progId) = 0;
};

struct IEnterpriseSession : IDispatch {
    static constexpr IID iid = com::Guid("{6A3E1F20-5B7C-4D61-9E0A-2C4B8D7F1003}");
    // Service "InfoStore": an object answering IInfoStore.
    virtual HRESULT GetService(BSTR server, BSTR service, IUnknown** object) = 0;
    virtual HRESULT GetLocale(LONG* locale) = 0;
    virtual HRESULT GetPluginCatalog(IPluginCatalog** catalog) = 0;
    // Its dispatch name "ZRSVersion" is known only when the repository has a version.
    virtual HRESULT GetVersion(LONG* version) = 0;
};

struct IPluginCatalog : IDispatch {
    static constexpr IID iid = com::Guid("{6A3E1F20-5B7C-4D61-9E0A-2C4B8D7F1004}");
    // The key is a kind's SI_PROGID text; an unknown kind fails with E_INVALIDARG.
    virtual HRESULT FindPlugin(VARIANT key, IDispatch** plugin) = 0;
    virtual HRESULT LoadPlugin(VARIANT key) = 0;
};

// What a plug-in tells of itself.
struct IPluginInfo : IDispatch {
    static constexpr IID iid = com::Guid("{6A3E1F20-5B7C-4D61-9E0A-2C4B8D7F1005}");
    virtual HRESULT get_ProgId(BSTR* progId) = 0;
};

struct IInfoStore : IDispatch {
    static constexpr IID iid = com::Guid("{6A3E1F20-5B7C-4D61-9E0A-2C4B8D7F1006}");
    // E_INVALIDARG for a text outside the query grammar.
    virtual HRESULT Query(BSTR query, IInfoObjectList** list) = 0;
    // Every change to the list's objects, in one transaction.
    virtual HRESULT Commit(IDispatch* list) = 0;
    virtual HRESULT NewInfoObjects(IInfoObjectList** list) = 0;
};

struct IInfoObjectList : IDispatch {
    static constexpr IID iid = com::Guid("{6A3E1F20-5B7C-4D61-9E0A-2C4B8D7F1007}");
    virtual HRESULT get_Count(LONG* count) = 0;
    // From 1.
    virtual HRESULT Item(VARIANT index, IInfoObject** object) = 0;
    // The next `count` (1) objects from the list's cursor, which starts at the first.
    virtual HRESULT Next(ULONG count, IInfoObject** object, ULONG* fetched) = 0;
    // A new object of the plug-in's kind.
    virtual HRESULT Add(IDispatch* plugin, IInfoObject** object) = 0;
};

struct IInfoObject : IDispatch {
    static constexpr IID iid = com::Guid("{6A3E1F20-5B7C-4D61-9E0A-2C4B8D7F1008}");
    virtual HRESULT GetProperty(BSTR name, VARIANT* value) = 0;
    virtual HRESULT SetProperty(BSTR name, VARIANT value) = 0;
    virtual HRESULT GetId(LONG* id) = 0;
    virtual HRESULT GetParentId(LONG* id) = 0;
    virtual HRESULT GetTitle(BSTR* title) = 0;
    virtual HRESULT SetTitle(BSTR title) = 0;
    virtual HRESULT GetCuid(BSTR* cuid) = 0;
    virtual HRESULT GetProgId(BSTR* progId) = 0;
    virtual HRESULT GetPluginObject(LONG reserved, IDispatch** object) = 0;
    virtual HRESULT GetOwnerList(IInfoObjectList** list) = 0;
    virtual HRESULT SetParent(LONG reserved, LONG position, VARIANT parentId) = 0;
    virtual HRESULT GetFiles(IInfoObjectFiles** files) = 0;
    virtual HRESULT GetRights(IInfoObjectRights** rights) = 0;
};

struct IInfoObjectRights : IDispatch {
    static constexpr IID iid = com::Guid("{6A3E1F20-5B7C-4D61-9E0A-2C4B8D7F1009}");
    // Right 1: objects may be added to this folder.
    virtual HRESULT HasRight(LONG right, VARIANT_BOOL* granted) = 0;
};

struct IInfoObjectFiles : IDispatch {
    static constexpr IID iid = com::Guid("{6A3E1F20-5B7C-4D61-9E0A-2C4B8D7F100A}");
    virtual HRESULT get_Count(LONG* count) = 0;
    virtual HRESULT Item(VARIANT index, IInfoObjectFile** file) = 0;
    // Takes the file's bytes now (a path or a byte array); stored by the next commit.
    virtual HRESULT Add(VARIANT source, LONG kind, VARIANT reserved) = 0;
};

struct IInfoObjectFile : IDispatch {
    static constexpr IID iid = com::Guid("{6A3E1F20-5B7C-4D61-9E0A-2C4B8D7F100B}");
    // Writes beside the target and renames when complete.
    virtual HRESULT CopyTo(VARIANT path) = 0;
    virtual HRESULT Replace(VARIANT source, VARIANT reserved) = 0;
};

struct IReportInfoObject : IDispatch {
    static constexpr IID iid = com::Guid("{6A3E1F20-5B7C-4D61-9E0A-2C4B8D7F100C}");
    virtual HRESULT SetRefreshOption(VARIANT_BOOL refresh) = 0;
    virtual HRESULT ApplyRefreshOption() = 0;
    virtual HRESULT RefreshProperties() = 0;
};

struct IByteArray : IDispatch {
    static constexpr IID iid = com::Guid("{6A3E1F20-5B7C-4D61-9E0A-2C4B8D7F100D}");
    // A byte array (VT_ARRAY | VT_UI1 or VT_I1).
    virtual HRESULT SetData(VARIANT bytes, LONG reserved) = 0;
    virtual HRESULT SaveToFile(BSTR path, LONG reserved) = 0;
};

// The repository browser: a control that shows one folder of the store, its sub-folders
// and then its documents that meet a filter, and lets the user open folders. One class per
// generation of the repository, all answering the same interface.
inline constexpr CLSID CLSID_RepositoryBrowser1000 = com::Guid("{AA8AA192-3439-4714-8390-BD4C112A384C}");
inline constexpr CLSID CLSID_RepositoryBrowser900 = com::Guid("{BC0A93F3-5872-4026-A96E-0094A89F4C99}");
inline constexpr CLSID CLSID_RepositoryBrowser800 = com::Guid("{21123694-DC1F-11D2-BDB7-0010A4F29E70}");

// The browser's events: 1 an object was selected (the object as IUnknown); 2 an object was
// double-clicked (the object, and a VARIANT_BOOL by reference, true at first, telling the
// browser to go on with its own action: a folder it is left true for is opened).
inline constexpr IID DIID_RepositoryBrowserEvents = com::Guid("{21123685-DC1F-11D2-BDB7-0010A4F29E70}");
inline constexpr DISPID DISPID_BROWSER_SELECTED = 1;
inline constexpr DISPID DISPID_BROWSER_DOUBLECLICKED = 2;

struct IRepositoryBrowser : IDispatch {
    static constexpr IID iid = com::Guid("{6A3E1F20-5B7C-4D61-9E0A-2C4B8D7F1010}");
    // The logon session whose store is shown (an IEnterpriseSession; null shows nothing).
    virtual HRESULT SetSession(IUnknown* session) = 0;
    // Whether more than one object can be selected at once.
    virtual HRESULT SetMultipleSelection(VARIANT_BOOL allowed) = 0;
    // Whether the button to the containing folder shows.
    virtual HRESULT SetUpButtonShown(VARIANT_BOOL shown) = 0;
    // A query condition documents must meet (empty: all); E_INVALIDARG, and the filter as it
    // was, for a text outside the query grammar.
    virtual HRESULT SetFilter(BSTR condition) = 0;
    // Properties to fetch with each object, names separated by ", "; E_INVALIDARG, and the
    // list as it was, for anything but SI_ names.
    virtual HRESULT SetMoreProperties(BSTR names) = 0;
    // Shows the store's root folder.
    virtual HRESULT ShowRoot() = 0;
    // Lists the folder shown again.
    virtual HRESULT Refresh() = 0;
    // The headers of the columns shown, separated by ", ".
    virtual HRESULT GetColumnHeaders(BSTR* headers) = 0;
    // Whether only the column of names shows.
    virtual HRESULT SetNamesOnly(VARIANT_BOOL namesOnly) = 0;
    // A column after the others showing a property of each object; E_INVALIDARG for a
    // property that is no SI_ name.
    virtual HRESULT AddBrowserColumn(BSTR header, BSTR property) = 0;
    // Shows the folder with this SI_ID (0: the root).
    virtual HRESULT ShowFolder(LONG folderId) = 0;
    // The folder shown (the root answers GetId 0); null without a session.
    virtual HRESULT GetCurrentObject(IUnknown** object) = 0;
};

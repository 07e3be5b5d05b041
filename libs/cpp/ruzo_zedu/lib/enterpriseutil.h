// Repository access helpers: objects addressed by number, by "vkcuid:///" URI and by name,
// files copied out of and into objects, new documents and folders, the server version.
// They keep no state: callers pass the logon session, its object store and, where a
// caller's value names an object, an optional URI resolver. Failures are thrown as
// _com_error (error_layer.h); the Find... helpers answer false when nothing is found.
#pragma once

#include "repository/repository_interfaces.h"

#include "com/interfaces.h"

inline constexpr const OLECHAR* cuidUriPrefix = u"vkcuid:///";

// Resolves URIs other than CUID URIs for callers that know them.
struct IUriResolver : IUnknown {
    static constexpr IID iid = com::Guid("{6D2718DC-92AE-45AE-A323-21B2306144F2}");
    virtual HRESULT ResolveUri(BSTR uri, IEnterpriseSession* session, IInfoObject** object) = 0;
    virtual HRESULT MakeUri(IInfoObject* object, BSTR* uri) = 0;
};

// The text after the first `prefix`: E_POINTER without `cuid`, E_INVALIDARG when the text
// is not longer than the prefix or lacks it.
HRESULT ParseCuidUri(const OLECHAR* text, const OLECHAR* prefix, BSTR* cuid);
// True when the text starts with "vkcuid:///" (case-sensitive).
bool IsCuidUri(const OLECHAR* text);
HRESULT MakeCuidUri(IInfoObject* object, BSTR* uri);
HRESULT CreateSessionManager(ISessionManager** manager);

void EnsurePlugin(IEnterpriseSession* session, const VARIANT& kindKey, IDispatch** plugin);
bool FindInfoObjectById(IInfoStore* store, LONG id, IInfoObject** object);
// A CUID holds only letters, digits, '.', '_' and '-': anything else is E_INVALIDARG, so
// no caller's text reaches the query unchecked.
bool FindInfoObjectByCuid(IEnterpriseSession* session, const OLECHAR* uri, IInfoObject** object);
bool FindInfoObjectByUri(IEnterpriseSession* session, IUriResolver* resolver, const OLECHAR* uri,
                         IInfoObject** object);
bool FindChildInfoObjectByName(IInfoStore* store, IInfoObject* parent, const OLECHAR* name,
                               IInfoObject** object);
void FindParentInfoObject(IInfoStore* store, IInfoObject* object, IInfoObject** parent);
// A number (SI_ID), a URI text or the object itself; by-reference variants are followed.
void InfoObjectFromVariant(IEnterpriseSession* session, IUriResolver* resolver, IInfoStore* store,
                           const VARIANT& reference, IInfoObject** object);

void DownloadInfoObjectFile(IEnterpriseSession* session, IUriResolver* resolver, IInfoStore* store,
                            const VARIANT& reference, const VARIANT& localPath);
// `refreshOption` 1 or 0 switches the report's repository refresh on or off; any other
// value leaves it as stored.
void UploadInfoObjectFile(IEnterpriseSession* session, IUriResolver* resolver, IInfoStore* store,
                          const VARIANT& source, const VARIANT& reference, LONG refreshOption,
                          bool refreshProperties, bool usePlugin);
// 0x80070050 when the folder holds a document of that name and `overwrite` is off.
void CreateAndUploadInfoObjectFile(IEnterpriseSession* session, IUriResolver* resolver, IInfoStore* store,
                                   const VARIANT& kindKey, const VARIANT& parentReference,
                                   const OLECHAR* displayName, const VARIANT& source, bool overwrite,
                                   LONG refreshOption, bool refreshProperties, bool usePlugin, BSTR* uri);
// 0x80071392 when the parent holds an object of that name.
void CreateRepositoryFolder(IEnterpriseSession* session, IInfoStore* store, IInfoObject* parent,
                            const OLECHAR* name, IInfoObject** folder);
// 800 when the session does not know "ZRSVersion".
LONG GetServerVersion(IEnterpriseSession* session);

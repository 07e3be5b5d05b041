/*
 * Builds the dispatch tables for the repository's dual interfaces. Parameter lists give each
 * argument's name, VARIANT type and direction. Member lists map a name and DISPID to a thunk for
 * the interface method, pointing at a parameter list. Each InterfaceTable then pairs an IID and
 * interface name with its member list. Parameter lists are shared by shape, so several members of
 * different interfaces can use the same list.
 */
#include "repository_tables.h"

namespace repository::tables
{
namespace
{
using namespace com::dispatch;

// Kept in the order of ISessionManager::Logon; the session comes back as the call's return value.
constexpr Param logonParams[] = {{u"user", VT_BSTR, In},
                                 {u"password", VT_BSTR, In},
                                 {u"system", VT_BSTR, In},
                                 {u"authentication", VT_BSTR, In},
                                 {u"session", VT_DISPATCH, Out | Retval}};
// Shared by GetAuthentications, NewInfoObjects and GetOwnerList, all of which return one object.
constexpr Param listOut[] = {{u"list", VT_DISPATCH, Out | Retval}};
constexpr Param textIn[] = {{u"text", VT_BSTR, In}};
constexpr Param textInTextOut[] = {{u"progId", VT_BSTR, In}, {u"name", VT_BSTR, Out | Retval}};
constexpr Param textOut[] = {{u"text", VT_BSTR, Out | Retval}};
// Shared by every Count property, GetLocale, GetVersion, ZRSVersion, GetId and GetParentId.
constexpr Param longOut[] = {{u"value", VT_I4, Out | Retval}};
// The index is VT_VARIANT, so the client's value reaches Item unconverted, and Item decides what
// it accepts.
constexpr Param indexInTextOut[] = {{u"index", VT_VARIANT, In}, {u"progId", VT_BSTR, Out | Retval}};
constexpr Param serviceParams[] = {
    {u"server", VT_BSTR, In}, {u"service", VT_BSTR, In}, {u"object", VT_UNKNOWN, Out | Retval}};
// Shared by GetPluginCatalog, GetFiles and GetRights.
constexpr Param objectOut[] = {{u"object", VT_DISPATCH, Out | Retval}};
constexpr Param keyInObjectOut[] = {{u"key", VT_VARIANT, In}, {u"plugin", VT_DISPATCH, Out | Retval}};
constexpr Param keyIn[] = {{u"key", VT_VARIANT, In}};
constexpr Param queryParams[] = {{u"query", VT_BSTR, In}, {u"list", VT_DISPATCH, Out | Retval}};
constexpr Param listIn[] = {{u"list", VT_DISPATCH, In}};
constexpr Param indexInObjectOut[] = {{u"index", VT_VARIANT, In}, {u"object", VT_DISPATCH, Out | Retval}};
// The object is a plain Out while the count fetched is Out and Retval, so a late-bound caller gets
// the count as the result and the object through a by-reference argument.
constexpr Param nextParams[] = {
    {u"count", VT_UI4, In}, {u"object", VT_DISPATCH, Out}, {u"fetched", VT_UI4, Out | Retval}};
constexpr Param addObjectParams[] = {{u"plugin", VT_DISPATCH, In}, {u"object", VT_DISPATCH, Out | Retval}};
constexpr Param nameInValueOut[] = {{u"name", VT_BSTR, In}, {u"value", VT_VARIANT, Out | Retval}};
constexpr Param nameValueIn[] = {{u"name", VT_BSTR, In}, {u"value", VT_VARIANT, In}};
// The reserved argument is a plain VT_I4 input and is not optional, unlike the reserved VARIANTs
// of Add and Replace.
constexpr Param pluginObjectParams[] = {{u"reserved", VT_I4, In}, {u"object", VT_DISPATCH, Out | Retval}};
constexpr Param setParentParams[] = {
    {u"reserved", VT_I4, In}, {u"position", VT_I4, In}, {u"parentId", VT_VARIANT, In}};
constexpr Param rightParams[] = {{u"right", VT_I4, In}, {u"granted", VT_BOOL, Out | Retval}};
constexpr Param indexInFileOut[] = {{u"index", VT_VARIANT, In}, {u"file", VT_DISPATCH, Out | Retval}};
// Reserved is Optional here, so a caller may leave it out.
constexpr Param addFileParams[] = {
    {u"source", VT_VARIANT, In}, {u"kind", VT_I4, In}, {u"reserved", VT_VARIANT, In | Optional}};
constexpr Param pathIn[] = {{u"path", VT_VARIANT, In}};
constexpr Param replaceParams[] = {{u"source", VT_VARIANT, In}, {u"reserved", VT_VARIANT, In | Optional}};
// Used only by SetRefreshOption.
constexpr Param boolIn[] = {{u"refresh", VT_BOOL, In}};
constexpr Param setDataParams[] = {{u"bytes", VT_VARIANT, In}, {u"reserved", VT_I4, In}};
constexpr Param saveParams[] = {{u"path", VT_BSTR, In}, {u"reserved", VT_I4, In}};

// DISPIDs are numbered from 1 within each interface; the same number in another table does not
// clash.
constexpr Member sessionManagerMembers[] = {
    {u"Logon", 1, Method, logonParams, ThunkOf<&ISessionManager::Logon>},
    {u"GetAuthentications", 2, Method, listOut, ThunkOf<&ISessionManager::GetAuthentications>},
    {u"GetAuthenticationName", 3, Method, textInTextOut, ThunkOf<&ISessionManager::GetAuthenticationName>},
};
// Item takes DISPID 0, DISPID_VALUE, which makes it the default member, so a script's list(1)
// calls Item.
constexpr Member authenticationListMembers[] = {
    {u"Count", 1, PropGet, longOut, ThunkOf<&IAuthenticationList::get_Count>},
    {u"Item", 0, Method, indexInTextOut, ThunkOf<&IAuthenticationList::Item>},
};
constexpr Member sessionMembers[] = {
    {u"GetService", 1, Method, serviceParams, ThunkOf<&IEnterpriseSession::GetService>},
    {u"GetLocale", 2, Method, longOut, ThunkOf<&IEnterpriseSession::GetLocale>},
    {u"GetPluginCatalog", 3, Method, objectOut, ThunkOf<&IEnterpriseSession::GetPluginCatalog>},
    {u"GetVersion", 4, Method, longOut, ThunkOf<&IEnterpriseSession::GetVersion>},
    {u"ZRSVersion", 5, PropGet, longOut, ThunkOf<&IEnterpriseSession::GetVersion>},
};
constexpr Member pluginCatalogMembers[] = {
    {u"FindPlugin", 1, Method, keyInObjectOut, ThunkOf<&IPluginCatalog::FindPlugin>},
    {u"LoadPlugin", 2, Method, keyIn, ThunkOf<&IPluginCatalog::LoadPlugin>},
};
constexpr Member pluginInfoMembers[] = {
    {u"ProgId", 1, PropGet, textOut, ThunkOf<&IPluginInfo::get_ProgId>},
};
constexpr Member infoStoreMembers[] = {
    {u"Query", 1, Method, queryParams, ThunkOf<&IInfoStore::Query>},
    {u"Commit", 2, Method, listIn, ThunkOf<&IInfoStore::Commit>},
    {u"NewInfoObjects", 3, Method, listOut, ThunkOf<&IInfoStore::NewInfoObjects>},
};
// Item is again DISPID 0, so indexing a list calls Item.
constexpr Member infoObjectListMembers[] = {
    {u"Count", 1, PropGet, longOut, ThunkOf<&IInfoObjectList::get_Count>},
    {u"Item", 0, Method, indexInObjectOut, ThunkOf<&IInfoObjectList::Item>},
    {u"Next", 2, Method, nextParams, ThunkOf<&IInfoObjectList::Next>},
    {u"Add", 3, Method, addObjectParams, ThunkOf<&IInfoObjectList::Add>},
};
// The thirteen methods take DISPIDs 1 to 13 in the order IInfoObject declares them.
constexpr Member infoObjectMembers[] = {
    {u"GetProperty", 1, Method, nameInValueOut, ThunkOf<&IInfoObject::GetProperty>},
    {u"SetProperty", 2, Method, nameValueIn, ThunkOf<&IInfoObject::SetProperty>},
    {u"GetId", 3, Method, longOut, ThunkOf<&IInfoObject::GetId>},
    {u"GetParentId", 4, Method, longOut, ThunkOf<&IInfoObject::GetParentId>},
    {u"GetTitle", 5, Method, textOut, ThunkOf<&IInfoObject::GetTitle>},
    {u"SetTitle", 6, Method, textIn, ThunkOf<&IInfoObject::SetTitle>},
    {u"GetCuid", 7, Method, textOut, ThunkOf<&IInfoObject::GetCuid>},
    {u"GetProgId", 8, Method, textOut, ThunkOf<&IInfoObject::GetProgId>},
    {u"GetPluginObject", 9, Method, pluginObjectParams, ThunkOf<&IInfoObject::GetPluginObject>},
    {u"GetOwnerList", 10, Method, listOut, ThunkOf<&IInfoObject::GetOwnerList>},
    {u"SetParent", 11, Method, setParentParams, ThunkOf<&IInfoObject::SetParent>},
    {u"GetFiles", 12, Method, objectOut, ThunkOf<&IInfoObject::GetFiles>},
    {u"GetRights", 13, Method, objectOut, ThunkOf<&IInfoObject::GetRights>},
};
constexpr Member infoObjectRightsMembers[] = {
    {u"HasRight", 1, Method, rightParams, ThunkOf<&IInfoObjectRights::HasRight>},
};
// Item is DISPID 0 here as well, so a file set can be indexed directly.
constexpr Member infoObjectFilesMembers[] = {
    {u"Count", 1, PropGet, longOut, ThunkOf<&IInfoObjectFiles::get_Count>},
    {u"Item", 0, Method, indexInFileOut, ThunkOf<&IInfoObjectFiles::Item>},
    {u"Add", 2, Method, addFileParams, ThunkOf<&IInfoObjectFiles::Add>},
};
constexpr Member infoObjectFileMembers[] = {
    {u"CopyTo", 1, Method, pathIn, ThunkOf<&IInfoObjectFile::CopyTo>},
    {u"Replace", 2, Method, replaceParams, ThunkOf<&IInfoObjectFile::Replace>},
};
// ApplyRefreshOption and RefreshProperties take no arguments, so their parameter lists are empty.
constexpr Member reportInfoObjectMembers[] = {
    {u"SetRefreshOption", 1, Method, boolIn, ThunkOf<&IReportInfoObject::SetRefreshOption>},
    {u"ApplyRefreshOption", 2, Method, {}, ThunkOf<&IReportInfoObject::ApplyRefreshOption>},
    {u"RefreshProperties", 3, Method, {}, ThunkOf<&IReportInfoObject::RefreshProperties>},
};
constexpr Member byteArrayMembers[] = {
    {u"SetData", 1, Method, setDataParams, ThunkOf<&IByteArray::SetData>},
    {u"SaveToFile", 2, Method, saveParams, ThunkOf<&IByteArray::SaveToFile>},
};
// Parameter lists used only by the browser table.
constexpr Param sessionIn[] = {{u"session", VT_UNKNOWN, In}};
// Shared by SetMultipleSelection, SetUpButtonShown and SetNamesOnly.
constexpr Param flagIn[] = {{u"flag", VT_BOOL, In}};
constexpr Param conditionIn[] = {{u"condition", VT_BSTR, In}};
constexpr Param namesIn[] = {{u"names", VT_BSTR, In}};
constexpr Param headersOut[] = {{u"headers", VT_BSTR, Out | Retval}};
constexpr Param columnIn[] = {{u"header", VT_BSTR, In}, {u"property", VT_BSTR, In}};
constexpr Param folderIn[] = {{u"folderId", VT_I4, In}};
// VT_UNKNOWN rather than VT_DISPATCH, matching the IUnknown** of GetCurrentObject.
constexpr Param currentOut[] = {{u"object", VT_UNKNOWN, Out | Retval}};
constexpr Member repositoryBrowserMembers[] = {
    {u"SetSession", 1, Method, sessionIn, ThunkOf<&IRepositoryBrowser::SetSession>},
    {u"SetMultipleSelection", 2, Method, flagIn, ThunkOf<&IRepositoryBrowser::SetMultipleSelection>},
    {u"SetUpButtonShown", 3, Method, flagIn, ThunkOf<&IRepositoryBrowser::SetUpButtonShown>},
    {u"SetFilter", 4, Method, conditionIn, ThunkOf<&IRepositoryBrowser::SetFilter>},
    {u"SetMoreProperties", 5, Method, namesIn, ThunkOf<&IRepositoryBrowser::SetMoreProperties>},
    {u"ShowRoot", 6, Method, {}, ThunkOf<&IRepositoryBrowser::ShowRoot>},
    {u"Refresh", 7, Method, {}, ThunkOf<&IRepositoryBrowser::Refresh>},
    {u"GetColumnHeaders", 8, Method, headersOut, ThunkOf<&IRepositoryBrowser::GetColumnHeaders>},
    {u"SetNamesOnly", 9, Method, flagIn, ThunkOf<&IRepositoryBrowser::SetNamesOnly>},
    {u"AddBrowserColumn", 10, Method, columnIn, ThunkOf<&IRepositoryBrowser::AddBrowserColumn>},
    {u"ShowFolder", 11, Method, folderIn, ThunkOf<&IRepositoryBrowser::ShowFolder>},
    {u"GetCurrentObject", 12, Method, currentOut, ThunkOf<&IRepositoryBrowser::GetCurrentObject>},
};
} // namespace

// Each table's name is the interface's own name; a table and its members pair through the
// interface's iid.
const InterfaceTable sessionManager{ISessionManager::iid, u"ISessionManager", sessionManagerMembers};
const InterfaceTable authenticationList{IAuthenticationList::iid, u"IAuthenticationList",
                                        authenticationListMembers};
const InterfaceTable session{IEnterpriseSession::iid, u"IEnterpriseSession", sessionMembers};
const InterfaceTable pluginCatalog{IPluginCatalog::iid, u"IPluginCatalog", pluginCatalogMembers};
const InterfaceTable pluginInfo{IPluginInfo::iid, u"IPluginInfo", pluginInfoMembers};
const InterfaceTable infoStore{IInfoStore::iid, u"IInfoStore", infoStoreMembers};
const InterfaceTable infoObjectList{IInfoObjectList::iid, u"IInfoObjectList", infoObjectListMembers};
const InterfaceTable infoObject{IInfoObject::iid, u"IInfoObject", infoObjectMembers};
const InterfaceTable infoObjectRights{IInfoObjectRights::iid, u"IInfoObjectRights", infoObjectRightsMembers};
const InterfaceTable infoObjectFiles{IInfoObjectFiles::iid, u"IInfoObjectFiles", infoObjectFilesMembers};
const InterfaceTable infoObjectFile{IInfoObjectFile::iid, u"IInfoObjectFile", infoObjectFileMembers};
const InterfaceTable reportInfoObject{IReportInfoObject::iid, u"IReportInfoObject", reportInfoObjectMembers};
const InterfaceTable byteArray{IByteArray::iid, u"IByteArray", byteArrayMembers};
const InterfaceTable repositoryBrowser{IRepositoryBrowser::iid, u"IRepositoryBrowser",
                                       repositoryBrowserMembers};
} // namespace repository::tables

/*
 * Builds the dispatch tables of the Vaultpick interfaces as constant arrays of Member entries.
 * Each entry gives a member's name, its dispatch id, its kind (method, property get or property
 * put), its parameter list and the thunk that calls the matching interface method. A derived
 * interface's array is the base array copied whole, followed by its own entries, joined at compile
 * time, so base members keep their ids and positions. The five InterfaceTable objects at the end
 * pair each array with its IID and interface name.
 */
#include "vaultpick_interfaces.h"

#include "com/dispatch_shapes.h"

#include <array>

namespace
{
using namespace com::dispatch;

// A derived interface's table: the base's members, then its own.
template <size_t N, size_t M>
constexpr std::array<Member, N + M> Joined(const Member (&base)[N], const Member (&own)[M])
{
    // Value-initialized so the function can run in a constant expression; both loops then
    // overwrite every slot. For example, vaultpickMembers has 15 entries and vaultpickExOwn has 5,
    // giving an array of 20.
    std::array<Member, N + M> all{};
    for (size_t i = 0; i < N; ++i)
        all[i] = base[i];
    // Own entries start at index N, so in vaultpickExMembers ChildControl sits at index 15, just
    // after DownloadUtil.
    for (size_t i = 0; i < M; ++i)
        all[N + i] = own[i];
    return all;
}

// Holds the ten input parameters that Open and SaveAs share, in call order. It is undefined right
// after both lists use it.
#define RUN_PARAMS                                                                                           \
    {u"hParentWnd", VT_I4, In}, {u"bsTitle", VT_BSTR, In}, {u"bsFilters", VT_BSTR, In},                      \
        {u"bsDefExt", VT_BSTR, In}, {u"bsInitFileName", VT_BSTR, In}, {u"bsInitialDir", VT_BSTR, In},        \
        {u"nFilterIndex", VT_I4, In}, {u"flags", VT_I4, In}, {u"nInitPageID", VT_I4, In},                    \
    {                                                                                                        \
        u"nShowPages", VT_I4, In                                                                             \
    }
// Open's eleventh parameter is its Out|Retval path. SaveAs instead ends in two plain Out strings,
// 12 parameters in all, so it has no retval.
constexpr Param openParams[] = {RUN_PARAMS, {u"pbsDocPath", VT_BSTR, Out | Retval}};
constexpr Param saveAsParams[] = {
    RUN_PARAMS, {u"pbsDocName", VT_BSTR, Out}, {u"pbsParentFolderPath", VT_BSTR, Out}};
#undef RUN_PARAMS
constexpr Param addPageParams[] = {{u"pInfo", VT_UNKNOWN, In}, {u"pnPageID", VT_I4, Out | Retval}};
constexpr Param variantOut[] = {{u"pVal", VT_VARIANT, Out | Retval}};
constexpr Param variantIn[] = {{u"newVal", VT_VARIANT, In}};
// ChildControl is a property get that takes an argument: ctlID goes in and the control comes back
// as the retval.
constexpr Param childParams[] = {{u"ctlID", VT_I4, In}, {u"pVal", VT_DISPATCH, Out | Retval}};
constexpr Param caption2Out[] = {{u"pageID", VT_I4, In}, {u"pVal", VT_BSTR, Out | Retval}};
constexpr Param caption2In[] = {{u"pageID", VT_I4, In}, {u"newVal", VT_BSTR, In}};
// The two In|Out parameters are passed by reference, so a sink can change the selected object and
// whether it may be accepted before the raiser reads them back.
constexpr Param selectionEvent[] = {{u"SelectedPageID", VT_I4, In},
                                    {u"pvSelectedObject", VT_VARIANT, In | Out},
                                    {u"pvbCanAccept", VT_BOOL, In | Out}};

// A property with both accessors has two entries that share one name and one id, one PropGet and
// one PropPut, in either order (ids 20 and 21 here).
constexpr Member vaultpickMembers[] = {
    {u"Open", 1, Method, openParams, ThunkOf<&ISVaultpick::Open>},
    {u"SaveAs", 2, Method, saveAsParams, ThunkOf<&ISVaultpick::SaveAs>},
    {u"AddPage", 3, Method, addPageParams, ThunkOf<&ISVaultpick::AddPage>},
    {u"PathName", 4, PropGet, shapes::get<VT_BSTR>, ThunkOf<&ISVaultpick::get_PathName>},
    {u"FileName", 5, PropGet, shapes::get<VT_BSTR>, ThunkOf<&ISVaultpick::get_FileName>},
    {u"SelectedObject", 6, PropGet, variantOut, ThunkOf<&ISVaultpick::get_SelectedObject>},
    {u"Overwrite", 7, PropGet, shapes::get<VT_BOOL>, ThunkOf<&ISVaultpick::get_Overwrite>},
    {u"SelectedPageID", 8, PropGet, shapes::get<VT_I4>, ThunkOf<&ISVaultpick::get_SelectedPageID>},
    {u"SelectedFilterIndex", 9, PropGet, shapes::get<VT_I4>, ThunkOf<&ISVaultpick::get_SelectedFilterIndex>},
    {u"ReadOnly", 10, PropGet, shapes::get<VT_BOOL>, ThunkOf<&ISVaultpick::get_ReadOnly>},
    {u"EnterpriseSession", 20, PropGet, shapes::get<VT_UNKNOWN>,
     ThunkOf<&ISVaultpick::get_EnterpriseSession>},
    {u"EnterpriseSession", 20, PropPut, shapes::put<VT_UNKNOWN>,
     ThunkOf<&ISVaultpick::put_EnterpriseSession>},
    {u"EnterprisePageFilter", 21, PropPut, shapes::put<VT_BSTR>,
     ThunkOf<&ISVaultpick::put_EnterprisePageFilter>},
    {u"EnterprisePageFilter", 21, PropGet, shapes::get<VT_BSTR>,
     ThunkOf<&ISVaultpick::get_EnterprisePageFilter>},
    {u"DownloadUtil", 23, PropGet, shapes::get<VT_DISPATCH>, ThunkOf<&ISVaultpick::get_DownloadUtil>},
};
// Ids 30 to 32 lie above the base's highest id, 23, so the joined table has no clashes.
constexpr Member vaultpickExOwn[] = {
    {u"ChildControl", 30, PropGet, childParams, ThunkOf<&ISVaultpickEx::get_ChildControl>},
    {u"LatestVersionVKOnly", 31, PropPut, shapes::put<VT_BOOL>,
     ThunkOf<&ISVaultpickEx::put_LatestVersionVKOnly>},
    {u"LatestVersionVKOnly", 31, PropGet, shapes::get<VT_BOOL>,
     ThunkOf<&ISVaultpickEx::get_LatestVersionVKOnly>},
    {u"EnterprisePageMoreProperties", 32, PropPut, shapes::put<VT_BSTR>,
     ThunkOf<&ISVaultpickEx::put_EnterprisePageMoreProperties>},
    {u"EnterprisePageMoreProperties", 32, PropGet, shapes::get<VT_BSTR>,
     ThunkOf<&ISVaultpickEx::get_EnterprisePageMoreProperties>},
};
constexpr auto vaultpickExMembers = Joined(vaultpickMembers, vaultpickExOwn);

// The ten reserved methods take no parameters ({}), and their ids rise by one from reserved10 to
// reserved1.
constexpr Member childControlMembers[] = {
    {u"Visible", 1, PropGet, shapes::get<VT_BOOL>, ThunkOf<&ISVaultpickChildControl::get_Visible>},
    {u"Visible", 1, PropPut, shapes::put<VT_BOOL>, ThunkOf<&ISVaultpickChildControl::put_Visible>},
    {u"Disabled", 2, PropGet, shapes::get<VT_BOOL>, ThunkOf<&ISVaultpickChildControl::get_Disabled>},
    {u"Disabled", 2, PropPut, shapes::put<VT_BOOL>, ThunkOf<&ISVaultpickChildControl::put_Disabled>},
    {u"Caption", 3, PropGet, shapes::get<VT_BSTR>, ThunkOf<&ISVaultpickChildControl::get_Caption>},
    {u"Caption", 3, PropPut, shapes::put<VT_BSTR>, ThunkOf<&ISVaultpickChildControl::put_Caption>},
    {u"Value", 4, PropGet, variantOut, ThunkOf<&ISVaultpickChildControl::get_Value>},
    {u"Value", 4, PropPut, variantIn, ThunkOf<&ISVaultpickChildControl::put_Value>},
    {u"reserved10", 0x60020008, Method, {}, ThunkOf<&ISVaultpickChildControl::reserved10>},
    {u"reserved9", 0x60020009, Method, {}, ThunkOf<&ISVaultpickChildControl::reserved9>},
    {u"reserved8", 0x6002000A, Method, {}, ThunkOf<&ISVaultpickChildControl::reserved8>},
    {u"reserved7", 0x6002000B, Method, {}, ThunkOf<&ISVaultpickChildControl::reserved7>},
    {u"reserved6", 0x6002000C, Method, {}, ThunkOf<&ISVaultpickChildControl::reserved6>},
    {u"reserved5", 0x6002000D, Method, {}, ThunkOf<&ISVaultpickChildControl::reserved5>},
    {u"reserved4", 0x6002000E, Method, {}, ThunkOf<&ISVaultpickChildControl::reserved4>},
    {u"reserved3", 0x6002000F, Method, {}, ThunkOf<&ISVaultpickChildControl::reserved3>},
    {u"reserved2", 0x60020010, Method, {}, ThunkOf<&ISVaultpickChildControl::reserved2>},
    {u"reserved1", 0x60020011, Method, {}, ThunkOf<&ISVaultpickChildControl::reserved1>},
};
// Both Caption2 accessors take pageID first, so the caption is read and written per page under the
// single id 101.
constexpr Member childControl2Own[] = {
    {u"Caption2", 101, PropGet, caption2Out, ThunkOf<&ISVaultpickChildControl2::get_Caption2>},
    {u"Caption2", 101, PropPut, caption2In, ThunkOf<&ISVaultpickChildControl2::put_Caption2>},
};
// The result has 20 entries: the 18 of childControlMembers, then the two Caption2 accessors.
constexpr auto childControl2Members = Joined(childControlMembers, childControl2Own);

// Raised, never served: no thunk.
constexpr Member eventMembers[] = {
    {u"OnSelectionChanged", DISPID_ISVaultpickEventsEnum, Method, selectionEvent, nullptr},
};
} // namespace

// Each table refers to a namespace-scope constant array, so the arrays outlive every use of the
// tables.
const InterfaceTable vaultpickTable{ISVaultpick::iid, u"ISVaultpick", vaultpickMembers};
const InterfaceTable vaultpickExTable{ISVaultpickEx::iid, u"ISVaultpickEx", vaultpickExMembers};
const InterfaceTable childControlTable{ISVaultpickChildControl::iid, u"ISVaultpickChildControl",
                                       childControlMembers};
const InterfaceTable childControl2Table{ISVaultpickChildControl2::iid, u"ISVaultpickChildControl2",
                                        childControl2Members};
const InterfaceTable vaultpickEventsTable{DIID__ISVaultpickEvents, u"_ISVaultpickEvents", eventMembers};

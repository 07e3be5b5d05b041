/*
 * Builds the tables through which late-bound callers reach ISAValueGridControl. Each member row
 * gives a name, a dispatch id, a kind (property get, put, putref or method), a parameter shape and
 * a thunk. The thunk unpacks the VARIANT arguments and calls the interface method on the object.
 * Interface-pointer arguments go through hand-written thunks that convert with AsInterface, while
 * plain types use the generic ThunkOf. The event table only describes the outgoing dispinterface,
 * and the enumeration tables pair each exported constant's name with its value. Everything lives
 * in an anonymous namespace and is reached only through the two InterfaceTable objects and
 * ValueGridControlEnumerations.
 */
#include "value_grid_control_tables.h"

#include "gridcontrol/event_arguments.h"

#include "com/dispatch_shapes.h"
#include "com/ptr.h"
#include "datadef/qzx_interfaces.h"
#include "uilib/sa_value_grid.h"

namespace valuegridcontrol
{
namespace
{
using namespace com::dispatch;
using gridcontrol::EnumConstant;
using gridcontrol::EnumTable;
using I = ISAValueGridControl;

using gridcontrol::AsInterface;

// A template over the setter so that one body serves both putref_Font and put_Font. The argument
// is turned into an IFontDisp first. If AsInterface fails, its HRESULT is returned and the
// property is never called. The CComPtr drops its reference once the setter returns.
template <HRESULT (I::*Put)(IFontDisp*)> HRESULT fontThunk(void* self, VARIANT* a)
{
    CComPtr<IFontDisp> font;
    if (const HRESULT hr = AsInterface(a[0], font); FAILED(hr))
        return hr;
    return (static_cast<I*>(self)->*Put)(font);
}
// Same pattern as the font thunk: a conversion failure is returned unchanged before put_ValueGrid
// runs.
HRESULT putValueGridThunk(void* self, VARIANT* a)
{
    CComPtr<ISAValueGrid> grid;
    if (const HRESULT hr = AsInterface(a[0], grid); FAILED(hr))
        return hr;
    return static_cast<I*>(self)->put_ValueGrid(grid);
}
HRESULT putVisibleColumnsThunk(void* self, VARIANT* a)
{
    CComPtr<IQZXFields> fields;
    if (const HRESULT hr = AsInterface(a[0], fields); FAILED(hr))
        return hr;
    return static_cast<I*>(self)->put_VisibleColumns(fields);
}
// The out argument arrives by reference, and its byref pointer is handed to the getter as the slot
// where it writes the returned interface.
HRESULT getValueGridThunk(void* self, VARIANT* a)
{
    return static_cast<I*>(self)->get_ValueGrid(reinterpret_cast<ISAValueGrid**>(a[0].byref));
}
HRESULT getVisibleColumnsThunk(void* self, VARIANT* a)
{
    return static_cast<I*>(self)->get_VisibleColumns(reinterpret_cast<IQZXFields**>(a[0].byref));
}
HRESULT getFontThunk(void* self, VARIANT* a)
{
    return static_cast<I*>(self)->get_Font(reinterpret_cast<IFontDisp**>(a[0].byref));
}

// Each Param gives a name, a VARIANT type and direction flags. Out together with Retval makes the
// parameter the property's return value for callers.
constexpr Param borderIn[] = {{u"vbool", VT_BOOL, In}};
constexpr Param borderOut[] = {{u"pbool", VT_BOOL, Out | Retval}};
constexpr Param selectionOnly[] = {{u"vbSelectionOnly", VT_BOOL, In}};
constexpr Param copyToExcel[] = {{u"vbSelectionOnly", VT_BOOL, In},
                                 {u"pdispWorkbook", VT_DISPATCH, In},
                                 {u"bstrXLSWorksheet", VT_BSTR, In},
                                 {u"bstrXLSRange", VT_BSTR, In}};
constexpr Param showButton[] = {{u"buttonID", VT_I4, In}, {u"vbShow", VT_BOOL, In}};
// Four plain Out parameters rather than a Retval, so a caller passes four variables, any of which
// may be null according to the interface.
constexpr Param getSelection[] = {
    {u"plRow", VT_I4, Out}, {u"plCol", VT_I4, Out}, {u"plRowCount", VT_I4, Out}, {u"plColCount", VT_I4, Out}};
constexpr Param putSelection[] = {
    {u"lRow", VT_I4, In}, {u"lCol", VT_I4, In}, {u"lRowCount", VT_I4, In}, {u"lColCount", VT_I4, In}};

// Font appears three times under one dispatch id and is told apart only by kind (PropPutRef,
// PropPut, PropGet). ValueGrid and VisibleColumns use the custom thunks above because their values
// are interface pointers.
constexpr Member controlMembers[] = {
    {u"Font", kDispidFont, PropPutRef, shapes::fontPut, fontThunk<&I::putref_Font>},
    {u"Font", kDispidFont, PropPut, shapes::fontPut, fontThunk<&I::put_Font>},
    {u"Font", kDispidFont, PropGet, shapes::fontGet, getFontThunk},
    {u"BorderVisible", kDispidBorderVisible, PropPut, borderIn, ThunkOf<&I::put_BorderVisible>},
    {u"BorderVisible", kDispidBorderVisible, PropGet, borderOut, ThunkOf<&I::get_BorderVisible>},
    {u"ValueGrid", kDispidValueGrid, PropGet, shapes::get<VT_UNKNOWN>, getValueGridThunk},
    {u"ValueGrid", kDispidValueGrid, PropPut, shapes::put<VT_UNKNOWN>, putValueGridThunk},
    {u"VisibleColumns", kDispidVisibleColumns, PropGet, shapes::get<VT_DISPATCH>, getVisibleColumnsThunk},
    {u"VisibleColumns", kDispidVisibleColumns, PropPut, shapes::put<VT_DISPATCH>, putVisibleColumnsThunk},
    {u"FieldDisplayNameType", kDispidFieldDisplayNameType, PropGet, shapes::get<VT_I4>,
     ThunkOf<&I::get_FieldDisplayNameType>},
    {u"FieldDisplayNameType", kDispidFieldDisplayNameType, PropPut, shapes::put<VT_I4>,
     ThunkOf<&I::put_FieldDisplayNameType>},
    {u"Refresh", kDispidRefresh, Method, shapes::none, ThunkOf<&I::Refresh>},
    {u"CopyToClipboard", kDispidCopyToClipboard, Method, selectionOnly, ThunkOf<&I::CopyToClipboard>},
    {u"CopyToExcel", kDispidCopyToExcel, Method, copyToExcel, ThunkOf<&I::CopyToExcel>},
    {u"SelectAll", kDispidSelectAll, Method, shapes::none, ThunkOf<&I::SelectAll>},
    {u"ShowToolbar", kDispidShowToolbar, PropPut, shapes::put<VT_BOOL>, ThunkOf<&I::put_ShowToolbar>},
    {u"ShowToolbar", kDispidShowToolbar, PropGet, shapes::get<VT_BOOL>, ThunkOf<&I::get_ShowToolbar>},
    {u"ShowToolbarButton", kDispidShowToolbarButton, Method, showButton, ThunkOf<&I::ShowToolbarButton>},
    {u"ShowContextMenu", kDispidShowContextMenu, PropPut, shapes::put<VT_BOOL>,
     ThunkOf<&I::put_ShowContextMenu>},
    {u"ShowContextMenu", kDispidShowContextMenu, PropGet, shapes::get<VT_BOOL>,
     ThunkOf<&I::get_ShowContextMenu>},
    {u"CanZoomValue", kDispidCanZoomValue, PropPut, shapes::put<VT_BOOL>, ThunkOf<&I::put_CanZoomValue>},
    {u"CanZoomValue", kDispidCanZoomValue, PropGet, shapes::get<VT_BOOL>, ThunkOf<&I::get_CanZoomValue>},
    {u"GetCurrentSelection", kDispidGetCurrentSelection, Method, getSelection,
     ThunkOf<&I::GetCurrentSelection>},
    {u"PutCurrentSelection", kDispidPutCurrentSelection, Method, putSelection,
     ThunkOf<&I::PutCurrentSelection>},
    {u"EnableMouseEvents", kDispidEnableMouseEvents, PropPut, shapes::put<VT_BOOL>,
     ThunkOf<&I::put_EnableMouseEvents>},
    {u"EnableMouseEvents", kDispidEnableMouseEvents, PropGet, shapes::get<VT_BOOL>,
     ThunkOf<&I::get_EnableMouseEvents>},
    {u"EnableKeyEvents", kDispidEnableKeyEvents, PropPut, shapes::put<VT_BOOL>,
     ThunkOf<&I::put_EnableKeyEvents>},
    {u"EnableKeyEvents", kDispidEnableKeyEvents, PropGet, shapes::get<VT_BOOL>,
     ThunkOf<&I::get_EnableKeyEvents>},
};

// ---- the events
constexpr unsigned ByRef = In | Out;
// pvbOverridden is In plus Out, so a handler can set it. The control reads it back to learn that
// the client handled the menu itself.
constexpr Param contextMenu[] = {
    {u"x", VT_I4, In}, {u"y", VT_I4, In}, {u"eContext", VT_I4, In}, {u"pvbOverridden", VT_BOOL, ByRef}};
constexpr Param doubleClicked[] = {{u"eContext", VT_I4, In}};
// Through pvbOverridden, the client answers whether the control should still run the button's
// command. The control's toolbarButtonClicked turns that answer into goOn or overridden.
constexpr Param toolbarButtonClicked[] = {{u"eButtonID", VT_I4, In}, {u"pvbOverridden", VT_BOOL, ByRef}};
constexpr Param mouse[] = {
    {u"Button", VT_I2, In}, {u"Shift", VT_I2, In}, {u"x", VT_I4, In}, {u"y", VT_I4, In}};
// KeyCode is passed by reference so a handler can change or clear the key. KeyUp reuses this
// shape, and the three mouse events share the one mouse shape.
constexpr Param keyDown[] = {{u"KeyCode", VT_I2, ByRef}, {u"Shift", VT_I2, In}};
constexpr Param keyPress[] = {{u"KeyAscii", VT_I2, ByRef}};
constexpr Member eventMembers[] = {
    {u"OnContextMenu", DISPID_ISAValueGridControlEvents_OnContextMenu, Method, contextMenu, nullptr},
    {u"OnSelectionChanged", DISPID_ISAValueGridControlEvents_OnSelectionChanged, Method, shapes::none,
     nullptr},
    {u"OnDoubleClicked", DISPID_ISAValueGridControlEvents_OnDoubleClicked, Method, doubleClicked, nullptr},
    {u"OnToolbarButtonClicked", DISPID_ISAValueGridControlEvents_OnToolbarButtonClicked, Method,
     toolbarButtonClicked, nullptr},
    {u"MouseDown", kValueGridEventMouseDown, Method, mouse, nullptr},
    {u"MouseMove", kValueGridEventMouseMove, Method, mouse, nullptr},
    {u"MouseUp", kValueGridEventMouseUp, Method, mouse, nullptr},
    {u"KeyDown", kValueGridEventKeyDown, Method, keyDown, nullptr},
    {u"KeyPress", kValueGridEventKeyPress, Method, keyPress, nullptr},
    {u"KeyUp", kValueGridEventKeyUp, Method, keyDown, nullptr},
};

// ---- the enumerations
#define CONSTANT(name)                                                                                       \
    {                                                                                                        \
        u## #name, name                                                                                      \
    }
// CONSTANT stringizes the enumerator and pastes the u prefix, so CONSTANT(qnValueGridToolbar_Copy)
// becomes {u"qnValueGridToolbar_Copy", qnValueGridToolbar_Copy}. This way an exported name cannot
// drift from its value.
constexpr EnumConstant buttonIds[] = {CONSTANT(qnValueGridToolbar_Copy),
                                      CONSTANT(qnValueGridToolbar_CopyToExcel),
                                      CONSTANT(qnValueGridToolbar_SelectAll),
                                      CONSTANT(qnValueGridToolbar_Refresh),
                                      CONSTANT(qnValueGridToolbar_GotoFirstRecord),
                                      CONSTANT(qnValueGridToolbar_GotoPreviousRecord),
                                      CONSTANT(qnValueGridToolbar_GotoNextRecord),
                                      CONSTANT(qnValueGridToolbar_GotoLastRecord),
                                      CONSTANT(qnValueGridToolbar_Sync)};
constexpr EnumConstant contexts[] = {
    CONSTANT(qnValueGridControlContextNone), CONSTANT(qnValueGridControlContextOnHeaders),
    CONSTANT(qnValueGridControlContextOnCells), CONSTANT(qnValueGridControlContextOnOthers)};
// Only the four custom event ids are exported; the stock key and mouse ids have no entry.
constexpr EnumConstant eventIds[] = {CONSTANT(DISPID_ISAValueGridControlEvents_OnContextMenu),
                                     CONSTANT(DISPID_ISAValueGridControlEvents_OnSelectionChanged),
                                     CONSTANT(DISPID_ISAValueGridControlEvents_OnDoubleClicked),
                                     CONSTANT(DISPID_ISAValueGridControlEvents_OnToolbarButtonClicked)};
#undef CONSTANT
// Each entry pairs the enumeration's type name, as the type library shows it, with its constants.
constexpr EnumTable enumerations[] = {
    {u"QnValueGridToolbarButtonIDEnum", buttonIds},
    {u"QnValueGridControlContext", contexts},
    {u"DISPID_ISAValueGridControlEventsEnum", eventIds},
};
} // namespace

// CSAValueGridControl's DispatchImpl is instantiated with this table, so its member rows are what
// IDispatch calls on the control resolve against.
const InterfaceTable valueGridControlTable{ISAValueGridControl::iid, u"ISAValueGridControl", controlMembers};
const InterfaceTable valueGridControlEventsTable{DIID__ISAValueGridControlEvents,
                                                 u"_ISAValueGridControlEvents", eventMembers};

// The span views a static array, so it stays valid for the life of the module.
std::span<const EnumTable> ValueGridControlEnumerations()
{
    return enumerations;
}

} // namespace valuegridcontrol

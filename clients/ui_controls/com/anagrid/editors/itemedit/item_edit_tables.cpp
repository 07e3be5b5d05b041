/*
 * Describes IItemEdit and the model's event interface to the dispatch layer, which uses these
 * tables to match names and dispids to calls. Each member entry pairs a name and dispid with its
 * kind, the shapes of its parameters and a thunk that calls the matching interface method. A
 * property's get and put share one name and dispid and differ only in kind. The event members have
 * no thunk, and the enumeration tables publish the named constants with their values.
 */
#include "itemedit/item_edit_contract.h"

#include "com/dispatch_shapes.h"

using namespace com::dispatch;

namespace itemedit
{
namespace
{
// Parameter shapes shared by several members; Retval marks the out parameter that becomes the
// call's return value.
constexpr Param colorIn[] = {{u"clr", VT_I4, In}};
constexpr Param colorOut[] = {{u"pclr", VT_I4, Out | Retval}};
constexpr Param boolIn[] = {{u"vbool", VT_BOOL, In}};
constexpr Param boolOut[] = {{u"pbool", VT_BOOL, Out | Retval}};
constexpr Param textIn[] = {{u"strText", VT_BSTR, In}};
constexpr Param textOut[] = {{u"pstrText", VT_BSTR, Out | Retval}};
constexpr Param naturalHeight[] = {{u"nWidth", VT_I4, In}, {u"pVal", VT_I4, Out | Retval}};
constexpr Param showScrollBar[] = {{u"bShow", VT_BOOL, In}};
// Neither output is Retval, so a caller gets both back only through its by-reference arguments.
constexpr Param selPos[] = {{u"pnStartPos", VT_I4, Out}, {u"pnEndPos", VT_I4, Out}};
constexpr Param setSel[] = {{u"nFirstItem", VT_I4, In}, {u"nCount", VT_I4, In}};
constexpr Param itemRect[] = {{u"index", VT_I4, In},
                              {u"pnLeft", VT_I4, Out},
                              {u"pnRight", VT_I4, Out},
                              {u"pnTop", VT_I4, Out},
                              {u"pnBottom", VT_I4, Out}};
constexpr Param cursorIndex[] = {{u"pnCursorIndex", VT_I4, Out | Retval}};

using I = IItemEdit;
// Font has three entries, putref, put and get, so a caller's assignment by reference and by value
// reach different methods; the custom members use small positive dispids next to the stock ones.
constexpr Member editMembers[] = {
    {u"BackColor", DISPID_BACKCOLOR, PropPut, colorIn, ThunkOf<&I::put_BackColor>},
    {u"BackColor", DISPID_BACKCOLOR, PropGet, colorOut, ThunkOf<&I::get_BackColor>},
    {u"Font", DISPID_FONT, PropPutRef, shapes::fontPut, ThunkOf<&I::putref_Font>},
    {u"Font", DISPID_FONT, PropPut, shapes::fontPut, ThunkOf<&I::put_Font>},
    {u"Font", DISPID_FONT, PropGet, shapes::fontGet, ThunkOf<&I::get_Font>},
    {u"ForeColor", DISPID_FORECOLOR, PropPut, colorIn, ThunkOf<&I::put_ForeColor>},
    {u"ForeColor", DISPID_FORECOLOR, PropGet, colorOut, ThunkOf<&I::get_ForeColor>},
    {u"Enabled", DISPID_ENABLED, PropPut, boolIn, ThunkOf<&I::put_Enabled>},
    {u"Enabled", DISPID_ENABLED, PropGet, boolOut, ThunkOf<&I::get_Enabled>},
    {u"TabStop", DISPID_TABSTOP, PropPut, boolIn, ThunkOf<&I::put_TabStop>},
    {u"TabStop", DISPID_TABSTOP, PropGet, boolOut, ThunkOf<&I::get_TabStop>},
    {u"Text", DISPID_TEXT, PropPut, textIn, ThunkOf<&I::put_Text>},
    {u"Text", DISPID_TEXT, PropGet, textOut, ThunkOf<&I::get_Text>},
    {u"Caption", DISPID_CAPTION, PropPut, textIn, ThunkOf<&I::put_Caption>},
    {u"Caption", DISPID_CAPTION, PropGet, textOut, ThunkOf<&I::get_Caption>},
    {u"BorderVisible", DISPID_BORDERVISIBLE, PropPut, boolIn, ThunkOf<&I::put_BorderVisible>},
    {u"BorderVisible", DISPID_BORDERVISIBLE, PropGet, boolOut, ThunkOf<&I::get_BorderVisible>},
    {u"Model", 1, PropGet, shapes::get<VT_UNKNOWN>, ThunkOf<&I::get_Model>},
    {u"Model", 1, PropPut, shapes::put<VT_UNKNOWN>, ThunkOf<&I::put_Model>},
    {u"ReadOnly", 2, PropGet, boolOut, ThunkOf<&I::get_ReadOnly>},
    {u"ReadOnly", 2, PropPut, boolIn, ThunkOf<&I::put_ReadOnly>},
    {u"GetNaturalHeight", 3, Method, naturalHeight, ThunkOf<&I::GetNaturalHeight>},
    {u"ShowScrollBar", 4, Method, showScrollBar, ThunkOf<&I::ShowScrollBar>},
    {u"GetSelPos", 6, Method, selPos, ThunkOf<&I::GetSelPos>},
    {u"RemoveSelectedItems", 7, Method, shapes::none, ThunkOf<&I::RemoveSelectedItems>},
    {u"DoCopy", 8, Method, shapes::none, ThunkOf<&I::DoCopy>},
    {u"DoPaste", 9, Method, shapes::none, ThunkOf<&I::DoPaste>},
    {u"SetSel", 10, Method, setSel, ThunkOf<&I::SetSel>},
    {u"GetItemRect", 11, Method, itemRect, ThunkOf<&I::GetItemRect>},
    {u"GetCursorIndex", 12, Method, cursorIndex, ThunkOf<&I::GetCursorIndex>},
};

// Changes, additions and removals report a first index and a count; a move adds the index it went
// to.
constexpr Param span[] = {{u"nIndex", VT_I4, In}, {u"nCount", VT_I4, In}};
constexpr Param moved[] = {{u"nFrom", VT_I4, In}, {u"nCount", VT_I4, In}, {u"nTo", VT_I4, In}};
constexpr Member modelEvents[] = {
    {u"OnItemsChanged", DISPID_OnItemsChanged, Method, span, nullptr},
    {u"OnItemsAdded", DISPID_OnItemsAdded, Method, span, nullptr},
    {u"OnItemsRemoved", DISPID_OnItemsRemoved, Method, span, nullptr},
    {u"OnItemsMoved", DISPID_OnItemsMoved, Method, moved, nullptr},
};

// Pairs a constant's name, made a UTF-16 literal by pasting u onto the stringized name, with its
// value: CONSTANT(IES_RESOLVED) gives {u"IES_RESOLVED", IES_RESOLVED}.
#define CONSTANT(name)                                                                                       \
    {                                                                                                        \
        u## #name, name                                                                                      \
    }
// The names are stringized from the contract's identifiers, so the published names follow that
// header's spelling exactly.
constexpr EnumConstant status[] = {CONSTANT(IES_UNKNOWN), CONSTANT(IES_RESOLVED), CONSTANT(IES_MULTICHIOCES),
                                   CONSTANT(IES_LASTCHIOCE)};
constexpr EnumConstant eventIds[] = {CONSTANT(DISPID_OnItemsChanged), CONSTANT(DISPID_OnItemsAdded),
                                     CONSTANT(DISPID_OnItemsRemoved), CONSTANT(DISPID_OnItemsMoved)};
#undef CONSTANT
// Each table is published under its enumeration's name.
constexpr EnumTable enumerations[] = {
    {u"EI_STATUS", status},
    {u"DISPID_IItemEditModelEventsEnum", eventIds},
};
} // namespace

// The table the control's dispatch base is built on (DispatchImpl<IItemEdit, itemEditTable>).
const InterfaceTable itemEditTable{IItemEdit::iid, u"IItemEdit", editMembers};
// The model's event interface, known by its dispatch id; its entries describe calls without
// implementing any.
const InterfaceTable itemEditModelEventsTable{DIID__IItemEditModelEvents, u"_IItemEditModelEvents",
                                              modelEvents};

// The span views a namespace-level array, so it stays valid for the life of the program.
std::span<const EnumTable> ItemEditEnumerations()
{
    return enumerations;
}
} // namespace itemedit

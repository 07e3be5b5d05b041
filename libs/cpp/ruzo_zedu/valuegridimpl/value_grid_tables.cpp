/*
 * Builds the dispatch type tables for the value grid and its listener. Each member entry pairs a
 * name and dispatch identifier with its kind, its parameter shape and a thunk that calls the
 * interface method. Advise and Unadvise pass through withListener, which turns their IUnknown
 * argument into a listener first. The two tables are exported under valuegrid by name, interface
 * identifier and member list.
 */
#include "value_grid_tables.h"

#include "datadef/qzx_interfaces.h"

#include "com/dispatch_shapes.h"
#include "com/ptr.h"

namespace valuegrid
{
namespace
{
using namespace com::dispatch;
// Header takes a column index and gives back a VARIANT as the property's value (Out | Retval).
constexpr Param headerParams[] = {{u"iCol", VT_I4, In}, {u"pVal", VT_VARIANT, Out | Retval}};
// Row comes before column, so a script calls value(iRow, iCol).
constexpr Param valueParams[] = {
    {u"iRow", VT_I4, In}, {u"iCol", VT_I4, In}, {u"pVal", VT_VARIANT, Out | Retval}};
constexpr Param listenerIn[] = {{u"pListener", VT_UNKNOWN, In}};

// A null argument reaches the grid as a null listener. An object that does not answer
// ISAValueGridListener fails with DISP_E_TYPEMISMATCH before the grid is called. `self` is taken
// to be the ISAValueGrid the table was built for.
template <HRESULT (ISAValueGrid::*Call)(ISAValueGridListener*)> HRESULT withListener(void* self, VARIANT* a)
{
    CComPtr<ISAValueGridListener> listener;
    if (a[0].punkVal && FAILED(a[0].punkVal->QueryInterface(ISAValueGridListener::iid, listener.out())))
        return DISP_E_TYPEMISMATCH;
    return (static_cast<ISAValueGrid*>(self)->*Call)(listener);
}

// No member here uses dispatch identifier 5 or any of 9 to 19.
constexpr Member gridMembers[] = {
    {u"RowCount", 1, PropGet, shapes::get<VT_I4>, ThunkOf<&ISAValueGrid::RowCount>},
    {u"ColumnCount", 2, PropGet, shapes::get<VT_I4>, ThunkOf<&ISAValueGrid::ColumnCount>},
    {u"Header", 3, PropGet, headerParams, ThunkOf<&ISAValueGrid::Header>},
    {u"value", 4, PropGet, valueParams, ThunkOf<&ISAValueGrid::value>},
    {u"LastRecordFetched", 6, PropGet, shapes::get<VT_BOOL>, ThunkOf<&ISAValueGrid::LastRecordFetched>},
    {u"ColumnInfo", 7, PropGet, shapes::get<VT_DISPATCH>, ThunkOf<&ISAValueGrid::ColumnInfo>},
    {u"Refresh", 8, Method, shapes::none, ThunkOf<&ISAValueGrid::Refresh>},
    {u"Advise", 20, Method, listenerIn, withListener<&ISAValueGrid::Advise>},
    {u"Unadvise", 21, Method, listenerIn, withListener<&ISAValueGrid::Unadvise>},
};

constexpr Member listenerMembers[] = {
    {u"OnValueReading", 1, Method, shapes::none, ThunkOf<&ISAValueGridListener::OnValueReading>},
    {u"OnValueRead", 2, Method, shapes::none, ThunkOf<&ISAValueGridListener::OnValueRead>},
    {u"OnValueRefreshing", 3, Method, shapes::none, ThunkOf<&ISAValueGridListener::OnValueRefreshing>},
    {u"OnValueRefreshed", 4, Method, shapes::none, ThunkOf<&ISAValueGridListener::OnValueRefreshed>},
};
} // namespace

const InterfaceTable valueGridTable{ISAValueGrid::iid, u"ISAValueGrid", gridMembers};
const InterfaceTable valueGridListenerTable{ISAValueGridListener::iid, u"ISAValueGridListener",
                                            listenerMembers};
} // namespace valuegrid

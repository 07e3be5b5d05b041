// A control of the tests' own on the control framework, with what of the grid control
// needs no window: its grid's counts as properties (the grid control's property map, puts
// and load check) and the grid control's event interface.
#pragma once

#include "gridcontrol/grid_events.h"
#include "gridcontrol/grid_persistence.h"
#include "gridcontrol/grid_shape_members.h"

#include "com/dispatch.h"
#include "com/object.h"

#include <gtest/gtest.h>

namespace gridtest
{
using namespace gridcontrol;
using namespace com::dispatch;

// Four grid counts as get and put pairs, reached through IDispatch. The order of the virtual
// methods is the order of the interface's slots.
struct IGridCounts : IDispatch {
    static constexpr IID iid = com::Guid("{5B0E33A1-0B7C-4C55-9E0F-6A1D2C3B4E51}");
    virtual HRESULT get_Rows(LONG* value) = 0;
    virtual HRESULT put_Rows(LONG value) = 0;
    virtual HRESULT get_Cols(LONG* value) = 0;
    virtual HRESULT put_Cols(LONG value) = 0;
    virtual HRESULT get_FixedRows(LONG* value) = 0;
    virtual HRESULT put_FixedRows(LONG value) = 0;
    virtual HRESULT get_FixedCols(LONG* value) = 0;
    virtual HRESULT put_FixedCols(LONG value) = 0;
};
// Gets have one output parameter marked as the return value. Puts take one input.
inline constexpr Param countOut[] = {{u"pVal", VT_I4, Out | Retval}};
inline constexpr Param countIn[] = {{u"newVal", VT_I4, In}};
// Each property appears twice under the same dispatch id, once for getting and once for putting.
// The ids are the grid control's own, so a test that calls by dispatch id reaches the same member
// here.
inline constexpr Member countMembers[] = {
    {u"Rows", DISPID_QG_ROWS, PropGet, countOut, ThunkOf<&IGridCounts::get_Rows>},
    {u"Rows", DISPID_QG_ROWS, PropPut, countIn, ThunkOf<&IGridCounts::put_Rows>},
    {u"Cols", DISPID_QG_COLS, PropGet, countOut, ThunkOf<&IGridCounts::get_Cols>},
    {u"Cols", DISPID_QG_COLS, PropPut, countIn, ThunkOf<&IGridCounts::put_Cols>},
    {u"FixedRows", DISPID_QG_FIXED_ROWS, PropGet, countOut, ThunkOf<&IGridCounts::get_FixedRows>},
    {u"FixedRows", DISPID_QG_FIXED_ROWS, PropPut, countIn, ThunkOf<&IGridCounts::put_FixedRows>},
    {u"FixedCols", DISPID_QG_FIXED_COLS, PropGet, countOut, ThunkOf<&IGridCounts::get_FixedCols>},
    {u"FixedCols", DISPID_QG_FIXED_COLS, PropPut, countIn, ThunkOf<&IGridCounts::put_FixedCols>},
};
inline constexpr InterfaceTable countsTable{IGridCounts::iid, u"IGridCounts", countMembers};
// The class carries the grid control's event interface and its list of saved properties, so saving
// and loading go through the grid control's property map.
inline const uilib::ControlClass countsClass{com::Guid("{5B0E33A2-0B7C-4C55-9E0F-6A1D2C3B4E51}"),
                                             DIID__QuarzelGridEvents, kGridPersistedProperties,
                                             SIZEL{5080, 2540}};

class GridCounts : public com::ObjectRoot,
                   public com::DispatchImpl<IGridCounts, countsTable>,
                   public uilib::ControlBase
{
  public:
    GridCounts() : ControlBase(countsClass) {}
    void* FindInterface(REFIID iid)
    {
        // The control's own interface is searched first, with IDispatch answered through
        // IGridCounts. Anything else falls to the framework's control interfaces.
        if (void* own = com::FindIn<GridCounts, IGridCounts, com::Via<IDispatch, IGridCounts>>(this, iid))
            return own;
        return FindControlInterface(iid);
    }
    HRESULT get_Rows(LONG* value) override { return *value = grid.RowCount(), S_OK; }
    // The puts use the same PutRows, PutCols, PutFixedRows and PutFixedCols as the grid control,
    // so range checks and error descriptions are shared with it.
    HRESULT put_Rows(LONG value) override { return PutRows(grid, value); }
    HRESULT get_Cols(LONG* value) override { return *value = grid.ColCount(), S_OK; }
    HRESULT put_Cols(LONG value) override { return PutCols(grid, value); }
    HRESULT get_FixedRows(LONG* value) override { return *value = grid.FixedRows(), S_OK; }
    HRESULT put_FixedRows(LONG value) override { return PutFixedRows(grid, value); }
    HRESULT get_FixedCols(LONG* value) override { return *value = grid.FixedCols(), S_OK; }
    HRESULT put_FixedCols(LONG value) override { return PutFixedCols(grid, value); }

    // Public, so that tests can read and set the engine directly.
    gridengine::CMergableGridManager grid;
    QuarzelGridEvents events{*this};

  protected:
    HRESULT OnDraw(HDC, const RECTL&) override { return S_OK; }
    // Loaded values are checked with the grid control's own conversion. Only the result is used;
    // the shape itself is discarded.
    HRESULT CheckLoadedProperties(std::span<const CComVariant> values) override
    {
        GridShape shape;
        return GridShapeFromProperties(values, &shape);
    }
};

inline CComPtr<IGridCounts> NewControl()
{
    CComPtr<IGridCounts> control;
    // A failed creation is reported as a test failure, and the pointer comes back null.
    EXPECT_EQ(com::Create<GridCounts>(nullptr, IGridCounts::iid, control.out()), S_OK);
    return control;
}
inline GridCounts& Of(IGridCounts* control)
{
    // Valid only for pointers to a GridCounts object, such as those from NewControl, because
    // IGridCounts is one of its bases.
    return *static_cast<GridCounts*>(control);
}

} // namespace gridtest

/*
 * Holds the four shape properties the control saves, and reads the shape back out of a grid or out
 * of loaded values; a load is checked here as a whole before anything is applied.
 */
#include "grid_persistence.h"

#include "gridengine/grid_limits.h"

#include "grid_control_interfaces.h"

namespace gridcontrol
{

const uilib::PersistedProperty kGridPersistedProperties[4] = {
    {u"Rows", DISPID_QG_ROWS, VT_I4},
    {u"Cols", DISPID_QG_COLS, VT_I4},
    {u"FixedRows", DISPID_QG_FIXED_ROWS, VT_I4},
    {u"FixedCols", DISPID_QG_FIXED_COLS, VT_I4},
};

GridShape ShapeOfGrid(const gridengine::CMergableGridManager& grid)
{
    return {grid.RowCount(), grid.ColCount(), grid.FixedRows(), grid.FixedCols()};
}

HRESULT GridShapeFromProperties(std::span<const CComVariant> values, GridShape* shape)
{
    // The values must match the property table one for one, four in all.
    if (values.size() != std::size(kGridPersistedProperties))
        return E_FAIL;
    // Types are checked before any count, so a wrong type reports DISP_E_TYPEMISMATCH rather than
    // E_FAIL.
    for (const CComVariant& value : values)
        if (value.vt != VT_I4)
            return DISP_E_TYPEMISMATCH;
    const GridShape loaded{values[0].lVal, values[1].lVal, values[2].lVal, values[3].lVal};
    // For example, 10 rows with 11 fixed rows is refused, while 10 rows with 10 fixed rows passes.
    if (!gridengine::RowCountInRange(loaded.rows) || !gridengine::ColCountInRange(loaded.cols) ||
        loaded.fixedRows < 0 || loaded.fixedCols < 0 || loaded.fixedRows > loaded.rows ||
        loaded.fixedCols > loaded.cols)
        return E_FAIL;
    *shape = loaded;
    return S_OK;
}

} // namespace gridcontrol

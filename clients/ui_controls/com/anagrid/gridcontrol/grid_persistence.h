// What the grid control saves of itself and how the saved counts reach the grid. The
// control's property map lists, after the extent, Rows, Cols, FixedRows and FixedCols
// (dispatch ids 101 to 104, saved as VT_I4); the control framework writes and reads them
// through the control's gets and puts. Cell values, formats, widths and the other members
// are not saved. A load whose counts no grid can have (a negative count, more fixed rows
// or columns than rows or columns) fails before anything is applied; a size the engine
// refuses fails with the grid as it was.
#pragma once

#include "mergable_grid_manager.h"

#include "com/ptr.h"
#include "uilib/control/control_base.h"

#include <span>

namespace gridcontrol
{

extern const uilib::PersistedProperty kGridPersistedProperties[4];

struct GridShape {
    LONG rows = 0;
    LONG cols = 0;
    LONG fixedRows = 0;
    LONG fixedCols = 0;
};
GridShape ShapeOfGrid(const gridengine::CMergableGridManager& grid);

// The loaded values (in property-map order, already VT_I4) as a shape; E_FAIL for one that
// no grid has. The control's check of a load before it applies anything.
HRESULT GridShapeFromProperties(std::span<const CComVariant> values, GridShape* shape);

// The puts of the four counts. Rows and Cols keep the other count and both fixed counts and
// style new cells as faces; FixedRows and FixedCols keep the other fixed count and are
// limited to the grid. A size the engine refuses: E_OUTOFMEMORY, the grid as it was.
HRESULT PutRows(gridengine::CMergableGridManager& grid, LONG rows);
HRESULT PutCols(gridengine::CMergableGridManager& grid, LONG cols);
HRESULT PutFixedRows(gridengine::CMergableGridManager& grid, LONG fixedRows);
HRESULT PutFixedCols(gridengine::CMergableGridManager& grid, LONG fixedCols);

} // namespace gridcontrol

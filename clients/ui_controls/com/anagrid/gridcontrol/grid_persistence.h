// What the grid control saves of itself. Its property map lists, after the extent, Rows,
// Cols, FixedRows and FixedCols (dispatch ids 101 to 104, saved as VT_I4); the control
// framework writes and reads them through the control's gets and puts
// (grid_shape_members.h). Cell values, formats, widths and the other members are not
// saved. A load whose counts no grid can have (a negative count, one past the engine's
// limits of grid_limits.h, more fixed rows or columns than rows or columns) fails before
// anything is applied; a size the engine refuses fails
// with the grid as it was.
#pragma once

#include "gridengine/mergable_grid_manager.h"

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

} // namespace gridcontrol

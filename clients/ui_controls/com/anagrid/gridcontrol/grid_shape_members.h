// The grid control's members that change the grid's shape or reset its values, over a grid
// of the engine; the control refreshes its window after them. Counts of -1 keep a count,
// blocks are clipped to the grid.
#pragma once

#include "grid_control_interfaces.h"

#include "gridengine/mergable_grid_manager.h"

namespace gridcontrol
{

// Options: with qgo_DefaultDeferred new cells are deferred, else Null.
void SetGridOptions(gridengine::CMergableGridManager& grid, LONG options);

// Rows and Cols keep the other count and both fixed counts and style new cells as faces;
// FixedRows and FixedCols keep the other fixed count and are limited to the grid. A count
// outside the engine's limits (grid_limits.h): E_INVALIDARG; a size the engine refuses:
// E_OUTOFMEMORY; either way the grid as it was.
HRESULT PutRows(gridengine::CMergableGridManager& grid, LONG rows);
HRESULT PutCols(gridengine::CMergableGridManager& grid, LONG cols);
HRESULT PutFixedRows(gridengine::CMergableGridManager& grid, LONG fixedRows);
HRESULT PutFixedCols(gridengine::CMergableGridManager& grid, LONG fixedCols);

// The new size in one step, then the side effect: qgse_SetNewNull / qgse_SetNewDeferred on
// the block of new rows by new columns (empty unless both grew), qgse_SetAllNull /
// qgse_SetAllDeferred on every cell. A size the engine refuses: E_OUTOFMEMORY, the grid as
// it was.
HRESULT ResizeGridShape(gridengine::CMergableGridManager& grid, LONG rows, LONG cols, LONG fixedRows,
                        LONG fixedCols, bool faceStyle, LONG sizeEffect);

// setDeferred: optional boolean (another type: E_INVALIDARG, nothing inserted). A count
// that takes the grid past its limits: E_INVALIDARG, nothing inserted. A refused insertion
// or deletion: E_FAIL.
HRESULT InsertGridRows(gridengine::CMergableGridManager& grid, LONG row, LONG rows,
                       const VARIANT& setDeferred);
HRESULT InsertGridCols(gridengine::CMergableGridManager& grid, LONG col, LONG cols,
                       const VARIANT& setDeferred);
HRESULT DeleteGridRows(gridengine::CMergableGridManager& grid, LONG row, LONG rows);
HRESULT DeleteGridCols(gridengine::CMergableGridManager& grid, LONG col, LONG cols);

// The values an Invalidate action resets on the block (qgia_SetNull, qgia_SetDeferred,
// qgia_SetDeferredNoRedraw; the others change none); `redraw` tells whether the control
// repaints afterwards (every action but qgia_SetDeferredNoRedraw). No memory for the
// block's cells: E_OUTOFMEMORY, the values as they were.
HRESULT ApplyInvalidateAction(gridengine::CMergableGridManager& grid, LONG row, LONG col, LONG rows,
                              LONG cols, LONG action, bool* redraw);

} // namespace gridcontrol

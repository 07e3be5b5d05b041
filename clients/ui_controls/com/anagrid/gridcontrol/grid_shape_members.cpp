/*
 * Maps the control's shape members onto the engine grid. Counts are checked against the engine
 * limits first and refused with a sentence. A false result from the engine then becomes
 * E_OUTOFMEMORY or E_FAIL.
 */
#include "grid_shape_members.h"

#include "member_refusal.h"

#include "gridengine/grid_limits.h"

#include <algorithm>

namespace gridcontrol
{
using gridengine::CMergableGridManager;

void SetGridOptions(CMergableGridManager& grid, LONG options)
{
    // Only the qgo_DefaultDeferred bit is read; every other bit of `options` is ignored here.
    if (options & qgo_DefaultDeferred)
        grid.DefaultCell().SetDeferred();
    else
        grid.DefaultCell().SetNull();
}

HRESULT PutRows(CMergableGridManager& grid, LONG rows)
{
    if (!gridengine::RowCountInRange(rows))
        return RefuseCount(u"rows", gridengine::kMaxRows);
    // The true argument gives new cells the face style; a false result from the engine is reported
    // as E_OUTOFMEMORY.
    return grid.SetGridSize(rows, grid.ColCount(), grid.FixedRows(), grid.FixedCols(), true) ? S_OK
                                                                                             : E_OUTOFMEMORY;
}

HRESULT PutCols(CMergableGridManager& grid, LONG cols)
{
    if (!gridengine::ColCountInRange(cols))
        return RefuseCount(u"columns", gridengine::kMaxCols);
    return grid.SetGridSize(grid.RowCount(), cols, grid.FixedRows(), grid.FixedCols(), true) ? S_OK
                                                                                             : E_OUTOFMEMORY;
}

HRESULT PutFixedRows(CMergableGridManager& grid, LONG fixedRows)
{
    grid.SetFixed(fixedRows, grid.FixedCols(), true);
    return S_OK;
}

HRESULT PutFixedCols(CMergableGridManager& grid, LONG fixedCols)
{
    grid.SetFixed(grid.FixedRows(), fixedCols, true);
    return S_OK;
}

HRESULT ResizeGridShape(CMergableGridManager& grid, LONG rows, LONG cols, LONG fixedRows, LONG fixedCols,
                        bool faceStyle, LONG sizeEffect)
{
    // Taken before the resize, because the new block starts at the old counts.
    const LONG oldRows = grid.RowCount(), oldCols = grid.ColCount();
    rows = rows == -1 ? oldRows : rows;
    cols = cols == -1 ? oldCols : cols;
    if (!gridengine::RowCountInRange(rows))
        return RefuseCount(u"rows", gridengine::kMaxRows);
    if (!gridengine::ColCountInRange(cols))
        return RefuseCount(u"columns", gridengine::kMaxCols);
    if (!grid.SetGridSize(rows, cols, fixedRows == -1 ? grid.FixedRows() : fixedRows,
                          fixedCols == -1 ? grid.FixedCols() : fixedCols, faceStyle))
        return E_OUTOFMEMORY;
    // For example, 10×5 grown to 12×8 gives the block at (10,5) of 2 rows by 3 columns; 10×5 to
    // 8×8 gives 0 new rows, so the block is empty.
    const LONG newRows = std::max(grid.RowCount() - oldRows, 0),
               newCols = std::max(grid.ColCount() - oldCols, 0);
    bool done = true;
    // An unknown sizeEffect changes no values and still returns S_OK. If marking the block fails,
    // the grid keeps its new size.
    switch (sizeEffect) {
    case qgse_SetNewNull:
        done = grid.SetBlockNull(oldRows, oldCols, newRows, newCols);
        break;
    case qgse_SetNewDeferred:
        done = grid.SetBlockDeferred(oldRows, oldCols, newRows, newCols);
        break;
    case qgse_SetAllNull:
        done = grid.SetBlockNull(0, 0, grid.RowCount(), grid.ColCount());
        break;
    case qgse_SetAllDeferred:
        done = grid.SetBlockDeferred(0, 0, grid.RowCount(), grid.ColCount());
        break;
    default:
        break;
    }
    return done ? S_OK : E_OUTOFMEMORY;
}

namespace
{
// Where inserted rows (columns) land: before `at`, or after the last one.
LONG InsertionPoint(LONG at, LONG count)
{
    // For example, -3 becomes 0 and 50 in a grid of 10 rows becomes 10, after the last row.
    return std::clamp(at, 0, count);
}
} // namespace

HRESULT InsertGridRows(CMergableGridManager& grid, LONG row, LONG rows, const VARIANT& setDeferred)
{
    bool deferred = false;
    if (const HRESULT hr = OptionalBoolArgument(u"setDeferred", setDeferred, false, &deferred); FAILED(hr))
        return hr;
    // Widened to 64 bits so that the count plus a large `rows` cannot overflow LONG. A count of
    // zero or less is left for the engine to accept or refuse.
    if (rows > 0 && !gridengine::RowCountInRange(int64_t(grid.RowCount()) + rows))
        return RefuseArgument(u"Inserting nRows " + NumberText(rows) + u" rows into the grid of " +
                              NumberText(grid.RowCount()) + u" would pass the " +
                              NumberText(gridengine::kMaxRows) + u" rows a grid holds.");
    // Worked out from the count before the insertion, so `at` is where the new rows begin.
    const LONG at = InsertionPoint(row, grid.RowCount());
    if (!grid.InsertRows(row, rows))
        return E_FAIL;
    // Rows already inserted stay in place if marking them deferred fails.
    if (deferred && rows > 0 && !grid.SetBlockDeferred(at, 0, rows, grid.ColCount()))
        return E_OUTOFMEMORY;
    return S_OK;
}

HRESULT InsertGridCols(CMergableGridManager& grid, LONG col, LONG cols, const VARIANT& setDeferred)
{
    bool deferred = false;
    if (const HRESULT hr = OptionalBoolArgument(u"setDeferred", setDeferred, false, &deferred); FAILED(hr))
        return hr;
    if (cols > 0 && !gridengine::ColCountInRange(int64_t(grid.ColCount()) + cols))
        return RefuseArgument(u"Inserting nCols " + NumberText(cols) + u" columns into the grid of " +
                              NumberText(grid.ColCount()) + u" would pass the " +
                              NumberText(gridengine::kMaxCols) + u" columns a grid holds.");
    const LONG at = InsertionPoint(col, grid.ColCount());
    // Mirrors InsertGridRows: the new columns span every row, starting at `at`.
    if (!grid.InsertCols(col, cols))
        return E_FAIL;
    if (deferred && cols > 0 && !grid.SetBlockDeferred(0, at, grid.RowCount(), cols))
        return E_OUTOFMEMORY;
    return S_OK;
}

HRESULT DeleteGridRows(CMergableGridManager& grid, LONG row, LONG rows)
{
    // Whatever the engine refuses becomes E_FAIL.
    return grid.DeleteRows(row, rows) ? S_OK : E_FAIL;
}

HRESULT DeleteGridCols(CMergableGridManager& grid, LONG col, LONG cols)
{
    return grid.DeleteCols(col, cols) ? S_OK : E_FAIL;
}

HRESULT ApplyInvalidateAction(CMergableGridManager& grid, LONG row, LONG col, LONG rows, LONG cols,
                              LONG action, bool* redraw)
{
    *redraw = action != qgia_SetDeferredNoRedraw;
    bool done = true;
    // Any other action leaves `done` true and returns S_OK.
    if (action == qgia_SetNull)
        done = grid.SetBlockNull(row, col, rows, cols);
    else if (action == qgia_SetDeferred || action == qgia_SetDeferredNoRedraw)
        done = grid.SetBlockDeferred(row, col, rows, cols);
    return done ? S_OK : E_OUTOFMEMORY;
}

} // namespace gridcontrol

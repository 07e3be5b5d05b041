// The grid control's format members over a grid of the engine: a cell's format handed out
// as a FormatDesc (a view of the pooled format, or with Duplicate a copy the client may
// change) and a FormatDesc applied to a block of cells.
#pragma once

#include "grid_control_interfaces.h"

#include "gridengine/mergable_grid_manager.h"

namespace gridcontrol
{

// Duplicate: optional boolean, default false (another type: E_INVALIDARG). A cell outside
// the grid gives the default cell's format.
HRESULT GetGridCellFormat(gridengine::CMergableGridManager& grid, LONG row, LONG col,
                          const VARIANT& duplicate, IFormatDesc** result);
// Applies the font, format string, fore- and background colours, alignment and frame of a
// FormatDesc of this process to the block (clipped to the grid), keeping the cells'
// selected colours. A null format: E_INVALIDARG; an object of another implementation or
// process: the handshake's failure; no memory: E_OUTOFMEMORY with every cell as it was.
HRESULT SetGridCellBlockFormat(gridengine::CMergableGridManager& grid, LONG row, LONG col, LONG rows,
                               LONG cols, IFormatDesc* format);

} // namespace gridcontrol

// Cell values and VARIANTs as the grid control's cell members exchange them: a value a
// client sets (or a value model supplies) becomes a typed cell value, and a cell value goes
// back as a VARIANT. A date's kind comes from its column's format option.
#pragma once

#include "grid_control_interfaces.h"

#include "gridengine/mergable_grid_manager.h"

namespace gridcontrol
{

// VT_EMPTY and VT_NULL: Null; VT_I1, VT_UI1, VT_I2, VT_UI2, VT_I4: long integer; VT_UI4:
// unsigned; VT_R4, VT_R8: double; VT_CY: currency; VT_DATE: date only, time only or both
// by the column's format (qgcfo_DateOnly, qgcfo_TimeOnly, else both); VT_BOOL: boolean;
// VT_BSTR: string. Any other type: E_INVALIDARG; a text that cannot be copied:
// E_OUTOFMEMORY. On failure the cell keeps its value.
HRESULT VariantToCellValue(const VARIANT& value, LONG columnFormat, gridengine::CCellValue& cell);
// The inverse: Null VT_NULL, integers VT_I4, unsigned VT_UI4, doubles VT_R8, the three
// date kinds VT_DATE, booleans VT_BOOL, currency VT_CY, a string a new BSTR (empty when it
// has none). A value still deferred gives VT_ERROR. `value` is overwritten, not cleared.
HRESULT CellValueToVariant(const gridengine::CCellValue& cell, VARIANT* value);

// SetCellValue on the grid: a row or column outside the grid is E_INVALIDARG and changes
// nothing.
HRESULT SetGridCellValue(gridengine::CMergableGridManager& grid, LONG row, LONG col, const VARIANT& value,
                         LONG columnFormat);
// GetCellValue on the grid: a deferred cell is asked for its value first; a cell outside
// the grid reads as the grid's default cell.
HRESULT GetGridCellValue(gridengine::CMergableGridManager& grid, LONG row, LONG col, VARIANT* value);

} // namespace gridcontrol

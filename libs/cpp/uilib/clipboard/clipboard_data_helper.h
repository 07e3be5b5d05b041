// A value grid handed to the clipboard as spreadsheet text, and on request pasted into a
// worksheet of the spreadsheet program, through Anagrid's ExcelOpenerObj.
#pragma once

#include "uilib/sa_value_grid.h"

// Puts the grid's text on the clipboard; with `startExcel` also pastes it into `worksheet`
// (made when missing; the active sheet when empty) of `workbook` (a new one when null),
// selecting `range` first when given. Returns the first failing step's HRESULT: E_POINTER
// for no grid, the grid's failure (nothing placed), the creation failure of the helper
// object (clipboard untouched), a clipboard failure, then the spreadsheet's.
HRESULT CopyValueGridToExcel(ISAValueGrid* grid, bool startExcel, IDispatch* workbook, BSTR worksheet,
                             BSTR range);
HRESULT CopyValueGridAndStartExcel(ISAValueGrid* grid, IDispatch* workbook, BSTR worksheet, BSTR range);
HRESULT CopyValueGridToClipboard(ISAValueGrid* grid);

// What a value grid that keeps its rows in memory may offer besides ISAValueGrid: the cells
// of a row it already holds, lent all at once instead of copied one by one. A reader that
// goes through every cell (the copy's text) asks for it with QueryInterface and reads by
// ISAValueGrid::value wherever it is not offered or a row is not held.
#pragma once

#include "com/interfaces.h"

struct ISAValueGridRowCells : IUnknown {
    static constexpr IID iid = com::Guid("465F9C66-BC22-44E2-B190-40D6A760E04D");
    // Points cells[i] at the stored value of row `row`, column columns[i], for i < count:
    // the same values ISAValueGrid::value gives, not copied. They stay the grid's: the caller
    // neither clears nor keeps them, and they are valid only until its next call to the grid.
    // S_FALSE (nothing in cells to use) when the grid does not hold that row or one of those cells
    // as it is: the caller then reads them by value, which also reads on where the grid
    // would. A failure stops the reader as a failing value call would (E_ABORT: stopped).
    virtual HRESULT LendRowCells(LONG row, LONG count, const LONG* columns, VARIANT* cells) = 0;
};

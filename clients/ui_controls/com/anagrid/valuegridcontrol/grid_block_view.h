// The copy views: a block of the grid's values seen as a value grid for the length of one
// copy. Row r, column c of the view is the grid model's value of the block's first row + r
// and first column + c; the header of column c is the model's value of row 0 there. The
// view is fully read (LastRecordFetched true), cannot refresh, describe its columns or take
// listeners, and is a reference-counted object answering IUnknown, ISAValueGrid and
// ISAValueGridRowCells, so the copy operations may keep or query it as any value grid.
// Given the model's source rows, it lends a row's cells from there at once, as the model
// would show them (64-bit integers as the numbers they are, whose text is the digits shown;
// errors as the errors they are, which a copy refuses); without them (or for a row the source
// does not hold) it lends nothing and every cell is read one by one: through `readStored`,
// as the source stores it, when the view is given it, else through the model.
// A value no copy carries as text (an error, bytes, a date without text, a character without
// its surrogate pair) is refused by the view itself, naming the cell as the grid shows it: its
// row counted from 1 below the grid's header (the record's number, wherever the block starts)
// and its column's header. The copy's own text would count rows from the block's first.
#pragma once

#include "gridcontrol/grid_control_interfaces.h"

#include "uilib/sa_value_grid.h"
#include "uilib/value_grid_row_cells.h"

#include "com/ptr.h"

#include <functional>
#include <vector>

namespace valuegridcontrol
{

struct GridBlock {
    LONG firstRow = 0;
    LONG firstCol = 0;
    LONG rows = 0;
    LONG cols = 0;
};

// The source behind the model's values: model row r, block column c is the source's row
// r + rowOffset, column columns[c]. Without a source the view lends nothing.
struct SourceRows {
    CComPtr<ISAValueGridRowCells> source;
    LONG rowOffset = 0;
    std::vector<LONG> columns;
};

// Asked before the first value of each row a copy reads, and after a row lent: S_OK goes on,
// a failure stops the copy, whose value call then fails with it (E_ABORT: the user stopped).
// It is called only while the copy runs, so it may hold what the copy's caller holds.
using KeepCopying = std::function<HRESULT(LONG row)>;

// Reads model row `row`, column `col` as the source stores it.
using ReadStored = std::function<HRESULT(LONG row, LONG col, VARIANT* value)>;

// Null only when memory runs out.
CComPtr<ISAValueGrid> MakeGridBlockView(IGridValueModel* model, const GridBlock& block,
                                        KeepCopying keepCopying = {}, SourceRows sourceRows = {},
                                        ReadStored readStored = {});

} // namespace valuegridcontrol

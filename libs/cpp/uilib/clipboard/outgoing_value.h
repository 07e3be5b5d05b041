// The one rule for a value leaving a value grid: it leaves as the value stored, or not at all.
// Every path a cell's value leaves by (the clipboard's text, the workbook made from it, a
// rowset's text binding, a VARIANT) asks here first. A path that carries text cannot carry an
// error value (a cell its source could not read), bytes or any other array, nor a date
// outside the years 100 to 9999, which has no text; a VARIANT carries every value as it is.
#pragma once

#include "com/oledb.h"

#include <string_view>

namespace clipboard
{

enum class Carrier {
    Text,    // the value written as text
    Variant, // the value itself
};

// Where a cell stands, as the user finds it: its row counted from 1 below the header (0: the
// header itself), and its column's header text (empty: the column's number, counted from 1,
// is named instead).
struct CellPlace {
    LONG row = 0;
    LONG column = 0;
    std::u16string_view header;
};

// S_OK when `value` leaves by `carrier` as the value it is. Otherwise DISP_E_TYPEMISMATCH,
// with error information that names the cell at `place` (none: no cell is named) and why it
// cannot leave; the caller stops before anything has left.
HRESULT CheckOutgoingValue(const VARIANT& value, Carrier carrier, const CellPlace* place);

// The refusal itself, for what a path finds in a value it cannot carry (`why`: what the cell
// holds, as "holds ..."): DISP_E_TYPEMISMATCH with error information naming the cell.
HRESULT RefuseOutgoingValue(const CellPlace* place, std::u16string_view why);

} // namespace clipboard

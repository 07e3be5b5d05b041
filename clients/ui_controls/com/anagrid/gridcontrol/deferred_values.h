// Where a deferred cell's value comes from: the grid control's value model when one is set,
// else the sinks of RequestDeferredValue. A value that arrives is stored as SetCellValue
// would store it, by the column's format option.
#pragma once

#include "cell_value_conversion.h"
#include "grid_events.h"

#include "gridengine/cell.h"
#include "uilib/control/call_out.h"

namespace gridcontrol
{

// Whether a value of `type` is a plain number, date or Boolean, which VariantClear would only
// mark empty: most answers are, and a call to clear each of them costs a share of the ask.
constexpr bool HoldsNothingToFree(VARTYPE type)
{
    return type <= VT_DATE || type == VT_ERROR || type == VT_BOOL || (type >= VT_I1 && type <= VT_UINT);
}

// True when a value arrived, also one of a type no cell holds (the cell then stays
// deferred); false when the answer stayed VT_EMPTY, so the cell is asked again next time.
// The model's HRESULT is not looked at: its VARIANT is the answer.
// `call` is the caller's guard of the call out (uilib/control/call_out.h). Inline: it runs once
// a cell, and a call of its own costs a share of what the whole ask costs.
inline bool ResolveDeferredCell(const uilib::CallOut&, IGridValueModel* model, QuarzelGridEvents& events,
                                int row, int col, LONG columnFormat, gridengine::CCellData& cell)
{
    VARIANT value{}; // VT_EMPTY
    if (model)
        model->GetGridValue(row, col, &value);
    else
        events.RequestDeferredValue(row, col, value);
    if (value.vt == VT_EMPTY)
        return false;
    VariantToCellValue(value, columnFormat, cell);
    if (!HoldsNothingToFree(value.vt))
        VariantClear(&value);
    return true;
}

} // namespace gridcontrol

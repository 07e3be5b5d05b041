/*
 * Asks the value model, or the RequestDeferredValue sinks when no model is set, for one deferred
 * cell. A non-empty answer is stored by the column's format and then freed with VariantClear.
 */
#include "deferred_values.h"

#include "cell_value_conversion.h"

namespace gridcontrol
{

bool ResolveDeferredCell(const uilib::CallOut&, IGridValueModel* model, QuarzelGridEvents& events, int row,
                         int col, LONG columnFormat, gridengine::CCellData& cell)
{
    VARIANT value;
    VariantInit(&value);
    if (model)
        model->GetGridValue(row, col, &value);
    else
        events.RequestDeferredValue(row, col, value);
    if (value.vt == VT_EMPTY)
        return false;
    VariantToCellValue(value, columnFormat, cell);
    VariantClear(&value);
    return true;
}

} // namespace gridcontrol

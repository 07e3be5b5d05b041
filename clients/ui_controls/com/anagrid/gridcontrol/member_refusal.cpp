/*
 * Builds the English sentences for refused arguments. It sets each one as the thread's error
 * information through com::FailWithDescription, naming the grid control's interface id and source,
 * and returns the given HRESULT.
 */
#include "member_refusal.h"

#include "grid_control_interfaces.h"
#include "optional_arguments.h"

#include "gridengine/mergable_grid_manager.h"

#include "com/error_info.h"
#include "com/utf.h"

namespace gridcontrol
{

HRESULT RefuseArgument(const std::u16string& sentence, HRESULT hr)
{
    return com::FailWithDescription(hr, IQuarzelGridControl::iid,
                                    u"QuarzelReports10.CommonControl.QuarzelGridControl.1", sentence.c_str());
}

std::u16string NumberText(int64_t number)
{
    // Takes a 64-bit value, so a LONG count or a sum that is past LONG prints exactly.
    return com::ToUtf16(std::to_string(number));
}

HRESULT RefuseCount(const char16_t* what, int most)
{
    // For example, with "rows" and a limit of 1000 this reads: "The number of rows must be from 0
    // to 1000."
    return RefuseArgument(u"The number of " + std::u16string(what) + u" must be from 0 to " +
                          NumberText(most) + u".");
}

HRESULT RefuseCell(const gridengine::CMergableGridManager& grid, LONG row, LONG col)
{
    return RefuseArgument(u"The cell at row " + NumberText(row) + u", column " + NumberText(col) +
                          u" is outside the grid of " + NumberText(grid.RowCount()) + u" rows and " +
                          NumberText(grid.ColCount()) + u" columns.");
}

HRESULT RefuseColumn(const gridengine::CMergableGridManager& grid, LONG col)
{
    return RefuseArgument(u"The column " + NumberText(col) + u" is outside the grid of " +
                          NumberText(grid.ColCount()) + u" columns.");
}

HRESULT RefuseOptional(const char16_t* name, const char16_t* kind, VARTYPE given)
{
    return RefuseArgument(u"The argument " + std::u16string(name) + u" must be " + kind +
                          u" or left out; it was given as VARIANT type " + NumberText(given) + u".");
}

HRESULT OptionalBoolArgument(const char16_t* name, const VARIANT& value, bool defaultValue, bool* result)
{
    const HRESULT hr = OptionalBool(value, defaultValue, result);
    // Only E_INVALIDARG gets a sentence; other results pass through unchanged. A VT_BSTR value,
    // for example, is reported as VARIANT type 8.
    return hr == E_INVALIDARG ? RefuseOptional(name, u"a Boolean", value.vt) : hr;
}

HRESULT OptionalLongArgument(const char16_t* name, const VARIANT& value, LONG defaultValue, LONG* result)
{
    const HRESULT hr = OptionalLong(value, defaultValue, result);
    return hr == E_INVALIDARG ? RefuseOptional(name, u"a whole number", value.vt) : hr;
}

} // namespace gridcontrol

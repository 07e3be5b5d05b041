/*
 * Reads and writes cell formats of a CMergableGridManager through FormatDesc objects. The getter
 * parses the optional Duplicate flag and wraps either a copy of the cell's format or a view of its
 * handle; the block setter unwraps the client's object to this process's CFormatDesc and applies
 * its descriptor under a fixed member mask.
 */
#include "cell_format_members.h"

#include "descriptor_objects.h"
#include "member_refusal.h"

namespace gridcontrol
{
using namespace gridengine;

HRESULT GetGridCellFormat(CMergableGridManager& grid, LONG row, LONG col, const VARIANT& duplicate,
                          IFormatDesc** result)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    bool copy = false;
    // An absent argument leaves copy at its default of false.
    if (const HRESULT hr = OptionalBoolArgument(u"Duplicate", duplicate, false, &copy); FAILED(hr))
        return hr;
    const CCellData& cell = *grid.GetCell(row, col, false);
    return copy ? CFormatDesc::NewOwning(cell.Format(), result)
                : CFormatDesc::NewView(cell.FormatHandle(), result);
}

HRESULT SetGridCellBlockFormat(CMergableGridManager& grid, LONG row, LONG col, LONG rows, LONG cols,
                               IFormatDesc* format)
{
    if (!format)
        return RefuseArgument(u"SetCellBlockFormat needs a format object in its argument format.");
    CFormatDesc* implementation = nullptr;
    if (const HRESULT hr = ImplementationOf(format, &implementation); FAILED(hr))
        return hr;
    // Only these members are applied to the block; any other part of the descriptor leaves the
    // cells as they were.
    constexpr uint32_t kCellLook = qgfm_Font | qgfm_FormatString | qgfm_ForegroundColor |
                                   qgfm_BackgroundColor | qgfm_Alignment | qgfm_Frame;
    return grid.SetBlockFormat(row, col, rows, cols, implementation->Descriptor(), kCellLook) ? S_OK
                                                                                              : E_OUTOFMEMORY;
}

} // namespace gridcontrol

/*
 * Converts between VARIANT values and the engine's CCellValue, and uses that to set and get cell
 * values of a CMergableGridManager. VariantToCellValue maps each supported VARIANT type to a cell
 * setter and gives E_INVALIDARG for any other type, which SetGridCellValue turns into a worded
 * refusal after its bounds check. CellValueToVariant maps the cell type back and allocates a new
 * BSTR for strings, so the caller owns the VARIANT and must clear it.
 */
#include "cell_value_conversion.h"

#include "member_refusal.h"

#include "com/bstr.h"

namespace gridcontrol
{
using namespace gridengine;

namespace
{
// The scode of a value still to come (the system's E_PENDING).
constexpr HRESULT kValuePending = MakeHResult(0x8000000Au);
} // namespace

HRESULT VariantToCellValue(const VARIANT& value, LONG columnFormat, CCellValue& cell)
{
    switch (value.vt) {
    case VT_EMPTY:
    case VT_NULL:
        cell.SetNull();
        return S_OK;
    case VT_I1:
        // The int8_t cast keeps the sign, so a VT_I1 of -1 stores -1, not 255.
        cell.SetInt(int8_t(value.cVal));
        return S_OK;
    case VT_UI1:
        cell.SetInt(value.bVal);
        return S_OK;
    case VT_I2:
        cell.SetInt(value.iVal);
        return S_OK;
    case VT_UI2:
        cell.SetInt(value.uiVal);
        return S_OK;
    case VT_I4:
        cell.SetInt(value.lVal);
        return S_OK;
    case VT_UI4:
        // Kept unsigned; it reads back as VT_UI4.
        cell.SetUInt(value.ulVal);
        return S_OK;
    case VT_R4:
        cell.SetDouble(value.fltVal);
        return S_OK;
    case VT_R8:
        cell.SetDouble(value.dblVal);
        return S_OK;
    case VT_CY:
        cell.SetCurrency(value.cyVal.int64);
        return S_OK;
    case VT_DATE:
        // The column format only picks the date kind: DateOnly gives kCellDate, TimeOnly
        // kCellTime, and any other format kCellDateTime, with the same double stored.
        cell.SetDate(columnFormat == qgcfo_DateOnly   ? kCellDate
                     : columnFormat == qgcfo_TimeOnly ? kCellTime
                                                      : kCellDateTime,
                     value.date);
        return S_OK;
    case VT_BOOL:
        // Any nonzero boolVal counts as true, not only VARIANT_TRUE.
        cell.SetBool(value.boolVal != 0);
        return S_OK;
    case VT_BSTR:
        // An empty text is a string without text.
        return cell.SetString(SysStringLen(value.bstrVal) ? value.bstrVal : nullptr) ? S_OK : E_OUTOFMEMORY;
    default:
        return E_INVALIDARG;
    }
}

HRESULT CellValueToVariant(const CCellValue& cell, VARIANT* value)
{
    if (!value)
        return E_POINTER;
    // Initialised first, so an E_OUTOFMEMORY return leaves an empty VARIANT.
    VariantInit(value);
    switch (cell.Type()) {
    case kCellInt:
        // Every integer kind written as signed comes back as VT_I4: a VT_UI1 200 reads back as
        // VT_I4 200.
        value->vt = VT_I4, value->lVal = cell.Int();
        break;
    case kCellUInt:
        value->vt = VT_UI4, value->ulVal = cell.UInt();
        break;
    case kCellDouble:
        value->vt = VT_R8, value->dblVal = cell.Double();
        break;
    case kCellDateTime:
    case kCellDate:
    case kCellTime:
        value->vt = VT_DATE, value->date = cell.Double();
        break;
    case kCellBool:
        value->vt = VT_BOOL, value->boolVal = cell.Bool() ? VARIANT_TRUE : VARIANT_FALSE;
        break;
    case kCellCurrency:
        value->vt = VT_CY, value->cyVal.int64 = cell.Currency();
        break;
    case kCellString: {
        const OLECHAR* text = cell.OwnString();
        // A string cell without text reads back as an empty BSTR, not as Null.
        BSTR copy = SysAllocString(text ? text : u"");
        if (!copy)
            return E_OUTOFMEMORY;
        value->vt = VT_BSTR, value->bstrVal = copy;
        break;
    }
    // Not resolved yet: the client learns that there is no value, not that it is Null.
    case kCellDeferred:
        value->vt = VT_ERROR, value->scode = kValuePending;
        break;
    default:
        // Any other cell type, Null included, reads back as VT_NULL.
        value->vt = VT_NULL;
        break;
    }
    return S_OK;
}

HRESULT SetGridCellValue(CMergableGridManager& grid, LONG row, LONG col, const VARIANT& value,
                         LONG columnFormat)
{
    // The bounds are checked before GetCellForWrite, so a cell outside the grid is refused and
    // never written.
    if (row < 0 || row >= grid.RowCount() || col < 0 || col >= grid.ColCount())
        return RefuseCell(grid, row, col);
    CCellData* cell = grid.GetCellForWrite(row, col, false);
    if (!cell)
        return E_OUTOFMEMORY;
    const HRESULT hr = VariantToCellValue(value, columnFormat, *cell);
    // Only E_INVALIDARG is reworded for the client; E_OUTOFMEMORY from a string passes through
    // unchanged.
    if (hr == E_INVALIDARG)
        return RefuseArgument(
            u"A cell holds no value of VARIANT type " + NumberText(value.vt) +
            u": the argument value must be empty, Null, a number, a date, a Boolean or a text.");
    return hr;
}

HRESULT GetGridCellValue(CMergableGridManager& grid, LONG row, LONG col, VARIANT* value)
{
    if (!value)
        return E_POINTER;
    return CellValueToVariant(*grid.GetCell(row, col, true), value);
}

} // namespace gridcontrol

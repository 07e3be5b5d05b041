#include "rowset_on_value_grid.h"

#include "datadef/field_value_types.h"

#include "ruzo_zedu/lib/error_layer.h"
#include "ruzo_zedu/lib/variantutil.h"
#include "uilib/clipboard/outgoing_value.h"

#include "com/client_calls.h"
#include "com/dispatch_shapes.h"
#include "com/oledb_convert.h"
#include "com/variant.h"

#include <algorithm>
#include <limits>

namespace valuegrid
{
namespace
{
using namespace com::dispatch;

HRESULT putGrid(void* self, VARIANT* a)
{
    CComPtr<ISAValueGrid> grid;
    if (a[0].punkVal && FAILED(a[0].punkVal->QueryInterface(ISAValueGrid::iid, grid.out())))
        return DISP_E_TYPEMISMATCH;
    return static_cast<IRowsetOnValueGrid*>(self)->put_ValueGrid(grid);
}

constexpr Member members[] = {
    {u"ValueGrid", 1, PropGet, shapes::get<VT_UNKNOWN>, ThunkOf<&IRowsetOnValueGrid::get_ValueGrid>},
    {u"ValueGrid", 1, PropPut, shapes::put<VT_UNKNOWN>, putGrid},
};

// The byte size of a column of this type; 0 for a type measured by the field's length.
DBLENGTH sizeOf(VARTYPE type)
{
    switch (type) {
    case VT_I2:
    case VT_BOOL:
    case VT_UI2:
        return 2;
    case VT_I4:
    case VT_R4:
    case VT_UI4:
        return 4;
    case VT_R8:
    case VT_DATE:
        return 8;
    case VT_I1:
    case VT_UI1:
        return 1;
    case VT_BSTR:
        return sizeof(BSTR);
    default:
        return 0;
    }
}
} // namespace
const InterfaceTable rowsetOnValueGridTable{IRowsetOnValueGrid::iid, u"IRowsetOnValueGrid", members};
} // namespace valuegrid

CIRowsetOnValueGrid::GridHolder CIRowsetOnValueGrid::grid() const
{
    std::lock_guard guard(gridLock_);
    return grid_;
}

HRESULT CIRowsetOnValueGrid::get_ValueGrid(ISAValueGrid** grid)
{
    if (!grid)
        return E_POINTER;
    // The grid's AddRef is a client's code.
    return com::CallingClients(static_cast<IRowsetOnValueGrid*>(this), [&] {
        const GridHolder held = this->grid();
        *grid = held ? held->get() : nullptr;
        if (*grid)
            (*grid)->AddRef();
        return S_OK;
    });
}

HRESULT CIRowsetOnValueGrid::put_ValueGrid(ISAValueGrid* grid)
{
    // The new grid's AddRef and the old one's Release are a client's code.
    return com::CallingClients(static_cast<IRowsetOnValueGrid*>(this), [&] {
        GridHolder held = grid ? std::make_shared<const CComPtr<ISAValueGrid>>(grid) : nullptr;
        {
            std::lock_guard guard(gridLock_);
            grid_.swap(held);
            gridColumns_.clear();
        }
        // The columns are those of the grid now held, not of the one before.
        ForgetColumns();
        // `held`, the grid before, is let go here, with no lock held.
        return S_OK;
    });
}

HRESULT CIRowsetOnValueGrid::BuildColumns(std::vector<Column>& columns)
{
    const GridHolder held = grid();
    if (!held)
        return S_FALSE;
    ISAValueGrid* const grid = *held;
    SA_GUARD_BEGIN
    CComPtr<IQZXRowsetMetaData> metaData;
    SA_CHECK(grid->ColumnInfo(&metaData), ISAValueGrid::iid, grid);
    if (!metaData)
        ThrowIfFailed(SA_SOURCE_FILE, __LINE__, E_UNEXPECTED, u"ColumnInfo");
    CComPtr<IQZXFields> fields;
    SA_CHECK(metaData->get_DataFields(&fields), ISAValueGrid::iid, grid);
    LONG count = 0;
    SA_CHECK(fields->get_Count(&count), ISAValueGrid::iid, grid);
    std::vector<LONG> gridColumns;
    for (LONG i = 0; i < count; ++i) {
        CComPtr<IQZXField> field;
        CComBSTR name;
        LONG length = 0, type = 0;
        if (FAILED(fields->get_Item(i, &field)) || !field ||
            FAILED(field->get_DisplayName(displayNameType_, 1024, &name)) ||
            FAILED(field->get_Length(&length)) || FAILED(field->get_type(&type)))
            continue;
        Column column;
        column.name = std::u16string(name.view());
        const VARTYPE variantType = FieldTypeToVariantType(type);
        const DBLENGTH size = valuegrid::sizeOf(variantType);
        column.type = size ? DBTYPE(variantType) : DBTYPE(DBTYPE_ERROR);
        column.size = size ? size : DBLENGTH(length < 0 ? 0 : length);
        columns.push_back(column);
        gridColumns.push_back(i);
    }
    LayOut(columns);
    {
        std::lock_guard guard(gridLock_);
        // Described from a grid replaced meanwhile: asked again on the next need.
        if (grid_ != held)
            return S_FALSE;
        gridColumns_ = std::move(gridColumns);
    }
    SA_GUARD_END
}

HRESULT CIRowsetOnValueGrid::RowCountFor(DBROWCOUNT end, DBROWCOUNT* rows)
{
    *rows = 0;
    const GridHolder held = grid();
    if (!held)
        return S_OK;
    ISAValueGrid* const grid = *held;
    // The grid's rows are counted with 32 bits: a fetch ends at the grid's last row at most, and
    // every row index handed out is one the grid can be asked about.
    end = std::min<DBROWCOUNT>(end, std::numeric_limits<LONG>::max());
    if (end <= 0)
        return S_OK;
    const LONG last = LONG(end - 1);
    CComVariant probe;
    const HRESULT hr = grid->value(last, 0, &probe);
    if (FAILED(hr))
        return hr;
    if (hr == S_FALSE) {
        LONG count = 0;
        if (const HRESULT counted = grid->RowCount(&count); FAILED(counted))
            return counted;
        *rows = count;
        return S_OK;
    }
    *rows = end;
    return S_OK;
}

HRESULT CIRowsetOnValueGrid::ReadCell(const Row& row, DBORDINAL column, VARIANT* value)
{
    GridHolder held;
    LONG gridColumn = 0;
    {
        std::lock_guard guard(gridLock_);
        held = grid_;
        if (held && column >= gridColumns_.size())
            return DB_E_BADORDINAL;
        if (held)
            gridColumn = gridColumns_[column];
    }
    if (!held)
        return E_UNEXPECTED;
    const HRESULT hr = (*held)->value(LONG(row.index), gridColumn, value);
    return FAILED(hr) ? hr : S_OK;
}

HRESULT CIRowsetOnValueGrid::TextOf(const VARIANT& value, BSTR* text)
{
    // A number or a date bound as text is handed whole and in the neutral form, as a VARIANT
    // binding hands the value itself: the screen's form ("1,234.57", "0.33") rounds it and
    // follows the user's locale, and a consumer reading it back would get another value. A
    // value without a whole text (an error, bytes) fails this binding alone; bound as a
    // VARIANT it arrives as it is.
    if (const HRESULT hr = clipboard::CheckOutgoingValue(value, clipboard::Carrier::Text, nullptr);
        FAILED(hr))
        return hr;
    switch (value.vt) {
    case VT_R4:
    case VT_R8: {
        // Real numbers with the digits that read back as the same number.
        const std::u16string digits =
            com::RealText(value.vt == VT_R4 ? double(value.fltVal) : value.dblVal, true);
        *text = SysAllocStringLen(digits.data(), UINT(digits.size()));
        return *text ? S_OK : E_OUTOFMEMORY;
    }
    case VT_I1:
    case VT_UI1:
    case VT_I2:
    case VT_UI2:
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_I8:
    case VT_UI8:
    case VT_CY:
    case VT_DECIMAL:
    case VT_DATE: {
        // Integers, money and decimals exactly, dates as year-month-day hours:minutes:seconds.
        CComVariant neutral;
        if (const HRESULT hr = VariantChangeType(&neutral, &value, 0, VT_BSTR); FAILED(hr))
            return hr;
        *text = neutral.bstrVal;
        neutral.vt = VT_EMPTY;
        return S_OK;
    }
    default:
        return VariantToBSTR(&value, text, 1024, VARIANT_DATE_AND_TIME);
    }
}

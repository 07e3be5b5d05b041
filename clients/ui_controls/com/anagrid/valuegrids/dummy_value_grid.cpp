/*
 * Implements a value grid with no data behind it: row and column counts are set first, then
 * Construct creates rowset metadata and fills its field list. The read methods answer from those
 * counts and that metadata, and every cell is computed from its row and column. Until Construct
 * succeeds, ColumnCount and Header return E_UNEXPECTED and ColumnInfo hands out null.
 */
#include "dummy_value_grid.h"

#include "datadef/simple_model.h"

#include "ruzo_zedu/lib/error_layer.h"

#include "com/runtime.h"

#include <string>

HRESULT CDummyValueGrid::SetColumnCount(LONG columns)
{
    columns_ = columns;
    return S_OK;
}

HRESULT CDummyValueGrid::SetRowCount(LONG rows)
{
    rows_ = rows;
    return S_OK;
}

HRESULT CDummyValueGrid::Construct()
{
    SA_GUARD_BEGIN
    metaData_.Release();
    CComPtr<IQZXRowsetMetaData> metaData;
    ThrowIfFailed(
        SA_SOURCE_FILE, __LINE__,
        CoCreateInstance(CLSID_RowsetMetaData, nullptr, CLSCTX_ALL, IQZXRowsetMetaData::iid, metaData.out()),
        u"RowsetMetaData");
    // The member is set only once creation has succeeded.
    metaData_ = metaData;
    CComPtr<IQZXFields> fields;
    SA_CHECK(metaData_->get_DataFields(&fields), IQZXRowsetMetaData::iid, metaData_);
    auto addField = [&](const std::u16string& name, LONG type) {
        CComPtr<IDispatch> made;
        SA_CHECK(datadef::CreateSimpleField(&made), IQZXField::iid, nullptr);
        CComPtr<IQZXField> field;
        SA_CHECK(made.QueryInterface(field), IQZXField::iid, made);
        SA_CHECK(field->put_Name(CComBSTR(name)), IQZXField::iid, field);
        SA_CHECK(field->put_type(type), IQZXField::iid, field);
        SA_CHECK(fields->Add(field), IQZXFields::iid, fields);
    };
    addField(u"ColumnStr", qzFieldValueTypeStringField);
    // The loop starts at 1 because the string column already counts as column 0: 10 columns give
    // ColumnStr plus Column1 to Column9, and 0 or a negative count gives ColumnStr alone.
    for (LONG i = 1; i < columns_; ++i)
        addField(u"Column" + com::ToUtf16(std::to_string(i)), qzFieldValueTypeInt32sField);
    SA_GUARD_END
}

HRESULT CDummyValueGrid::RowCount(LONG* rows)
{
    if (!rows)
        return E_POINTER;
    *rows = rows_;
    return S_OK;
}

HRESULT CDummyValueGrid::ColumnCount(LONG* columns)
{
    if (!columns)
        return E_POINTER;
    *columns = 0;
    if (!metaData_)
        return E_UNEXPECTED;
    CComPtr<IQZXFields> fields;
    if (const HRESULT hr = metaData_->get_DataFields(&fields); FAILED(hr))
        return hr;
    return fields->get_Count(columns);
}

HRESULT CDummyValueGrid::Header(LONG column, VARIANT* header)
{
    if (!header)
        return E_POINTER;
    VariantInit(header);
    if (!metaData_)
        return E_UNEXPECTED;
    CComPtr<IQZXFields> fields;
    if (const HRESULT hr = metaData_->get_DataFields(&fields); FAILED(hr))
        return hr;
    CComPtr<IQZXField> field;
    if (const HRESULT hr = fields->get_Item(column, &field); FAILED(hr))
        return hr;
    BSTR name = nullptr;
    if (const HRESULT hr = field->get_Name(&name); FAILED(hr))
        return hr;
    header->vt = VT_BSTR;
    header->bstrVal = name;
    return S_OK;
}

HRESULT CDummyValueGrid::value(LONG row, LONG column, VARIANT* cell)
{
    if (!cell)
        return E_POINTER;
    VariantInit(cell);
    // Row 2147483647 in column 2: the 64-bit product 4294967294 is cut to 32 bits and read as -2.
    cell->vt = VT_I4;
    // Computed wide and wrapped, so that large rows and columns stay defined.
    cell->lVal = LONG(uint32_t(int64_t(row) * int64_t(column)));
    // Column 0 turns the product into text in place: row 4 in column 0 gives 0, then the string
    // "0".
    if (column == 0)
        return VariantChangeType(cell, cell, 0, VT_BSTR);
    return S_OK;
}

HRESULT CDummyValueGrid::LastRecordFetched(VARIANT_BOOL* last)
{
    if (!last)
        return E_POINTER;
    *last = VARIANT_TRUE;
    return S_OK;
}

HRESULT CDummyValueGrid::ColumnInfo(IQZXRowsetMetaData** metaData)
{
    if (!metaData)
        return E_POINTER;
    *metaData = metaData_;
    // The caller gets its own reference when there is metadata; before Construct it gets null with
    // S_OK.
    if (*metaData)
        (*metaData)->AddRef();
    return S_OK;
}

#include "rowset_reader.h"

#include "datadef/field_value_types.h"

#include "com/oledb_convert.h"
#include "com/task_memory.h"
#include "com/variant.h"

#include <cmath>
#include <cstdint>
#include <cstring>

LONG FieldTypeOfDbType(DBTYPE type)
{
    switch (type) {
    case DBTYPE_I2:
    case DBTYPE_I4:
    case DBTYPE_R4:
    case DBTYPE_R8:
    case DBTYPE_DATE:
    case DBTYPE_BSTR:
    case DBTYPE_BOOL:
    case DBTYPE_I1:
    case DBTYPE_UI1:
    case DBTYPE_UI2:
    case DBTYPE_UI4:
        return VariantTypeToFieldType(VARTYPE(type));
    case DBTYPE_CY:
    case DBTYPE_DECIMAL:
    case DBTYPE_I8:
    case DBTYPE_UI8:
    case DBTYPE_NUMERIC:
    case DBTYPE_VARNUMERIC:
        return qzFieldValueTypeNumberField;
    case DBTYPE_FILETIME:
    case DBTYPE_DBTIMESTAMP:
        return qzFieldValueTypeDateTimeField;
    case DBTYPE_DBDATE:
        return qzFieldValueTypeDateField;
    case DBTYPE_DBTIME:
        return qzFieldValueTypeTimeField;
    default:
        return qzFieldValueTypeStringField;
    }
}

CRowsetReader::~CRowsetReader()
{
    freeBufferValues();
    releaseRows();
    if (accessor_ && handle_ != DB_NULL_HACCESSOR)
        accessor_->ReleaseAccessor(handle_, nullptr);
    CoTaskMemFree(info_);
    CoTaskMemFree(names_);
}

HRESULT CRowsetReader::Bind()
{
    if (const HRESULT hr = rowset_.QueryInterface(accessor_); FAILED(hr))
        return hr;
    CComPtr<IColumnsInfo> columnsInfo;
    if (const HRESULT hr = rowset_.QueryInterface(columnsInfo); FAILED(hr))
        return hr;
    DBORDINAL count = 0;
    if (const HRESULT hr = columnsInfo->GetColumnInfo(&count, &info_, &names_); FAILED(hr))
        return hr;

    std::vector<DBBINDING> bindings(count);
    columns_.resize(count);
    DBBYTEOFFSET offset = 0;
    for (DBORDINAL i = 0; i < count; ++i) {
        BoundColumn& column = columns_[i];
        column.fieldType = FieldTypeOfDbType(info_[i].wType);
        column.type = FieldTypeToVariantType(column.fieldType);
        // Every value is bound as a VARIANT: a provider whose cells may hold more than the
        // column's type (64-bit integers, doubles or bytes in any column) hands each value
        // over in the type that holds it exactly, instead of a narrowed one.
        const size_t size = sizeof(VARIANT);
        column.value = offset;
        column.length = column.value + size;
        column.status = column.length + sizeof(DBLENGTH);
        offset = column.status + 8;
        DBBINDING& binding = bindings[i];
        binding = DBBINDING{};
        binding.iOrdinal = info_[i].iOrdinal;
        binding.obValue = column.value;
        binding.obLength = column.length;
        binding.obStatus = column.status;
        binding.dwPart = DBPART_VALUE | DBPART_LENGTH | DBPART_STATUS;
        binding.dwMemOwner = DBMEMOWNER_CLIENTOWNED;
        binding.eParamIO = DBPARAMIO_NOTPARAM;
        binding.cbMaxLen = size;
        binding.wType = DBTYPE_VARIANT;
        binding.bPrecision = info_[i].bPrecision;
        binding.bScale = info_[i].bScale;
    }
    if (count) {
        std::vector<DBBINDSTATUS> statuses(count);
        if (const HRESULT hr = accessor_->CreateAccessor(DBACCESSOR_ROWDATA, count, bindings.data(), offset,
                                                         &handle_, statuses.data());
            FAILED(hr))
            return hr;
    }
    try {
        buffer_.assign(offset, 0);
        rows_.reserve(rowsPerFetch);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

void CRowsetReader::freeBufferValues()
{
    if (!bufferFilled_)
        return;
    for (const BoundColumn& column : columns_) {
        DBSTATUS status;
        std::memcpy(&status, &buffer_[column.status], sizeof status);
        // Values handed over by TakeValue are left empty: nothing to free.
        VARIANT* held = reinterpret_cast<VARIANT*>(&buffer_[column.value]);
        if ((status == DBSTATUS_S_OK || status == DBSTATUS_S_TRUNCATED) && held->vt != VT_EMPTY)
            VariantClear(held);
    }
    std::fill(buffer_.begin(), buffer_.end(), BYTE(0));
    bufferFilled_ = false;
}

void CRowsetReader::releaseRows()
{
    if (!rows_.empty())
        rowset_->ReleaseRows(rows_.size(), rows_.data(), nullptr, nullptr, nullptr);
    rows_.clear();
    nextRow_ = 0;
}

HRESULT CRowsetReader::Restart()
{
    freeBufferValues();
    releaseRows();
    lastFetch_ = S_OK;
    failure_ = S_OK;
    return rowset_->RestartPosition(DB_NULL_HCHAPTER);
}

HRESULT CRowsetReader::ReadNextRow()
{
    if (FAILED(failure_))
        return failure_;
    if (nextRow_ >= rows_.size()) {
        if (lastFetch_ != S_OK)
            return lastFetch_;
        releaseRows();
        DBCOUNTITEM obtained = 0;
        HROW handles[rowsPerFetch];
        HROW* into = handles;
        lastFetch_ = rowset_->GetNextRows(DB_NULL_HCHAPTER, 0, rowsPerFetch, &obtained, &into);
        if (FAILED(lastFetch_))
            return failure_ = lastFetch_;
        rows_.assign(handles, handles + obtained);
        if (obtained == 0)
            return lastFetch_ = DB_S_ENDOFROWSET;
    }
    freeBufferValues();
    if (columns_.empty()) {
        ++nextRow_;
        return S_OK;
    }
    // Columns that failed carry their status; the row is read all the same.
    const HRESULT hr = rowset_->GetData(rows_[nextRow_++], handle_, buffer_.data());
    if (FAILED(hr) && hr != DB_E_ERRORSOCCURRED)
        return failure_ = hr;
    bufferFilled_ = true;
    return S_OK;
}

void CRowsetReader::TakeValue(size_t index, VARIANT* value)
{
    VariantInit(value);
    const BoundColumn& column = columns_[index];
    DBSTATUS status;
    std::memcpy(&status, &buffer_[column.status], sizeof status);
    if (!bufferFilled_ || status == DBSTATUS_S_ISNULL)
        return;
    if (status != DBSTATUS_S_OK && status != DBSTATUS_S_TRUNCATED) {
        // The provider could not give this value: the cell says why instead of looking null.
        value->vt = VT_ERROR;
        value->scode = CellErrorOfStatus(status);
        return;
    }
    // Handed over: the buffer keeps an empty VARIANT that needs no freeing.
    VARIANT* held = reinterpret_cast<VARIANT*>(&buffer_[column.value]);
    std::memcpy(value, held, sizeof *value);
    VariantInit(held);
    TakeColumnType(value, column.type);
}

namespace
{
// A whole number that a real would show rounded (a real's text has 15 digits), also when the
// real holds it exactly: it keeps its integer type so that every digit is shown and copied.
bool IsWholeNumberBeyondRealText(const VARIANT& value)
{
    constexpr int64_t limit = com::kLargestWholeRealText;
    switch (value.vt) {
    case VT_I8:
        return value.llVal > limit || value.llVal < -limit;
    case VT_UI8:
        return value.ullVal > uint64_t(limit);
    default:
        return false; // 32 bits and less fit in 15 digits
    }
}
// Money in a number column, met on every row of such a column: a sum below 2^52
// ten-thousandths is a double exactly, its nearest real is off from it by less than half a
// ten-thousandth, so the nearest money to that real is the sum again, and the conversion back
// can be left out.
bool IsMoneyItsNearestRealGivesBack(const VARIANT& value, VARTYPE type)
{
    constexpr int64_t limit = int64_t(1) << 52;
    return value.vt == VT_CY && type == VT_R8 && value.cyVal.int64 < limit && value.cyVal.int64 > -limit;
}
} // namespace

void TakeColumnType(VARIANT* value, VARTYPE type)
{
    if (value->vt == type || value->vt == VT_EMPTY || type == VT_EMPTY)
        return;
    // A number or a text in a date or decimal column stays what the source holds: a whole
    // number there is as likely seconds since 1970 as a day count, and a real has no decimal
    // of its own value.
    if (type == VT_DATE || type == VT_DECIMAL)
        return;
    if (IsWholeNumberBeyondRealText(*value) && (type == VT_R4 || type == VT_R8))
        return;
    if (IsMoneyItsNearestRealGivesBack(*value, type)) {
        // Its nearest real is one division, both of its numbers being doubles exactly.
        const double number = double(value->cyVal.int64) / 10000.0;
        value->vt = VT_R8;
        value->dblVal = number;
        return;
    }
    VARIANT converted, back;
    VariantInit(&converted);
    VariantInit(&back);
    if (FAILED(VariantChangeType(&converted, value, 0, type)))
        return;
    // Exact when converting back gives the same value again.
    bool exact = SUCCEEDED(VariantChangeType(&back, &converted, 0, value->vt)) && back.vt == value->vt;
    if (exact && value->vt == VT_BSTR)
        exact = SysStringLen(back.bstrVal) == SysStringLen(value->bstrVal) &&
                std::memcmp(back.bstrVal, value->bstrVal, SysStringByteLen(value->bstrVal)) == 0;
    else if (const size_t size = com::oledb::FixedSize(DBTYPE(value->vt)); exact)
        exact = size > 0 && std::memcmp(&back.llVal, &value->llVal, size) == 0;
    VariantClear(&back);
    if (!exact) {
        VariantClear(&converted);
        return;
    }
    VariantClear(value);
    *value = converted;
}

HRESULT CellErrorOfStatus(DBSTATUS status)
{
    switch (status) {
    case DBSTATUS_E_DATAOVERFLOW:
        return kCellDataOverflow;
    case DBSTATUS_E_CANTCONVERTVALUE:
        return DB_E_CANTCONVERTVALUE;
    default:
        return DB_E_ERRORSOCCURRED;
    }
}

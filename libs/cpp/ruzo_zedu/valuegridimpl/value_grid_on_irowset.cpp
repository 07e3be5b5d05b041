#include "value_grid_on_irowset.h"

#include "datadef/simple_model.h"
#include "datadef/simple_record_batch.h"

#include "ruzo_zedu/lib/error_layer.h"

#include "com/client_calls.h"
#include "com/client_query.h"
#include "com/dispatch_shapes.h"

#include <algorithm>

namespace valuegrid
{
namespace
{
using namespace com::dispatch;
constexpr Member members[] = {
    {u"Rowset", 1, PropGet, shapes::get<VT_UNKNOWN>, ThunkOf<&ISAValueGridOnIRowset::get_Rowset>},
    {u"Rowset", 1, PropPut, shapes::put<VT_UNKNOWN>, ThunkOf<&ISAValueGridOnIRowset::put_Rowset>},
};
} // namespace
const InterfaceTable valueGridOnIRowsetTable{ISAValueGridOnIRowset::iid, u"ISAValueGridOnIRowset", members};
} // namespace valuegrid

HRESULT CreateValueGridOnIRowset(IUnknown* outer, REFIID iid, void** object)
{
    return com::Create<CSAValueGridOnIRowset>(outer, iid, object);
}

HRESULT CSAValueGridOnIRowset::FinalConstruct()
{
    SA_GUARD_BEGIN
    CComPtr<IDispatch> made;
    ThrowIfFailed(SA_SOURCE_FILE, __LINE__, datadef::CreateSimpleRowset(&made), u"Rowset");
    SA_CHECK(made.QueryInterface(rowset_), IQZXRowset::iid, made);
    SA_CHECK(rowset_->put_BatchSize(100), IQZXRowset::iid, rowset_);
    SA_CHECK(rowset_->put_BooleanSetting(VARIANT_TRUE), IQZXRowset::iid, rowset_);
    SA_CHECK(rowset_->get_MetaData(&metaData_), IQZXRowset::iid, rowset_);
    SA_CHECK(metaData_->get_DataFields(&dataFields_), IQZXRowsetMetaData::iid, metaData_);
    cache_.Bind(rowset_);
    // Nothing to read until a rowset is handed over.
    moreToFetch_ = false;
    SA_GUARD_END
}

HRESULT CSAValueGridOnIRowset::get_Rowset(IUnknown** rowset)
{
    if (!rowset)
        return E_POINTER;
    *rowset = nullptr;
    return com::CallingClients(static_cast<ISAValueGrid*>(this), [&] {
        if (const std::shared_ptr<CRowsetReader> reader = reader_)
            return reader->Rowset()->QueryInterface(IUnknown::iid, reinterpret_cast<void**>(rowset));
        return S_OK;
    });
}

void CSAValueGridOnIRowset::empty()
{
    reader_.reset();
    moreToFetch_ = false;
    CComPtr<IQZXRecordBatches> batches;
    SA_CHECK(rowset_->get_RecordBatches(&batches), IQZXRowset::iid, rowset_);
    SA_CHECK(batches->RemoveAll(), IQZXRecordBatches::iid, batches);
    SA_CHECK(dataFields_->RemoveAll(), IQZXFields::iid, dataFields_);
    ResetCache();
    moreToFetch_ = false;
}

// The rowset is a client's: asking it for its interfaces and columns runs its code, which
// may put another rowset meanwhile (the put that ends last wins) or drop the grid.
HRESULT CSAValueGridOnIRowset::put_Rowset(IUnknown* object)
{
    return com::CallingClients(static_cast<ISAValueGrid*>(this), [&]() -> HRESULT {
        SA_GUARD_BEGIN
        empty();
        if (!object)
            return S_OK;
        CComPtr<IRowset> rowset;
        if (const HRESULT hr = com::QueryClient(object, rowset); FAILED(hr))
            return hr;
        auto reader = std::make_shared<CRowsetReader>(rowset);
        if (const HRESULT hr = reader->Bind(); FAILED(hr))
            return hr;
        empty();
        reader_ = reader;
        try {
            fillDataFields();
        } catch (...) {
            empty();
            throw;
        }
        moreToFetch_ = true;
        if (const HRESULT hr = reader->Restart(); FAILED(hr)) {
            if (reader_ == reader)
                empty();
            return hr;
        }
        SA_GUARD_END
    });
}

void CSAValueGridOnIRowset::fillDataFields()
{
    for (size_t i = 0; i < reader_->ColumnCount(); ++i) {
        const DBCOLUMNINFO& info = reader_->Column(i);
        CComPtr<IDispatch> made;
        ThrowIfFailed(SA_SOURCE_FILE, __LINE__, datadef::CreateSimpleField(&made), u"Field");
        CComPtr<IQZXField> field;
        SA_CHECK(made.QueryInterface(field), IQZXField::iid, made);
        LONG type = reader_->FieldType(i);
        LONG length = 0;
        if (info.ulColumnSize == DB_UNBOUNDED_LENGTH || info.ulColumnSize > 2147483647u) {
            length = 2147483647;
            if (type == qzFieldValueTypeStringField)
                type = qzFieldValueTypePersistentMemoField;
        } else if (info.wType == DBTYPE_STR) {
            length = LONG(std::min<DBLENGTH>(info.ulColumnSize * 4, 2147483647u));
        } else if (info.wType == DBTYPE_WSTR) {
            length = LONG(std::min<DBLENGTH>(info.ulColumnSize * 2, 2147483647u));
        } else {
            length = LONG(info.ulColumnSize);
        }
        SA_CHECK(field->put_Name(info.pwszName ? CComBSTR(info.pwszName).get() : nullptr), IQZXField::iid,
                 field);
        SA_CHECK(field->put_type(type), IQZXField::iid, field);
        SA_CHECK(field->put_Length(length), IQZXField::iid, field);
        SA_CHECK(dataFields_->Add(field), IQZXFields::iid, dataFields_);
    }
}

bool CSAValueGridOnIRowset::FetchRows()
{
    // Every OnValueReading gets its OnValueRead, also when the fetch fails.
    struct Bracket {
        CSAValueGridOnIRowset* grid;
        explicit Bracket(CSAValueGridOnIRowset* g) : grid(g)
        {
            grid->notify(&ISAValueGridListener::OnValueReading);
        }
        ~Bracket() { grid->notify(&ISAValueGridListener::OnValueRead); }
    } bracket(this);
    // The rows are read through this fetch's own reference to the reader: the rowset's code
    // may put another rowset on the grid (or none) while it runs, and the rows read from the
    // one it replaced are then dropped.
    const std::shared_ptr<CRowsetReader> reader = reader_;
    if (!reader)
        return moreToFetch_ = false;

    const LONG size = cache_.BatchSize();
    // The batch is made here, not through its creator, so that each row's values go into
    // it as the reader made them: a copy of every cell (and of every text) would cost as
    // much as reading it.
    com::Object<datadef::CSimpleRecordBatch>* made = nullptr;
    ThrowIfFailed(SA_SOURCE_FILE, __LINE__, com::Object<datadef::CSimpleRecordBatch>::Make(&made),
                  u"RecordBatch");
    CComPtr<IQZXRecordBatch> batch(static_cast<IQZXRecordBatch*>(made)); // its first reference
    SA_CHECK(batch->put_FirstRecordIndex(countRows()), IQZXRecordBatch::iid, batch);
    SA_CHECK(batch->EnsureCapacity(size), IQZXRecordBatch::iid, batch);

    HRESULT last = S_OK;
    const size_t columns = reader->ColumnCount();
    for (LONG i = 0; i < size; ++i) {
        last = reader->ReadNextRow();
        SA_CHECK(last, IRowset::iid, reader->Rowset());
        if (last != S_OK)
            break;
        datadef::RecordValues& values = made->AppendRecord();
        values.resize(columns); // VT_EMPTY each
        for (size_t c = 0; c < columns; ++c)
            reader->TakeValue(c, &values[c]);
    }
    if (reader_ != reader)
        return moreToFetch_;
    SA_CHECK(cache_.Batches()->Add(batch), IQZXRecordBatches::iid, cache_.Batches());
    // Stored before OnValueRead, so that a listener asking then sees the final count.
    moreToFetch_ = last == S_OK;
    return moreToFetch_;
}

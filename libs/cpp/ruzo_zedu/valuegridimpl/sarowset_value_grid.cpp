/*
 * Serves a value grid from a data-definition rowset held in batches of one fixed size, through the
 * batch cache: a row number maps to a batch index and an offset inside it. value() fetches more
 * rows until its row's batch is held, while countRows, heldRecord and LendRowCells see only
 * batches already held. Calls that may run listeners' or the rowset's code go through
 * CallingClients.
 */
#include "sarowset_value_grid.h"

#include "ruzo_zedu/lib/error_layer.h"

#include "com/client_calls.h"

#include <algorithm>

void SARowset_ValueGrid::ResetCache()
{
    cache_.Reset();
    if (rowset_)
        cache_.Bind(rowset_);
    // Fetching counts as possible again until FetchRows reports there is no more.
    moreToFetch_ = true;
}

void SARowset_ValueGrid::notify(HRESULT (ISAValueGridListener::*event)())
{
    // A copy, taken running no listener's code: a listener may advise or unadvise while it is
    // told, or in its AddRef.
    const std::vector<com::SharedRef<ISAValueGridListener>> listeners = listeners_;
    for (const auto& listener : listeners)
        (listener.get()->*event)();
}

LONG SARowset_ValueGrid::countRows()
{
    IQZXRecordBatches* batches = cache_.Batches();
    LONG count = 0;
    if (!batches)
        return 0;
    SA_CHECK(batches->get_Count(&count), IQZXRecordBatches::iid, batches);
    if (count == 0)
        return 0;
    CComPtr<IQZXRecordBatch> last;
    SA_CHECK(batches->get_Item(count - 1, &last), IQZXRecordBatches::iid, batches);
    LONG records = 0;
    if (last)
        SA_CHECK(last->get_Count(&records), IQZXRecordBatch::iid, last);
    // Every batch but the last counts as full: with batch size 20 and 3 batches whose last holds 5
    // records, there are 20 * 2 + 5 = 45 rows. A missing last batch adds nothing.
    return cache_.BatchSize() * (count - 1) + records;
}

CComPtr<IQZXRecord> SARowset_ValueGrid::heldRecord(LONG row)
{
    const LONG size = cache_.BatchSize();
    if (size <= 0 || row < 0)
        return nullptr;
    CComPtr<IQZXRecordBatch> batch;
    CComPtr<IQZXCursor> cursor;
    // With batch size 20, row 45 lies in batch 45 / 20 = 2 at offset 45 % 20 = 5; a batch index
    // past the held ones gives null, as nothing is fetched here.
    if (!cache_.Lookup(row / size, &batch, &cursor))
        return nullptr;
    const LONG offset = row % size;
    LONG records = 0;
    SA_CHECK(batch->get_Count(&records), IQZXRecordBatch::iid, batch);
    // An offset past the batch's records, as in a short last batch, gives null.
    if (offset >= records)
        return nullptr;
    CComPtr<IQZXRecord> record;
    SA_CHECK(cursor->get_Record(&record), IQZXCursor::iid, cursor);
    // The cached cursor is moved on each call, so its position is that of the last row looked up.
    SA_CHECK(cursor->MoveTo(offset, 0), IQZXCursor::iid, cursor);
    return record;
}

HRESULT SARowset_ValueGrid::RowCount(LONG* rows)
{
    if (!rows)
        return E_POINTER;
    *rows = 0;
    // Any failure while counting, raised or returned, answers 0 rows with S_OK.
    try {
        *rows = countRows();
    } catch (...) {
        *rows = 0;
    }
    return S_OK;
}

HRESULT SARowset_ValueGrid::ColumnCount(LONG* columns)
{
    if (!columns)
        return E_POINTER;
    *columns = 0;
    if (dataFields_ && FAILED(dataFields_->get_Count(columns)))
        *columns = 0;
    return S_OK;
}

HRESULT SARowset_ValueGrid::Header(LONG column, VARIANT* header)
{
    if (!header)
        return E_POINTER;
    VariantInit(header);
    CComPtr<IQZXField> field;
    if (!dataFields_ || FAILED(dataFields_->get_Item(column, &field)) || !field)
        return S_OK;
    BSTR text = nullptr;
    if (FAILED(field->get_HeadingText(&text)))
        return S_OK;
    // A field without heading text is shown by its display name. Any failure leaves the header
    // VT_EMPTY with S_OK, and the text returned goes to the caller inside header.
    if (!text && FAILED(field->get_DisplayName(displayNameType_, 1024, &text)))
        return S_OK;
    header->vt = VT_BSTR;
    header->bstrVal = text;
    return S_OK;
}

HRESULT SARowset_ValueGrid::value(LONG row, LONG column, VARIANT* cell)
{
    if (!cell)
        return E_POINTER;
    VariantInit(cell);
    // Fetching runs the listeners' and the rowset's code.
    return com::CallingClients(static_cast<ISAValueGrid*>(this), [&]() -> HRESULT {
        SA_GUARD_BEGIN
        const LONG size = cache_.BatchSize();
        if (size <= 0)
            return S_FALSE;
        auto batchCount = [&] {
            LONG count = 0;
            if (cache_.Batches())
                SA_CHECK(cache_.Batches()->get_Count(&count), IQZXRecordBatches::iid, cache_.Batches());
            return count;
        };
        // Fetches until the row's batch is held or FetchRows reports no more; the product is taken
        // in 64 bits so that row and batch size cannot overflow LONG. With batch size 20 and 2
        // batches held, row 45 >= 40 fetches another batch.
        while (moreToFetch_ && int64_t(row) >= int64_t(batchCount()) * size)
            moreToFetch_ = FetchRows();
        const CComPtr<IQZXRecord> record = heldRecord(row);
        // A row past the last fetched record answers S_FALSE with an empty cell.
        if (!record)
            return S_FALSE;
        VARIANT stored;
        if (const HRESULT hr = record->PeekValue(column, &stored); FAILED(hr))
            return hr;
        // The cell gets its own copy, made from the peeked value.
        return VariantCopy(cell, &stored);
        SA_GUARD_END
    });
}

HRESULT SARowset_ValueGrid::LendRowCells(LONG row, LONG count, const LONG* columns, VARIANT* cells)
{
    if (count < 0)
        return E_INVALIDARG;
    if (count > 0 && (!columns || !cells))
        return E_POINTER;
    SA_GUARD_BEGIN
    const CComPtr<IQZXRecord> record = heldRecord(row);
    if (!record)
        return S_FALSE;
    // A column the record cannot peek is left to value(), which reports it as it does.
    for (LONG i = 0; i < count; ++i)
        if (FAILED(record->PeekValue(columns[i], &cells[i])))
            return S_FALSE;
    return S_OK;
    SA_GUARD_END
}

HRESULT SARowset_ValueGrid::LastRecordFetched(VARIANT_BOOL* last)
{
    if (!last)
        return E_POINTER;
    *last = moreToFetch_ ? VARIANT_FALSE : VARIANT_TRUE;
    return S_OK;
}

HRESULT SARowset_ValueGrid::ColumnInfo(IQZXRowsetMetaData** metaData)
{
    if (!metaData)
        return E_POINTER;
    *metaData = metaData_;
    if (*metaData)
        (*metaData)->AddRef();
    return S_OK;
}

HRESULT SARowset_ValueGrid::Refresh()
{
    return S_FALSE;
}

namespace
{
auto Find(std::vector<com::SharedRef<ISAValueGridListener>>& listeners, ISAValueGridListener* listener)
{
    // Listeners are matched by the raw pointer they were advised with.
    return std::find_if(listeners.begin(), listeners.end(),
                        [listener](const auto& held) { return held.get() == listener; });
}
} // namespace

HRESULT SARowset_ValueGrid::Advise(ISAValueGridListener* listener)
{
    if (!listener)
        return S_FALSE;
    return com::CallingClients(static_cast<ISAValueGrid*>(this), [&] {
        // A listener already held answers S_FALSE before any reference is taken.
        if (Find(listeners_, listener) != listeners_.end())
            return S_FALSE;
        try {
            // Its AddRef runs before the list is looked at again and grown.
            com::SharedRef<ISAValueGridListener> held(listener);
            if (Find(listeners_, listener) != listeners_.end())
                return S_FALSE;
            listeners_.push_back(std::move(held));
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        return S_OK;
    });
}

HRESULT SARowset_ValueGrid::Unadvise(ISAValueGridListener* listener)
{
    if (!listener)
        return S_FALSE;
    return com::CallingClients(static_cast<ISAValueGrid*>(this), [&] {
        const auto found = Find(listeners_, listener);
        if (found == listeners_.end())
            return S_FALSE;
        // Released once the list is whole: its Release may advise or unadvise.
        const com::SharedRef<ISAValueGridListener> gone = std::move(*found);
        listeners_.erase(found);
        return S_OK;
    });
}

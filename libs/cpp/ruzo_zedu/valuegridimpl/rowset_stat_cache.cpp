/*
 * Keeps a rowset's metadata, record batches and batch size, plus one cached batch with a cursor on
 * it, keyed by batch index. Bind starts from Reset, so nothing cached for an earlier rowset
 * survives. Lookup calls on the batches only when the index differs from the cached one or nothing
 * is cached.
 */
#include "rowset_stat_cache.h"

#include "ruzo_zedu/lib/error_layer.h"
#include "uilib/processing_cursor.h"

void CRowsetStatCache::Bind(IQZXRowset* rowset)
{
    Reset();
    recordIndex_ = 0;
    rowset_ = rowset;
    SA_CHECK(rowset->get_MetaData(&metaData_), IQZXRowset::iid, rowset);
    SA_CHECK(rowset->get_RecordBatches(&batches_), IQZXRowset::iid, rowset);
    SA_CHECK(rowset->get_BatchSize(&batchSize_), IQZXRowset::iid, rowset);
}

void CRowsetStatCache::Reset()
{
    recordIndex_ = -1;
    cursor_.Release();
    rowset_.Release();
    metaData_.Release();
    batches_.Release();
    batchSize_ = 0;
    Forget();
}

void CRowsetStatCache::Forget()
{
    cachedIndex_ = -1;
    cachedBatch_.Release();
    cursor_.Release();
}

bool CRowsetStatCache::Lookup(LONG index, IQZXRecordBatch** batch, IQZXCursor** cursor)
{
    if (index != cachedIndex_ || !cachedBatch_) {
        uilib::CProcessingCursor busy;
        // The old cache is dropped first and refilled only after every step succeeds, so a raised
        // failure or a missing batch leaves nothing cached. Without batches the count stays 0 and
        // every index gives false.
        Forget();
        LONG count = 0;
        if (batches_)
            SA_CHECK(batches_->get_Count(&count), IQZXRecordBatches::iid, batches_);
        if (index < 0 || index >= count)
            return false;
        CComPtr<IQZXRecordBatch> found;
        SA_CHECK(batches_->get_Item(index, &found), IQZXRecordBatches::iid, batches_);
        if (!found)
            return false;
        CComPtr<IQZXCursor> made;
        SA_CHECK(found->CreateCursor(1, 0, &made), IQZXRecordBatch::iid, found);
        cachedBatch_ = found;
        cachedIndex_ = index;
        cursor_ = made;
    }
    *batch = cachedBatch_;
    (*batch)->AddRef();
    *cursor = cursor_;
    (*cursor)->AddRef();
    return true;
}

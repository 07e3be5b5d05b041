// The batch cache of a value grid over a data-definition rowset: the rowset's metadata,
// batches and batch size, and the last batch looked up by index with a cursor on it, so
// that reading rows in order looks each batch up once.
#pragma once

#include "datadef/qzx_interfaces.h"

#include "com/ptr.h"

class CRowsetStatCache
{
  public:
    // Takes the rowset's metadata, record batches and batch size; raises failures.
    void Bind(IQZXRowset* rowset);
    // Index -1, references dropped, batch index -1, batch size 0.
    void Reset();

    LONG BatchSize() const { return batchSize_; }
    IQZXRecordBatches* Batches() const { return batches_; }
    IQZXRowsetMetaData* MetaData() const { return metaData_; }
    // The batch of this index with a cursor on it (new references), or false when there is none; a new
    // index is looked up (raising failures) and cached.
    bool Lookup(LONG index, IQZXRecordBatch** batch, IQZXCursor** cursor);
    // Forgets the cached batch, for batches that were replaced.
    void Forget();

  private:
    LONG recordIndex_ = -1;
    CComPtr<IQZXCursor> cursor_;
    CComPtr<IQZXRowset> rowset_;
    CComPtr<IQZXRowsetMetaData> metaData_;
    CComPtr<IQZXRecordBatches> batches_;
    LONG batchSize_ = 0;
    LONG cachedIndex_ = -1;
    CComPtr<IQZXRecordBatch> cachedBatch_;
    LCID locale_ = 1024;
};

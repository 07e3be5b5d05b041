// The reading and caching logic of a value grid kept in a data-definition rowset: rows
// live in record batches of the rowset's batch size, row r in batch r / size; a request
// for a row not read yet runs FetchRows until the row is there or the data ends.
// Listeners hear OnValueReading and OnValueRead around every fetch, also a failing one.
// Listeners and the rowset read are clients' objects, whose code may advise or unadvise
// listeners, put another rowset or drop the grid: the listeners are held as SharedRefs and
// told over a copy of the list, and a member that runs a client's code holds the grid for
// its call (com::CallingClients).
#pragma once

#include "rowset_stat_cache.h"

#include "uilib/sa_value_grid.h"
#include "uilib/value_grid_row_cells.h"

#include "com/callout_lock.h"

#include <vector>

class SARowset_ValueGrid : public ISAValueGrid, public ISAValueGridRowCells
{
  public:
    HRESULT RowCount(LONG* rows) override;
    HRESULT ColumnCount(LONG* columns) override;
    HRESULT Header(LONG column, VARIANT* header) override;
    HRESULT value(LONG row, LONG column, VARIANT* cell) override;
    HRESULT LastRecordFetched(VARIANT_BOOL* last) override;
    HRESULT ColumnInfo(IQZXRowsetMetaData** metaData) override;
    HRESULT Refresh() override;
    HRESULT Advise(ISAValueGridListener* listener) override;
    HRESULT Unadvise(ISAValueGridListener* listener) override;
    // Lends rows already read only; it never fetches.
    HRESULT LendRowCells(LONG row, LONG count, const LONG* columns, VARIANT* cells) override;

  protected:
    virtual ~SARowset_ValueGrid() = default;
    // Binds the cache to `rowset` again and allows fetching.
    virtual void ResetCache();
    // Reads one batch and appends it; sets more-to-fetch before its OnValueRead and returns
    // it. Raises failures.
    virtual bool FetchRows() = 0;

    // Rows counted over the batches read so far; raises failures.
    LONG countRows();
    // The record of `row` with the cursor on it, or null when no batch read so far holds
    // the row; never fetches, raises failures.
    CComPtr<IQZXRecord> heldRecord(LONG row);
    void notify(HRESULT (ISAValueGridListener::*event)());

    CComPtr<IQZXRowset> rowset_;
    CComPtr<IQZXRowsetMetaData> metaData_;
    CComPtr<IQZXFields> dataFields_;
    CRowsetStatCache cache_;
    LONG displayNameType_ = 1; // qzFieldDisplayNameShort
    bool moreToFetch_ = true;
    std::vector<com::SharedRef<ISAValueGridListener>> listeners_;
};

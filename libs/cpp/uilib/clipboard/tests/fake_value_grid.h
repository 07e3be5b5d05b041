// A value grid held in memory for tests; `failAt` makes one cell's read fail and
// `failCount` the row count's; `lendsRows` makes it lend whole rows as grids holding their
// rows do.
#pragma once

#include "uilib/sa_value_grid.h"
#include "uilib/value_grid_row_cells.h"

#include "com/ptr.h"

#include <optional>
#include <utility>
#include <vector>

// AddRef and Release return 1 and free nothing: the grid lives as a fixture member and must
// outlive every use.
class FakeGrid final : public ISAValueGrid, public ISAValueGridRowCells
{
  public:
    std::vector<CComVariant> headers;
    std::vector<std::vector<CComVariant>> rows;
    // A (row, column) pair whose value call returns DISP_E_BADINDEX. LendRowCells does not check
    // it.
    std::optional<std::pair<LONG, LONG>> failAt;
    // RowCount still writes the count, then returns this code.
    HRESULT failCount = S_OK;
    bool lendsRows = false;

    // Any other interface, IUnknown included, gets E_NOINTERFACE, and so does every interface when
    // lendsRows is false.
    HRESULT QueryInterface(REFIID iid, void** out) override
    {
        if (!lendsRows || iid != ISAValueGridRowCells::iid)
            return E_NOINTERFACE;
        *out = static_cast<ISAValueGridRowCells*>(this);
        return S_OK;
    }
    // Out-of-range rows or columns throw from at rather than returning a code.
    HRESULT LendRowCells(LONG row, LONG count, const LONG* columns, VARIANT* cells) override
    {
        for (LONG i = 0; i < count; ++i)
            cells[i] = rows.at(size_t(row)).at(size_t(columns[i]));
        return S_OK;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT RowCount(LONG* count) override
    {
        *count = LONG(rows.size());
        return failCount;
    }
    HRESULT ColumnCount(LONG* count) override
    {
        *count = LONG(headers.size());
        return S_OK;
    }
    HRESULT Header(LONG column, VARIANT* header) override { return VariantCopy(header, &headers.at(column)); }
    HRESULT value(LONG row, LONG column, VARIANT* cell) override
    {
        if (failAt == std::pair(row, column))
            return DISP_E_BADINDEX;
        return VariantCopy(cell, &rows.at(row).at(column));
    }
    // All rows are present at once, so the grid reports its last record as fetched.
    HRESULT LastRecordFetched(VARIANT_BOOL* last) override
    {
        *last = VARIANT_TRUE;
        return S_OK;
    }
    HRESULT ColumnInfo(IQZXRowsetMetaData** metaData) override
    {
        *metaData = nullptr;
        return E_NOTIMPL;
    }
    // Refresh and listeners do nothing here and answer S_FALSE.
    HRESULT Refresh() override { return S_FALSE; }
    HRESULT Advise(ISAValueGridListener*) override { return S_FALSE; }
    HRESULT Unadvise(ISAValueGridListener*) override { return S_FALSE; }
};

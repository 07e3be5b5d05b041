// The rowset over a value grid at the far end of the grid's rows: a grid counts its rows with
// 32 bits, so its last row is 2147483646, and the rowset hands out no row the grid cannot have.
#include "valuegrids/rowset_on_value_grid.h"

#include "com/object.h"
#include "com/task_memory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>

namespace
{
// The most rows a grid counts.
constexpr LONG lastRowCount = INT32_MAX;

// The largest grid there can be: the most rows, every one of them answered, no row past them.
class LargestGrid : public ISAValueGrid
{
  public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (iid != IUnknown::iid && iid != ISAValueGrid::iid) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        *object = static_cast<ISAValueGrid*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override { return --refs_; }
    HRESULT RowCount(LONG* rows) override { return *rows = lastRowCount, S_OK; }
    HRESULT ColumnCount(LONG* columns) override { return *columns = 1, S_OK; }
    HRESULT Header(LONG, VARIANT*) override { return E_NOTIMPL; }
    HRESULT value(LONG row, LONG, VARIANT* cell) override
    {
        if (row < 0 || row >= lastRowCount)
            return S_FALSE;
        cell->vt = VT_I4;
        cell->lVal = row;
        return S_OK;
    }
    HRESULT LastRecordFetched(VARIANT_BOOL* last) override { return *last = VARIANT_TRUE, S_OK; }
    HRESULT ColumnInfo(IQZXRowsetMetaData**) override { return E_NOTIMPL; }
    HRESULT Refresh() override { return S_FALSE; }
    HRESULT Advise(ISAValueGridListener*) override { return S_FALSE; }
    HRESULT Unadvise(ISAValueGridListener*) override { return S_FALSE; }

  private:
    std::atomic<ULONG> refs_{1};
};

struct FarFetch {
    const char* what;
    DBROWOFFSET offset; // from the start
    DBROWCOUNT count;
    DBCOUNTITEM rows; // the rows the grid has there
};

TEST(RowsetOverGridEdge, HandsOutNoRowPastTheGrid)
{
    const FarFetch cases[] = {
        {"the last row", lastRowCount - 1, 1, 1},
        {"the last row and one past it", lastRowCount - 1, 2, 1},
        {"one past the last row", lastRowCount, 1, 0},
        {"a row 32 bits cannot number", DBROWOFFSET(lastRowCount) + 1, 1, 0},
    };
    LargestGrid grid;
    for (const FarFetch& fetch : cases) {
        SCOPED_TRACE(fetch.what);
        com::Object<CIRowsetOnValueGrid>* made = nullptr;
        ASSERT_EQ(com::Object<CIRowsetOnValueGrid>::Make(&made), S_OK);
        CComPtr<IRowsetOnValueGrid> owner;
        ASSERT_EQ(made->QueryInterface(IRowsetOnValueGrid::iid, owner.out()), S_OK);
        ASSERT_EQ(owner->put_ValueGrid(&grid), S_OK);
        CComPtr<IRowset> rowset;
        ASSERT_EQ(owner.QueryInterface(rowset), S_OK);
        DBCOUNTITEM obtained = 0;
        HROW* rows = nullptr;
        const HRESULT hr = rowset->GetNextRows(DB_NULL_HCHAPTER, fetch.offset, fetch.count, &obtained, &rows);
        EXPECT_EQ(obtained, fetch.rows);
        EXPECT_EQ(hr, DBROWCOUNT(fetch.rows) < fetch.count ? DB_S_ENDOFROWSET : S_OK);
        if (obtained)
            rowset->ReleaseRows(obtained, rows, nullptr, nullptr, nullptr);
        CoTaskMemFree(rows);
        owner->put_ValueGrid(nullptr);
    }
}
} // namespace

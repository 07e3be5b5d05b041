#include "grid_block_view.h"

#include "com/object.h"

#include <new>

namespace valuegridcontrol
{
namespace
{

class GridBlockView : public com::ObjectRoot, public ISAValueGrid
{
  public:
    GridBlockView(IGridValueModel* model, const GridBlock& block, KeepCopying keepCopying)
        : model_(model), block_(block), keepCopying_(std::move(keepCopying))
    {
    }
    void* FindInterface(REFIID iid) { return com::FindIn<GridBlockView, ISAValueGrid>(this, iid); }

    HRESULT RowCount(LONG* rows) override { return answer(rows, block_.rows); }
    HRESULT ColumnCount(LONG* columns) override { return answer(columns, block_.cols); }
    HRESULT Header(LONG column, VARIANT* header) override
    {
        if (!header)
            return E_POINTER;
        if (column < 0 || column >= block_.cols)
            return E_INVALIDARG;
        return model_->GetGridValue(0, block_.firstCol + column, header);
    }
    HRESULT value(LONG row, LONG column, VARIANT* cell) override
    {
        if (!cell)
            return E_POINTER;
        if (column < 0 || column >= block_.cols)
            return E_INVALIDARG;
        if (row < 0 || row >= block_.rows)
            return S_FALSE;
        if (column == 0 && keepCopying_ && !keepCopying_(row))
            return E_ABORT;
        return model_->GetGridValue(block_.firstRow + row, block_.firstCol + column, cell);
    }
    HRESULT LastRecordFetched(VARIANT_BOOL* last) override
    {
        if (!last)
            return E_POINTER;
        *last = VARIANT_TRUE;
        return S_OK;
    }
    HRESULT ColumnInfo(IQZXRowsetMetaData** metaData) override
    {
        if (metaData)
            *metaData = nullptr;
        return E_NOTIMPL;
    }
    HRESULT Refresh() override { return S_OK; }
    HRESULT Advise(ISAValueGridListener*) override { return E_NOTIMPL; }
    HRESULT Unadvise(ISAValueGridListener*) override { return E_NOTIMPL; }

  private:
    static HRESULT answer(LONG* out, LONG value)
    {
        if (!out)
            return E_POINTER;
        *out = value;
        return S_OK;
    }

    CComPtr<IGridValueModel> model_;
    GridBlock block_;
    KeepCopying keepCopying_;
};

} // namespace

CComPtr<ISAValueGrid> MakeGridBlockView(IGridValueModel* model, const GridBlock& block, KeepCopying keepCopying)
{
    CComPtr<ISAValueGrid> view;
    auto* made = new (std::nothrow) com::Object<GridBlockView>(model, block, std::move(keepCopying));
    if (made)
        made->QueryInterface(ISAValueGrid::iid, view.out());
    return view;
}

} // namespace valuegridcontrol

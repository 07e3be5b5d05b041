#include "grid_block_view.h"

#include "shown_value.h"

#include "com/object.h"

#include <cstdint>
#include <limits>
#include <new>

namespace valuegridcontrol
{
namespace
{

class GridBlockView : public com::ObjectRoot, public ISAValueGrid, public ISAValueGridRowCells
{
  public:
    GridBlockView(IGridValueModel* model, const GridBlock& block, KeepCopying keepCopying,
                  SourceRows sourceRows, ReadStored readStored)
        : model_(model), block_(block), keepCopying_(std::move(keepCopying)),
          sourceRows_(std::move(sourceRows)), readStored_(std::move(readStored))
    {
    }
    void* FindInterface(REFIID iid)
    {
        return com::FindIn<GridBlockView, ISAValueGrid, ISAValueGridRowCells>(this, iid);
    }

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
        if (!readStored_)
            return model_->GetGridValue(block_.firstRow + row, block_.firstCol + column, cell);
        const HRESULT hr = readStored_(block_.firstRow + row, block_.firstCol + column, cell);
        if (FAILED(hr))
            return hr;
        if (const HRESULT copied = MakeCopiedValue(cell); FAILED(copied))
            return copied;
        return hr;
    }
    HRESULT LendRowCells(LONG row, LONG count, const LONG* columns, VARIANT* cells) override
    {
        if (count < 0)
            return E_INVALIDARG;
        if (count > 0 && (!columns || !cells))
            return E_POINTER;
        if (!sourceRows_.source || row < 0 || row >= block_.rows)
            return S_FALSE;
        sourceColumns_.resize(size_t(count));
        for (LONG i = 0; i < count; ++i) {
            if (columns[i] < 0 || columns[i] >= block_.cols ||
                size_t(columns[i]) >= sourceRows_.columns.size())
                return E_INVALIDARG;
            sourceColumns_[size_t(i)] = sourceRows_.columns[size_t(columns[i])];
        }
        const int64_t sourceRow = int64_t(block_.firstRow) + row + sourceRows_.rowOffset;
        if (sourceRow < 0 || sourceRow > std::numeric_limits<LONG>::max())
            return S_FALSE;
        const HRESULT lent =
            sourceRows_.source->LendRowCells(LONG(sourceRow), count, sourceColumns_.data(), cells);
        // Not lent: value() reads the row and asks whether to go on, once per row.
        if (lent != S_OK)
            return lent;
        if (keepCopying_ && !keepCopying_(row))
            return E_ABORT;
        // A cell the grid shows otherwise is changed in a copy of the view's own: the
        // source's value stays as it is.
        shown_.resize(size_t(count));
        for (LONG i = 0; i < count; ++i) {
            if (IsCopiedAsItIs(cells[i]))
                continue;
            CComVariant& shown = shown_[size_t(i)];
            if (const HRESULT hr = VariantCopy(&shown, &cells[i]); FAILED(hr))
                return hr;
            if (const HRESULT hr = MakeShownValue(&shown); FAILED(hr))
                return hr;
            cells[i] = shown;
        }
        return S_OK;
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
    SourceRows sourceRows_;
    ReadStored readStored_;
    std::vector<LONG> sourceColumns_;
    std::vector<CComVariant> shown_;
};

} // namespace

CComPtr<ISAValueGrid> MakeGridBlockView(IGridValueModel* model, const GridBlock& block,
                                        KeepCopying keepCopying, SourceRows sourceRows, ReadStored readStored)
{
    CComPtr<ISAValueGrid> view;
    auto* made = new (std::nothrow) com::Object<GridBlockView>(model, block, std::move(keepCopying),
                                                               std::move(sourceRows), std::move(readStored));
    if (made)
        made->QueryInterface(ISAValueGrid::iid, view.out());
    return view;
}

} // namespace valuegridcontrol

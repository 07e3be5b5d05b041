/*
 * Builds a reference-counted object that shows one GridBlock of a grid model as an ISAValueGrid
 * for a copy. Header reads model row 0 and keeps any text it gets, for naming cells later. value
 * reads one cell, through readStored followed by MakeCopiedValue or else through the model.
 * LendRowCells passes whole rows on to the source and swaps each cell not copied as it is for a
 * shown copy owned by the view. Each cell handed out goes through refusal, and keepCopying is
 * asked once per row: before column 0 in value, or after a row is lent.
 */
#include "grid_block_view.h"

#include "shown_value.h"

#include "uilib/clipboard/outgoing_value.h"

#include "com/object.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>
#include <string>
#include <string_view>

namespace valuegridcontrol
{
namespace
{

// Whether a text holds half of a surrogate pair alone, which has no UTF-8 to be copied as.
bool HasLoneSurrogate(const VARIANT& value)
{
    // A null BSTR or a value that is not text holds no surrogates.
    if (value.vt != VT_BSTR || !value.bstrVal)
        return false;
    const std::u16string_view text(value.bstrVal, SysStringLen(value.bstrVal));
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // A high surrogate followed by a low one is a pair and both are skipped: D83D DE00 passes,
        // while DE00 alone, or D83D as the last unit, returns true.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF)
            ++i;
        else if (c >= 0xD800 && c <= 0xDFFF)
            return true;
    }
    return false;
}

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
        // The header of view column c is model row 0 at the block's first column + c.
        const HRESULT hr = model_->GetGridValue(0, block_.firstCol + column, header);
        // Kept to name the column of a cell the view refuses.
        if (SUCCEEDED(hr) && header->vt == VT_BSTR) {
            // Sized to the column count when a header is first kept; a later resize keeps the
            // names kept so far, and a null BSTR is kept as an empty name.
            headers_.resize(size_t(block_.cols));
            headers_[size_t(column)].assign(header->bstrVal ? header->bstrVal : u"",
                                            SysStringLen(header->bstrVal));
        }
        return hr;
    }
    HRESULT value(LONG row, LONG column, VARIANT* cell) override
    {
        if (!cell)
            return E_POINTER;
        if (column < 0 || column >= block_.cols)
            return E_INVALIDARG;
        // A row past the block is answered with S_FALSE, not an error.
        if (row < 0 || row >= block_.rows)
            return S_FALSE;
        // Asked only at column 0, so a copy that reads each row from its first column asks once
        // per row; a failure, such as E_ABORT, becomes value's own result.
        if (column == 0 && keepCopying_)
            if (const HRESULT go = keepCopying_(row); FAILED(go))
                return go;
        if (!readStored_) {
            const HRESULT hr = model_->GetGridValue(block_.firstRow + row, block_.firstCol + column, cell);
            // The model's success code, S_FALSE included, comes back through refusal unchanged
            // unless the cell is refused.
            return FAILED(hr) ? hr : refusal(row, column, *cell, hr);
        }
        const HRESULT hr = readStored_(block_.firstRow + row, block_.firstCol + column, cell);
        if (FAILED(hr))
            return hr;
        if (const HRESULT copied = MakeCopiedValue(cell); FAILED(copied))
            return copied;
        return refusal(row, column, *cell, hr);
    }
    HRESULT LendRowCells(LONG row, LONG count, const LONG* columns, VARIANT* cells) override
    {
        if (count < 0)
            return E_INVALIDARG;
        if (count > 0 && (!columns || !cells))
            return E_POINTER;
        // S_FALSE means nothing was lent, and the caller falls back to value() for the row.
        if (!sourceRows_.source || row < 0 || row >= block_.rows)
            return S_FALSE;
        sourceColumns_.resize(size_t(count));
        for (LONG i = 0; i < count; ++i) {
            // Each asked column must lie inside the block and have a source column in the map; one
            // bad column fails the whole call.
            if (columns[i] < 0 || columns[i] >= block_.cols ||
                size_t(columns[i]) >= sourceRows_.columns.size())
                return E_INVALIDARG;
            sourceColumns_[size_t(i)] = sourceRows_.columns[size_t(columns[i])];
        }
        // Summed in 64 bits so that firstRow + row + rowOffset cannot overflow; a source row
        // outside 0 to LONG's maximum is not lent.
        const int64_t sourceRow = int64_t(block_.firstRow) + row + sourceRows_.rowOffset;
        if (sourceRow < 0 || sourceRow > std::numeric_limits<LONG>::max())
            return S_FALSE;
        const HRESULT lent =
            sourceRows_.source->LendRowCells(LONG(sourceRow), count, sourceColumns_.data(), cells);
        // Not lent: value() reads the row and asks whether to go on, once per row.
        if (lent != S_OK)
            return lent;
        if (keepCopying_)
            if (const HRESULT go = keepCopying_(row); FAILED(go))
                return go;
        // A cell the grid shows otherwise is changed in a copy of the view's own: the
        // source's value stays as it is.
        shown_.resize(size_t(count));
        for (LONG i = 0; i < count; ++i) {
            // Cells copied as they are stay exactly as the source lent them.
            if (IsCopiedAsItIs(cells[i]))
                continue;
            CComVariant& shown = shown_[size_t(i)];
            if (const HRESULT hr = VariantCopy(&shown, &cells[i]); FAILED(hr))
                return hr;
            if (const HRESULT hr = MakeShownValue(&shown); FAILED(hr))
                return hr;
            // The VARIANT is copied bit for bit, so the cell borrows the view's copy; shown_ keeps
            // ownership until a later call reuses that slot.
            cells[i] = shown;
        }
        // Checked only once every cell has been replaced, using the cell's view column from
        // columns[i].
        for (LONG i = 0; i < count; ++i)
            if (const HRESULT refused = refusal(row, columns[i], cells[i], S_OK); FAILED(refused))
                return refused;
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
    // `read` when a copy carries the cell at view row `row` as text; else the refusal, which
    // names the cell as the grid shows it. A block at the grid's first record and column is
    // numbered as the copy's text numbers it, which refuses such a cell itself.
    HRESULT refusal(LONG row, LONG column, const VARIANT& cell, HRESULT read) const
    {
        if (block_.firstRow == 1 && block_.firstCol == 0)
            return read;
        // Model row 0 is the header, so the model row is already the record's number: firstRow 5
        // with view row 2 names row 7. The sum is capped at LONG's maximum.
        const LONG shownRow =
            LONG(std::min<int64_t>(int64_t(block_.firstRow) + row, std::numeric_limits<LONG>::max()));
        // Empty when Header was never called for this column or its value was not text.
        const std::u16string_view header = size_t(column) < headers_.size()
                                               ? std::u16string_view(headers_[size_t(column)])
                                               : std::u16string_view();
        // Columns are numbered from 1: firstCol 0 with view column 0 names column 1.
        const clipboard::CellPlace place{shownRow, block_.firstCol + column + 1, header};
        if (const HRESULT refused = clipboard::CheckOutgoingValue(cell, clipboard::Carrier::Text, &place);
            FAILED(refused))
            return refused;
        // Checked only after CheckOutgoingValue accepts the cell, so its refusal wins.
        if (HasLoneSurrogate(cell))
            return clipboard::RefuseOutgoingValue(&place, u"holds a character without its surrogate pair");
        return read;
    }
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
    std::vector<std::u16string> headers_;
};

} // namespace

CComPtr<ISAValueGrid> MakeGridBlockView(IGridValueModel* model, const GridBlock& block,
                                        KeepCopying keepCopying, SourceRows sourceRows, ReadStored readStored)
{
    CComPtr<ISAValueGrid> view;
    // nothrow new turns running out of memory into a null view instead of an exception;
    // QueryInterface gives the reference that the returned pointer holds.
    auto* made = new (std::nothrow) com::Object<GridBlockView>(model, block, std::move(keepCopying),
                                                               std::move(sourceRows), std::move(readStored));
    if (made)
        made->QueryInterface(ISAValueGrid::iid, view.out());
    return view;
}

} // namespace valuegridcontrol

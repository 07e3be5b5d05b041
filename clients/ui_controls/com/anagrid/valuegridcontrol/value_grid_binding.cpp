#include "value_grid_binding.h"

#include "shown_value.h"

#include "ruzo_zedu/lib/error_layer.h"

#include <algorithm>
#include <cstdint>
#include <new>

namespace valuegridcontrol
{

HRESULT ValueGridBinding::SetSource(ISAValueGrid* source, ISAValueGridListener* listener)
{
    const uilib::CallOut call = callOut();
    if (source_)
        source_->Unadvise(listener);
    source_ = source;
    if (source_)
        source_->Advise(listener);
    return RebuildColumnMap();
}

bool ValueGridBinding::SetVisibleColumns(IQZXFields* columns)
{
    CComPtr<IUnknown> held, given;
    if (visible_)
        visible_->QueryInterface(IUnknown::iid, held.out());
    if (columns)
        columns->QueryInterface(IUnknown::iid, given.out());
    if (held.get() == given.get())
        return false;
    visible_ = columns;
    return true;
}

// At the control's last release: nothing is left to keep alive, and no guard may take it back.
void ValueGridBinding::Clear(ISAValueGridListener* listener)
{
    if (source_)
        source_->Unadvise(listener);
    source_.Release();
    visible_.Release();
    map_.clear();
}

CComPtr<IQZXFields> ValueGridBinding::sourceFields() const
{
    CComPtr<IQZXFields> fields;
    if (!source_)
        return fields;
    const uilib::CallOut call = callOut();
    CComPtr<IQZXRowsetMetaData> meta;
    if (SUCCEEDED(source_->ColumnInfo(&meta)) && meta)
        meta->get_DataFields(&fields);
    return fields;
}

HRESULT ValueGridBinding::RebuildColumnMap()
{
    map_.clear();
    const CComPtr<IQZXFields> fields = sourceFields();
    if (!visible_ || !fields)
        return S_OK;
    SA_GUARD_BEGIN
    LONG count = 0;
    SA_CHECK(visible_->get_Count(&count), IQZXFields::iid, visible_.get());
    std::vector<LONG> map(size_t(std::max<LONG>(count, 0)), -1);
    for (LONG i = 0; i < count; ++i) {
        CComPtr<IQZXField> field;
        SA_CHECK(visible_->get_Item(i, &field), IQZXFields::iid, visible_.get());
        LONG index = -1;
        if (field && SUCCEEDED(fields->FindIndexOf(field, &index)) && index >= 0)
            map[size_t(i)] = index;
    }
    map_ = std::move(map);
    SA_GUARD_END
}

LONG ValueGridBinding::ShownColumnCount() const
{
    LONG count = 0;
    if (visible_) {
        visible_->get_Count(&count);
        return count;
    }
    if (const CComPtr<IQZXFields> fields = sourceFields())
        fields->get_Count(&count);
    return count;
}

CComPtr<IQZXField> ValueGridBinding::FieldOfColumn(LONG col) const
{
    CComPtr<IQZXField> field;
    const CComPtr<IQZXFields> fields = visible_ ? CComPtr<IQZXFields>(visible_) : sourceFields();
    if (fields)
        fields->get_Item(col, &field);
    return field;
}

HRESULT ValueGridBinding::GridValue(LONG row, LONG col, VARIANT* value) const
{
    const HRESULT hr = StoredValue(row, col, value);
    if (FAILED(hr))
        return hr;
    if (const HRESULT shown = MakeShownValue(value); FAILED(shown))
        return shown;
    return hr;
}

HRESULT ValueGridBinding::StoredValue(LONG row, LONG col, VARIANT* value) const
{
    if (!value)
        return E_POINTER;
    if (!source_)
        return S_OK;
    if (row == 0) {
        const CComPtr<IQZXField> field = FieldOfColumn(col);
        BSTR name = nullptr;
        if (field && SUCCEEDED(field->get_DisplayName(displayNameType_, 1024, &name))) {
            VariantClear(value);
            value->vt = VT_BSTR;
            value->bstrVal = name;
        }
        return S_OK;
    }
    LONG column = col;
    if (!map_.empty()) {
        if (col < 0 || size_t(col) >= map_.size())
            return E_INVALIDARG;
        column = map_[size_t(col)];
    }
    const uilib::CallOut call = callOut();
    return source_->value(row - 1, column, value);
}

SourceRows ValueGridBinding::SourceRowsOf(const GridBlock& block) const
{
    SourceRows rows;
    if (!source_ || block.firstCol < 0 || block.cols <= 0)
        return rows;
    CComPtr<ISAValueGridRowCells> lender;
    if (FAILED(source_->QueryInterface(ISAValueGridRowCells::iid, lender.out())) || !lender)
        return rows;
    rows.columns.reserve(size_t(block.cols));
    for (int64_t col = block.firstCol; col < int64_t(block.firstCol) + block.cols; ++col) {
        if (map_.empty())
            rows.columns.push_back(LONG(col));
        else if (size_t(col) < map_.size())
            rows.columns.push_back(map_[size_t(col)]);
        else
            return {};
    }
    // Grid row 0 holds the names: the source's row r is the grid's row r + 1.
    rows.rowOffset = -1;
    rows.source = lender;
    return rows;
}

LONG ValueGridBinding::RowCount() const
{
    LONG rows = 0;
    const uilib::CallOut call = callOut();
    if (source_)
        source_->RowCount(&rows);
    return rows;
}

bool ValueGridBinding::ReadEverything() const
{
    VARIANT_BOOL last = VARIANT_FALSE;
    const uilib::CallOut call = callOut();
    if (source_)
        source_->LastRecordFetched(&last);
    return last != VARIANT_FALSE;
}

void ValueGridBinding::ReadToEnd() const
{
    if (!source_ || ReadEverything())
        return;
    CComVariant ignored;
    const uilib::CallOut call = callOut();
    source_->value(kReadEverything, 0, &ignored);
}

LONG ValueGridBinding::LastRecord(LONG gridRows) const
{
    ReadToEnd();
    if (!ReadEverything())
        return std::max<LONG>(gridRows - 2, 0);
    return RowCount() - 1;
}

// ---- the grid

void ReloadGrid(IQuarzelGridControl* grid, const ValueGridBinding& binding, bool full)
{
    if (!grid)
        return;
    const LONG columns = binding.ShownColumnCount();
    if (!binding.Source() || columns == 0) {
        grid->ResizeGrid(0, 0, 0, 0, VARIANT_FALSE, qgse_SetNone);
        grid->ResizeGrid(1, 0, 1, 0, VARIANT_TRUE, qgse_SetAllDeferred);
        return;
    }
    // One row more than read while the source has more, so that reaching it reads on.
    const LONG count = binding.RowCount() + (binding.ReadEverything() ? 0 : 1);
    LONG rows = 0, cols = 0;
    grid->get_Rows(&rows);
    grid->get_Cols(&cols);
    if (!full && rows == count + 1 && cols == columns)
        return;
    LONG selectedRow = -1;
    grid->get_SelectedRow(&selectedRow);
    if (full)
        grid->ResizeGrid(0, 0, 0, 0, VARIANT_FALSE, qgse_SetNone);
    grid->ResizeGrid(count + 1, columns, 0, 0, VARIANT_FALSE, qgse_SetNone);
    grid->ResizeGrid(-1, -1, 1, 0, VARIANT_TRUE, qgse_SetNone);
    if (full)
        SelectRecords(grid, 0, 0, 1, columns);
    else
        // The row after the last record goes when the source finds its end there: a
        // selection on it moves up to the last record.
        grid->SetSelectedEx(count >= 1 ? std::min(selectedRow, count) : selectedRow, 0, 1, columns);
}

RecordSelection SelectionOf(IQuarzelGridControl* grid)
{
    RecordSelection selection;
    if (!grid) {
        selection.record = 0;
        return selection;
    }
    LONG row = -1;
    grid->get_SelectedRow(&row);
    grid->get_SelectedCol(&selection.col);
    grid->get_NumSelectedRows(&selection.rows);
    grid->get_NumSelectedCols(&selection.cols);
    if (row < 0) {
        // With no row selected the grid still answers the counts of the block it last had;
        // no selection is no block.
        selection.record = -1;
        selection.rows = 0;
        selection.cols = 0;
        return selection;
    }
    selection.record = row - 1;
    return selection;
}

HRESULT SelectRecords(IQuarzelGridControl* grid, LONG record, LONG col, LONG rows, LONG cols)
{
    if (!grid)
        return S_OK;
    const HRESULT hr = grid->SetSelectedEx(record + 1, col, rows, cols);
    if (FAILED(hr))
        return hr;
    grid->EnsureVisibility(record + 1, 0);
    return S_OK;
}

bool CopyCoversEverything(IQuarzelGridControl* grid, const ValueGridBinding& binding)
{
    if (!grid)
        return false;
    const RecordSelection selection = SelectionOf(grid);
    return binding.ReadEverything() && selection.record == 0 && selection.col == 0 &&
           selection.rows >= binding.RowCount() && selection.cols >= binding.ShownColumnCount();
}

GridBlock CopyBlock(IQuarzelGridControl* grid, const ValueGridBinding& binding, bool selectionOnly)
{
    if (!grid)
        return GridBlock{};
    const RecordSelection selection = SelectionOf(grid);
    if (!selectionOnly || CopyCoversEverything(grid, binding)) {
        binding.ReadToEnd();
        LONG rows = 0, cols = 0, fixedRows = 0, fixedCols = 0;
        grid->get_Rows(&rows);
        grid->get_Cols(&cols);
        grid->get_FixedRows(&fixedRows);
        grid->get_FixedCols(&fixedCols);
        return GridBlock{fixedRows, fixedCols, std::max<LONG>(rows - fixedRows, 0),
                         std::max<LONG>(cols - fixedCols, 0)};
    }
    return GridBlock{selection.record + 1, selection.col, std::max<LONG>(selection.rows, 0),
                     std::max<LONG>(selection.cols, 0)};
}

} // namespace valuegridcontrol

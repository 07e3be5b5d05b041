/*
 * Binds the grid to a client's source and visible-column collection and answers the grid's reads
 * from them. Every read opens a BindingCallOut, which records the binding's generation and reading
 * counters and holds the source and columns alive for its life. After each call out to the client,
 * the code asks Current() and gives up with S_FALSE, zero or an empty value if the client changed
 * the binding or ended the window meanwhile. SetSource, SetVisibleColumns and Clear bump the
 * generation, and RebuildColumnMap turns the visible columns into indices of the source's fields,
 * which StoredValue and SourceRowsOf apply below grid row 0, the names row. The free functions
 * drive an IQuarzelGridControl from the binding: sizing it, turning its selection into records and
 * choosing the block a copy covers.
 */
#include "value_grid_binding.h"

#include "shown_value.h"

#include "ruzo_zedu/lib/error_layer.h"

#include "com/client_query.h"

#include <algorithm>
#include <cstdint>
#include <new>

namespace valuegridcontrol
{

// Records the counters' values at opening; Current and SameReading later compare them with the
// binding's live ones, so any increment since then makes the guard stale.
BindingCallOut::BindingCallOut(const ValueGridBinding& binding)
    : call_(binding.callOut()), binding_(binding), source_(binding.source_), visible_(binding.visible_),
      generation_(binding.generation_), reading_(binding.readings_)
{
}

bool BindingCallOut::Current() const
{
    // Stale once SetSource, SetVisibleColumns or Clear incremented generation_ after the guard
    // opened, or once the control's window ended.
    return binding_.generation_ == generation_ && !call_.WindowEnded();
}

bool BindingCallOut::SameReading() const
{
    return binding_.readings_ == reading_;
}

HRESULT ValueGridBinding::SetSource(ISAValueGrid* source, ISAValueGridListener* listener)
{
    // Held before any call out, so the given source stays alive even if the caller's own reference
    // goes during Unadvise or Advise.
    const CComPtr<ISAValueGrid> given(source);
    {
        // This guard covers the old source: an Unadvise that sets another source bumps the
        // generation and makes this guard stale.
        const BindingCallOut call(*this);
        if (call.Source())
            call.Source()->Unadvise(listener);
        // A source the client set meanwhile stands, advised by its own change.
        if (!call.Current())
            return S_FALSE;
        source_ = given;
        // The increment makes every guard opened under the old source stale, including guards
        // further up the stack.
        ++generation_;
    }
    {
        // A fresh guard opened after the increment, so only a change made inside Advise stops the
        // rebuild.
        const BindingCallOut call(*this);
        if (call.Source())
            call.Source()->Advise(listener);
        if (!call.Current())
            return S_FALSE;
    }
    return RebuildColumnMap();
}

bool ValueGridBinding::SetVisibleColumns(const uilib::CallOut&, IQZXFields* columns)
{
    // A second reference keeps the held collection alive while SameObject calls into the client's
    // objects.
    const CComPtr<IQZXFields> held = visible_;
    // Equal identities, including null against null, leave the binding and its generation
    // untouched, so no guard goes stale.
    if (com::SameObject(held.get(), columns))
        return false;
    visible_ = columns;
    ++generation_;
    return true;
}

// At the control's last release: nothing is left to keep alive, and no guard may take it back.
void ValueGridBinding::Clear(ISAValueGridListener* listener)
{
    // Incremented before the source is unadvised and released, so every guard still open sees the
    // binding as changed.
    ++generation_;
    if (source_)
        source_->Unadvise(listener);
    source_.Release();
    visible_.Release();
    map_.clear();
}

CComPtr<IQZXFields> ValueGridBinding::sourceFields(const BindingCallOut& call) const
{
    CComPtr<IQZXFields> fields;
    // Each of the calls out below is followed by a Current check: a stale guard yields null even
    // when the calls succeeded.
    if (!call.Source() || !call.Current())
        return fields;
    CComPtr<IQZXRowsetMetaData> meta;
    if (FAILED(call.Source()->ColumnInfo(&meta)) || !meta || !call.Current())
        return fields;
    if (FAILED(meta->get_DataFields(&fields)) || !call.Current())
        fields.Release();
    return fields;
}

HRESULT ValueGridBinding::RebuildColumnMap()
{
    // Cleared before any call out. On a stale return, the code below leaves map_ alone, so
    // whatever a change made during the calls stands.
    map_.clear();
    const BindingCallOut call(*this);
    const CComPtr<IQZXFields> fields = sourceFields(call);
    if (!call.Current())
        return S_FALSE;
    IQZXFields* const visible = call.VisibleColumns();
    // Without either collection, the map stays empty and columns pass through unchanged, which is
    // still success.
    if (!visible || !fields)
        return S_OK;
    SA_GUARD_BEGIN
    LONG count = 0;
    SA_CHECK(visible->get_Count(&count), IQZXFields::iid, visible);
    if (!call.Current())
        return S_FALSE;
    // A negative count is taken as zero, and every entry starts at -1. Example: visible fields B,
    // A over source fields A, B, C give the map {1, 0}.
    std::vector<LONG> map(size_t(std::max<LONG>(count, 0)), -1);
    for (LONG i = 0; i < count; ++i) {
        CComPtr<IQZXField> field;
        SA_CHECK(visible->get_Item(i, &field), IQZXFields::iid, visible);
        if (!call.Current())
            return S_FALSE;
        LONG index = -1;
        // Only a successful lookup with a non-negative index fills the entry; a null field or a
        // failed FindIndexOf keeps -1.
        if (field && SUCCEEDED(fields->FindIndexOf(field, &index)) && index >= 0)
            map[size_t(i)] = index;
        if (!call.Current())
            return S_FALSE;
    }
    // Assigned only after the whole loop, so a stale return midway never leaves a partial map.
    map_ = std::move(map);
    SA_GUARD_END
}

LONG ValueGridBinding::ShownColumnCount(const BindingCallOut& call) const
{
    LONG count = 0;
    if (!call.Current())
        return 0;
    // Visible columns take precedence even when empty; the source's own fields count only when no
    // visible columns are set.
    if (IQZXFields* visible = call.VisibleColumns())
        visible->get_Count(&count);
    else if (const CComPtr<IQZXFields> fields = sourceFields(call))
        fields->get_Count(&count);
    // A stale guard gives 0, and a negative count from the client is clamped to 0.
    return call.Current() ? std::max<LONG>(count, 0) : 0;
}

LONG ValueGridBinding::ShownColumnCount() const
{
    return ShownColumnCount(BindingCallOut(*this));
}

CComPtr<IQZXField> ValueGridBinding::FieldOfColumn(const BindingCallOut& call, LONG col) const
{
    CComPtr<IQZXField> field;
    if (!call.Current())
        return field;
    // Same choice as ShownColumnCount, so a column index names the same field in both.
    const CComPtr<IQZXFields> fields =
        call.VisibleColumns() ? CComPtr<IQZXFields>(call.VisibleColumns()) : sourceFields(call);
    if (fields)
        fields->get_Item(col, &field);
    if (!call.Current())
        field.Release();
    return field;
}

CComBSTR ValueGridBinding::FieldName(const BindingCallOut& call, IQZXField* field) const
{
    CComBSTR name;
    // Any failure or staleness gives a null BSTR, which StoredValue treats as no header text.
    if (!field || !call.Current() || FAILED(field->get_DisplayName(displayNameType_, 1024, &name)) ||
        !call.Current())
        return CComBSTR();
    return name;
}

HRESULT ValueGridBinding::GridValue(LONG row, LONG col, VARIANT* value) const
{
    // MakeShownValue converts the stored value in place. Its failure wins; otherwise the stored
    // result is returned, which may be S_OK with VT_EMPTY.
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
    return StoredValue(BindingCallOut(*this), row, col, value);
}

HRESULT ValueGridBinding::StoredValue(const BindingCallOut& call, LONG row, LONG col, VARIANT* value) const
{
    if (!value)
        return E_POINTER;
    // With no source or a stale guard, the call succeeds and leaves the value as the caller passed
    // it.
    if (!call.Source() || !call.Current())
        return S_OK;
    // Row 0 is the header and bypasses the column map, since FieldOfColumn indexes the visible
    // columns or the source's fields directly.
    if (row == 0) {
        CComBSTR name = FieldName(call, FieldOfColumn(call, col));
        if (name) {
            // Frees what the caller's VARIANT held before Detach moves the name's ownership into
            // it.
            VariantClear(value);
            value->vt = VT_BSTR;
            value->bstrVal = name.Detach();
        }
        return S_OK;
    }
    LONG column = col;
    // With a map, col must lie in [0, size). Example: grid row 3, column 1 with map {2, 0} reads
    // source row 2, column 0.
    if (!map_.empty()) {
        if (col < 0 || size_t(col) >= map_.size())
            return E_INVALIDARG;
        column = map_[size_t(col)];
    }
    const HRESULT hr = call.Source()->value(row - 1, column, value);
    // A value of a source the client replaced meanwhile is not the grid's any more.
    if (!call.Current()) {
        VariantClear(value);
        return S_OK;
    }
    return hr;
}

SourceRows ValueGridBinding::SourceRowsOf(const uilib::CallOut&, const GridBlock& block) const
{
    SourceRows rows;
    // A local reference keeps the source alive across QueryClient; comparing it with source_
    // afterwards detects a replacement made inside that call.
    const CComPtr<ISAValueGrid> source = source_;
    if (!source || block.firstCol < 0 || block.cols <= 0)
        return rows;
    CComPtr<ISAValueGridRowCells> lender;
    // A source replaced while it answered lends nothing: the copy reads the one there now.
    if (FAILED(com::QueryClient(source.get(), lender)) || source_.get() != source.get())
        return rows;
    rows.columns.reserve(size_t(block.cols));
    // The bound is computed in int64_t, so firstCol + cols cannot overflow LONG. Example: firstCol
    // 1, cols 2 with map {4, 7, 5} give columns {7, 5}; a column past the map's end gives empty
    // SourceRows.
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
    // Set only after every column is mapped, so each early return leaves rows with no source.
    rows.source = lender;
    return rows;
}

LONG ValueGridBinding::RowCount(const BindingCallOut& call) const
{
    LONG rows = 0;
    if (call.Source() && call.Current())
        call.Source()->RowCount(&rows);
    // A stale guard gives 0 even if the source answered.
    return call.Current() ? rows : 0;
}

LONG ValueGridBinding::RowCount() const
{
    return RowCount(BindingCallOut(*this));
}

bool ValueGridBinding::ReadEverything(const BindingCallOut& call) const
{
    VARIANT_BOOL last = VARIANT_FALSE;
    if (call.Source() && call.Current())
        call.Source()->LastRecordFetched(&last);
    // The source counts as fully read only when the guard is still current and the answer is true.
    return call.Current() && last != VARIANT_FALSE;
}

bool ValueGridBinding::ReadEverything() const
{
    return ReadEverything(BindingCallOut(*this));
}

void ValueGridBinding::ReadToEnd(const BindingCallOut& call) const
{
    if (!call.Source() || ReadEverything(call) || !call.Current())
        return;
    CComVariant ignored;
    // Asking for row kReadEverything makes a lazy source fetch to its end; the cell itself is
    // discarded.
    call.Source()->value(kReadEverything, 0, &ignored);
}

LONG ValueGridBinding::LastRecord(const BindingCallOut& call, LONG gridRows) const
{
    ReadToEnd(call);
    // While the source still cannot say it is done, the answer is the record of the grid's last
    // row, the extra row ReloadGrid keeps. Example: 12 grid rows (header plus 11) give record 10,
    // one past the 10 records read.
    if (!ReadEverything(call))
        return std::max<LONG>(gridRows - 2, 0);
    // Once everything is read, the last record is RowCount - 1, which is -1 for an empty source.
    return RowCount(call) - 1;
}

LONG ValueGridBinding::LastRecord(LONG gridRows) const
{
    return LastRecord(BindingCallOut(*this), gridRows);
}

// ---- the grid

void ReloadGrid(IQuarzelGridControl* grid, const ValueGridBinding& binding, bool full)
{
    if (!grid)
        return;
    // The client's change inside one of these reads has reloaded the grid over what it left.
    const BindingCallOut call(binding);
    const LONG columns = binding.ShownColumnCount(call);
    if (!call.Current())
        return;
    // With no source or no columns, the grid is emptied and then set to a single header row with
    // no columns, the shape OnWindowCreated gives a new grid.
    if (!call.Source() || columns == 0) {
        grid->ResizeGrid(0, 0, 0, 0, VARIANT_FALSE, qgse_SetNone);
        grid->ResizeGrid(1, 0, 1, 0, VARIANT_TRUE, qgse_SetAllDeferred);
        return;
    }
    // One row more than read while the source has more, so that reaching it reads on.
    const LONG count = binding.RowCount(call) + (binding.ReadEverything(call) ? 0 : 1);
    if (!call.Current())
        return;
    LONG rows = 0, cols = 0;
    grid->get_Rows(&rows);
    grid->get_Cols(&cols);
    // A partial reload whose shape already matches does nothing, so the selection and scrolling
    // are kept.
    if (!full && rows == count + 1 && cols == columns)
        return;
    LONG selectedRow = -1;
    // Read before the resizes so that a partial reload can restore it afterwards.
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
    // Without a grid, the answer is record 0 with all counts 0.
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
    // Grid row 1 is record 0, since row 0 holds the header.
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
    // Scrolls only after a successful selection; the result of EnsureVisibility is ignored.
    grid->EnsureVisibility(record + 1, 0);
    return S_OK;
}

bool CopyCoversEverything(IQuarzelGridControl* grid, const ValueGridBinding& binding)
{
    if (!grid)
        return false;
    const BindingCallOut call(binding);
    const RecordSelection selection = SelectionOf(grid);
    // True only when the source is fully read, the selection starts at record 0 and column 0, it
    // spans at least RowCount rows and ShownColumnCount columns, and the guard is still current
    // after those calls.
    return binding.ReadEverything(call) && selection.record == 0 && selection.col == 0 &&
           selection.rows >= binding.RowCount(call) && selection.cols >= binding.ShownColumnCount(call) &&
           call.Current();
}

GridBlock CopyBlock(IQuarzelGridControl* grid, const ValueGridBinding& binding, bool selectionOnly)
{
    if (!grid)
        return GridBlock{};
    const RecordSelection selection = SelectionOf(grid);
    if (!selectionOnly || CopyCoversEverything(grid, binding)) {
        binding.ReadToEnd(BindingCallOut(binding));
        LONG rows = 0, cols = 0, fixedRows = 0, fixedCols = 0;
        grid->get_Rows(&rows);
        grid->get_Cols(&cols);
        grid->get_FixedRows(&fixedRows);
        grid->get_FixedCols(&fixedCols);
        // The whole non-fixed area, clamped at zero. Example: 12 rows with 1 fixed give the block
        // from row 1 spanning 11 rows.
        return GridBlock{fixedRows, fixedCols, std::max<LONG>(rows - fixedRows, 0),
                         std::max<LONG>(cols - fixedCols, 0)};
    }
    // Record + 1 turns the record back into a grid row. With no selection (record -1), this is row
    // 0 with zero counts.
    return GridBlock{selection.record + 1, selection.col, std::max<LONG>(selection.rows, 0),
                     std::max<LONG>(selection.cols, 0)};
}

} // namespace valuegridcontrol

// Stand-ins for the value-grid control's neighbours: fields made in memory, a lazy source
// that reads in batches and tells its listeners around each read, and a grid control that
// keeps its counts and selection and records the calls that change them.
#pragma once

#include "gridcontrol/grid_control_interfaces.h"

#include "datadef/qzx_interfaces.h"
#include "datadef/simple_model.h"
#include "uilib/sa_value_grid.h"
#include "uilib/value_grid_row_cells.h"

#include "com/ptr.h"
#include "com/tests/counted_client.h"
#include "com/utf.h"

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace valuegridtest
{

// A field to make in memory: its name and the type code handed unchanged to put_type.
struct FieldColumn {
    const char16_t* name;
    LONG type;
};

// Creates a simple field through datadef as an IDispatch, queries it for IQZXField, then sets its
// name and type.
inline CComPtr<IQZXField> MakeField(const FieldColumn& column)
{
    CComPtr<IDispatch> made;
    datadef::CreateSimpleField(&made);
    CComPtr<IQZXField> field;
    made.QueryInterface(field);
    field->put_Name(CComBSTR(column.name));
    field->put_type(column.type);
    return field;
}

// Creates an empty simple field collection and adds each field through Add, in the order given.
inline CComPtr<IQZXFields> MakeFields(const std::vector<CComPtr<IQZXField>>& items)
{
    CComPtr<IDispatch> made;
    datadef::CreateSimpleFields(&made);
    CComPtr<IQZXFields> fields;
    made.QueryInterface(fields);
    for (const auto& item : items)
        fields->Add(item);
    return fields;
}

// Answers DataFields with the fields it is given; nothing else is asked of it.
class FieldsMetaData final : public comtest::FreeingClient<IQZXRowsetMetaData>
{
  public:
    // Keeps its own reference to the collection it will answer with.
    explicit FieldsMetaData(IQZXFields* fields) : FreeingClient(0), fields_(fields) {}
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }
    HRESULT Clone(VARIANT_BOOL, IDispatch**) override { return E_NOTIMPL; }
    HRESULT CopyTo(IDispatch*, VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT Equals(IDispatch*, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT get_ClassName(BSTR*) override { return E_NOTIMPL; }
    // Hands out the collection with an added reference for the caller to release; a null
    // collection is answered as null with S_OK.
    HRESULT get_DataFields(IQZXFields** fields) override
    {
        *fields = fields_.get();
        if (*fields)
            (*fields)->AddRef();
        return S_OK;
    }
    HRESULT put_DataFields(IQZXFields*) override { return E_NOTIMPL; }

  private:
    CComPtr<IQZXFields> fields_;
};

// Another collection of fields, passed through, as a client's own: `onCall` runs first in
// get_Count, get_Item and FindIndexOf with the member's name (the client's code there).
class HookedFields final : public comtest::FreeingClient<IQZXFields>
{
  public:
    // Keeps a reference to the collection it forwards every call to.
    explicit HookedFields(IQZXFields* inner) : FreeingClient(0), inner_(inner) {}
    // May stay empty, and then hook does nothing.
    std::function<void(std::string_view member)> onCall;

    HRESULT GetTypeInfoCount(UINT* n) override { return inner_->GetTypeInfoCount(n); }
    HRESULT GetTypeInfo(UINT i, LCID l, ITypeInfo** t) override { return inner_->GetTypeInfo(i, l, t); }
    HRESULT GetIDsOfNames(REFIID r, LPOLESTR* n, UINT c, LCID l, DISPID* d) override
    {
        return inner_->GetIDsOfNames(r, n, c, l, d);
    }
    HRESULT Invoke(DISPID d, REFIID r, LCID l, WORD f, DISPPARAMS* p, VARIANT* v, EXCEPINFO* e,
                   UINT* a) override
    {
        return inner_->Invoke(d, r, l, f, p, v, e, a);
    }
    HRESULT Clone(VARIANT_BOOL deep, IDispatch** copy) override { return inner_->Clone(deep, copy); }
    HRESULT CopyTo(IDispatch* other, VARIANT_BOOL deep) override { return inner_->CopyTo(other, deep); }
    HRESULT Equals(IDispatch* other, VARIANT_BOOL* equal) override { return inner_->Equals(other, equal); }
    HRESULT get_ClassName(BSTR* name) override { return inner_->get_ClassName(name); }
    HRESULT get__NewEnum(IUnknown** e) override { return inner_->get__NewEnum(e); }
    // The hook runs before the inner collection answers, so anything it changes is already seen by
    // this same call.
    HRESULT get_Item(LONG index, IQZXField** item) override
    {
        hook("get_Item");
        return inner_->get_Item(index, item);
    }
    HRESULT put_Item(LONG index, IDispatch* item) override { return inner_->put_Item(index, item); }
    // Same order as in get_Item: hook first, then the inner count.
    HRESULT get_Count(LONG* count) override
    {
        hook("get_Count");
        return inner_->get_Count(count);
    }
    HRESULT Add(IDispatch* item) override { return inner_->Add(item); }
    HRESULT Remove(LONG index) override { return inner_->Remove(index); }
    HRESULT Insert(LONG index, IDispatch* item) override { return inner_->Insert(index, item); }
    HRESULT RemoveAll() override { return inner_->RemoveAll(); }
    HRESULT EnsureCapacity(LONG count) override { return inner_->EnsureCapacity(count); }
    // Hooked like get_Item and get_Count; Find and FindField below are not hooked.
    HRESULT FindIndexOf(IDispatch* item, LONG* index) override
    {
        hook("FindIndexOf");
        return inner_->FindIndexOf(item, index);
    }
    HRESULT Find(BSTR name, LONG type, LONG locale, LONG* index) override
    {
        return inner_->Find(name, type, locale, index);
    }
    HRESULT FindField(BSTR name, LONG type, LONG locale, IQZXField** field) override
    {
        return inner_->FindField(name, type, locale, field);
    }

  private:
    // Lists the interfaces this object answers for: IQZXFields itself, with IDispatch and
    // IQZXObject both reached through IQZXFields.
    void* Find(REFIID iid) override
    {
        return com::FindIn<HookedFields, IQZXFields, com::Via<IDispatch, IQZXFields>,
                           com::Via<IQZXObject, IQZXFields>>(this, iid);
    }
    void hook(std::string_view member)
    {
        if (onCall)
            onCall(member);
    }

    CComPtr<IQZXFields> inner_;
};

// A source of `total` rows read `batch` at a time; cells come from `cell`. Each batch read
// is bracketed by OnValueReading and OnValueRead on every listener, and `duringRead` runs
// in between (a caller may call back there).
class LazySource final : public ISAValueGrid
{
  public:
    // The first batch counts as read from the start: total 5 with batch 2 starts at 2 read rows,
    // and total 0 starts at 0.
    LazySource(std::vector<FieldColumn> columns, LONG total, LONG batch) : total_(total), batch_(batch)
    {
        std::vector<CComPtr<IQZXField>> items;
        for (const FieldColumn& column : columns)
            items.push_back(MakeField(column));
        fields = MakeFields(items);
        read_ = std::min(batch_, total_);
    }
    // By default a cell's value names its cell: row 3, column 2 gives 302.
    std::function<CComVariant(LONG row, LONG column)> cell = [](LONG row, LONG column) {
        return CComVariant(LONG(row * 100 + column));
    };
    // Runs between OnValueReading and OnValueRead in readBatch, and in Refresh between
    // OnValueRefreshing and the reset of the read count.
    std::function<void()> duringRead;
    // Run inside Advise once the listener is added, and inside Unadvise before it goes.
    std::function<void()> duringAdvise, duringUnadvise;
    // Public so a test can swap in another collection, such as a HookedFields; the column count
    // and headers follow it.
    CComPtr<IQZXFields> fields;
    // Raw pointers, each holding the one reference Advise took; a listener advised twice appears
    // twice.
    std::vector<ISAValueGridListener*> listeners;
    // Counts every Refresh call, failing ones included.
    int refreshes = 0;
    HRESULT refreshResult = S_OK; // a failure makes Refresh fail at once

    // Rows read so far; Reset changes the count without telling any listener.
    LONG Read() const { return read_; }
    void Reset(LONG read) { read_ = read; }

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (iid == IUnknown::iid || iid == ISAValueGrid::iid) {
            *object = static_cast<ISAValueGrid*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // Owned by the test.
    ULONG AddRef() override { return ++refs; }
    // Never deletes: the test owns the object, and refs only lets it check that references
    // balance.
    ULONG Release() override { return --refs; }
    ULONG refs = 0;

    // Only the rows read so far, so the count grows as value reads further.
    HRESULT RowCount(LONG* rows) override { return *rows = read_, S_OK; }
    HRESULT ColumnCount(LONG* columns) override { return fields->get_Count(columns); }
    // An index get_Item fails on gives E_INVALIDARG; otherwise the header is set to the field's
    // name as a BSTR.
    HRESULT Header(LONG column, VARIANT* header) override
    {
        CComPtr<IQZXField> field;
        if (FAILED(fields->get_Item(column, &field)))
            return E_INVALIDARG;
        header->vt = VT_BSTR;
        return field->get_Name(&header->bstrVal);
    }
    // The column is checked before any read, so a bad column never triggers a batch.
    HRESULT value(LONG row, LONG column, VARIANT* out) override
    {
        LONG columns = 0;
        fields->get_Count(&columns);
        if (column < 0 || column >= columns)
            return E_INVALIDARG;
        // Reads batches until the row is covered or all rows are read: with total 5, batch 2 and 2
        // rows read, row 4 reads two batches (to 4, then 5), each one bracketed for the listeners.
        while (row >= read_ && read_ < total_)
            readBatch();
        // A row past the total gives S_FALSE and leaves out untouched.
        if (row >= read_)
            return S_FALSE;
        const CComVariant value = cell(row, column);
        return VariantCopy(out, &value);
    }
    HRESULT LastRecordFetched(VARIANT_BOOL* last) override
    {
        *last = read_ >= total_ ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    // A fresh metadata object over the current fields on every call.
    HRESULT ColumnInfo(IQZXRowsetMetaData** metaData) override
    {
        *metaData = new FieldsMetaData(fields);
        (*metaData)->AddRef();
        return S_OK;
    }
    // The listeners hear OnValueRefreshing, then duringRead runs, the read count goes back to the
    // first batch, and they hear OnValueRefreshed and then OnValueRead.
    HRESULT Refresh() override
    {
        ++refreshes;
        // A failing refreshResult returns after the counter is raised but before any listener is
        // told.
        if (FAILED(refreshResult))
            return refreshResult;
        // Iterates over a copy, so a listener that advises or unadvises inside its callback does
        // not invalidate the loop.
        for (auto* listener : std::vector(listeners))
            listener->OnValueRefreshing();
        if (duringRead)
            duringRead();
        read_ = std::min(batch_, total_);
        for (auto* listener : std::vector(listeners))
            listener->OnValueRefreshed();
        for (auto* listener : std::vector(listeners))
            listener->OnValueRead();
        return S_OK;
    }
    HRESULT Advise(ISAValueGridListener* listener) override
    {
        // Duplicates are not checked; each Advise adds the listener once more and takes one more
        // reference.
        listeners.push_back(listener);
        listener->AddRef();
        if (duringAdvise)
            duringAdvise();
        return S_OK;
    }
    HRESULT Unadvise(ISAValueGridListener* listener) override
    {
        // Runs even when the listener is unknown, before the search.
        if (duringUnadvise)
            duringUnadvise();
        const auto found = std::find(listeners.begin(), listeners.end(), listener);
        // An unknown listener gives S_FALSE and keeps its references.
        if (found == listeners.end())
            return S_FALSE;
        // Only the first match is removed, taking back one of the references Advise took.
        listeners.erase(found);
        listener->Release();
        return S_OK;
    }

  private:
    void readBatch()
    {
        for (auto* listener : std::vector(listeners))
            listener->OnValueReading();
        if (duringRead)
            duringRead();
        // Clamped to the total: 4 read, batch 2, total 5 gives 5.
        read_ = std::min(read_ + batch_, total_);
        for (auto* listener : std::vector(listeners))
            listener->OnValueRead();
    }

    LONG total_;
    LONG batch_;
    // Grows in readBatch and goes back to the first batch in Refresh; it never exceeds total_.
    LONG read_;
};

// A source that holds its rows and lends them whole (as a rowset's value grid does); every
// other call goes to the lazy source inside. `duringLend` runs before each row is lent.
class RowLendingSource final : public ISAValueGrid, public ISAValueGridRowCells
{
  public:
    // Holds only a reference, so the lazy source must outlive this object; listeners advised here
    // are the inner source's and hear its reads.
    explicit RowLendingSource(LazySource& inner) : inner_(inner) {}
    std::function<void(LONG row)> duringLend;

    // Both interfaces are this one object and share one count, which, like the lazy source's,
    // never deletes.
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (iid == IUnknown::iid || iid == ISAValueGrid::iid)
            *object = static_cast<ISAValueGrid*>(this);
        else if (iid == ISAValueGridRowCells::iid)
            *object = static_cast<ISAValueGridRowCells*>(this);
        else
            return *object = nullptr, E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    ULONG refs = 0;

    HRESULT RowCount(LONG* rows) override { return inner_.RowCount(rows); }
    HRESULT ColumnCount(LONG* columns) override { return inner_.ColumnCount(columns); }
    HRESULT Header(LONG column, VARIANT* header) override { return inner_.Header(column, header); }
    HRESULT value(LONG row, LONG column, VARIANT* out) override { return inner_.value(row, column, out); }
    HRESULT LastRecordFetched(VARIANT_BOOL* last) override { return inner_.LastRecordFetched(last); }
    HRESULT ColumnInfo(IQZXRowsetMetaData** metaData) override { return inner_.ColumnInfo(metaData); }
    HRESULT Refresh() override { return inner_.Refresh(); }
    HRESULT Advise(ISAValueGridListener* listener) override { return inner_.Advise(listener); }
    HRESULT Unadvise(ISAValueGridListener* listener) override { return inner_.Unadvise(listener); }
    // duringLend runs before the range check, so a callback that changes the read count decides
    // the answer.
    HRESULT LendRowCells(LONG row, LONG count, const LONG* columns, VARIANT* cells) override
    {
        if (duringLend)
            duringLend(row);
        // Unlike value, lending never reads a batch: rows not yet read, or negative rows, give
        // S_FALSE and leave cells untouched.
        if (row < 0 || row >= inner_.Read())
            return S_FALSE;
        // Clears the previous lending, so values kept from an earlier call are replaced by this
        // one's.
        lent_.assign(size_t(count), CComVariant());
        for (LONG i = 0; i < count; ++i) {
            // Each column index is passed to cell as given, without a range check.
            lent_[size_t(i)] = inner_.cell(row, columns[i]);
            cells[i] = lent_[size_t(i)];
        }
        return S_OK;
    }

  private:
    LazySource& inner_;
    // Keeps this object's copies of the values last lent, until the next LendRowCells replaces
    // them.
    std::vector<CComVariant> lent_;
};

// A grid control that keeps what the value-grid control sets and records the calls that
// change its shape or selection, one text each.
class GridDouble final : public IQuarzelGridControl
{
  public:
    // Counts set through the put_ properties or ResizeGrid, read back by the get_ properties.
    LONG rows = 0, cols = 0, fixedRows = 0, fixedCols = 0;
    // selRow -1 with zero counts means nothing is selected.
    LONG selRow = -1, selCol = -1, selRows = 0, selCols = 0;
    LONG eventMask = 0, options = 0, windowFlags = 0;
    QGSelectMode selectMode = qgsm_None;
    QGFocusMode focusMode = qgfm_None;
    VARIANT_BOOL cellNotify = VARIANT_FALSE;
    CComPtr<IGridValueModel> model;
    // Returned for any y, so a test decides which row a mouse position hits.
    LONG rowAtY = -1; // FindRow's answer
    // One text per call to ResizeGrid, InvalidateBlock, SetSelectedEx (SetSelected included) and
    // EnsureVisibility, in call order.
    std::vector<std::string> calls;

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (iid == IUnknown::iid || iid == IDispatch::iid || iid == IQuarzelGridControl::iid) {
            *object = static_cast<IQuarzelGridControl*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    ULONG refs = 0;
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }

    // The value the grid would pull for a cell.
    CComVariant Pull(LONG row, LONG col)
    {
        // Stays empty when no model has been set.
        CComVariant value;
        if (model)
            model->GetGridValue(row, col, &value);
        return value;
    }

    HRESULT put_Options(LONG v) override { return options = v, S_OK; }
    HRESULT get_GridWindowFlags(LONG* v) override { return *v = windowFlags, S_OK; }
    HRESULT put_GridWindowFlags(LONG v) override { return windowFlags = v, S_OK; }
    HRESULT get_WindowsEventMask(LONG* v) override { return *v = eventMask, S_OK; }
    HRESULT put_WindowsEventMask(LONG v) override { return eventMask = v, S_OK; }
    HRESULT get_Rows(LONG* v) override { return *v = rows, S_OK; }
    HRESULT put_Rows(LONG v) override { return rows = v, S_OK; }
    HRESULT get_Cols(LONG* v) override { return *v = cols, S_OK; }
    HRESULT put_Cols(LONG v) override { return cols = v, S_OK; }
    HRESULT get_FixedRows(LONG* v) override { return *v = fixedRows, S_OK; }
    HRESULT put_FixedRows(LONG v) override { return fixedRows = v, S_OK; }
    HRESULT get_FixedCols(LONG* v) override { return *v = fixedCols, S_OK; }
    HRESULT put_FixedCols(LONG v) override { return fixedCols = v, S_OK; }
    HRESULT get_SelectMode(QGSelectMode* v) override { return *v = selectMode, S_OK; }
    HRESULT put_SelectMode(QGSelectMode v) override { return selectMode = v, S_OK; }
    HRESULT get_FocusMode(QGFocusMode* v) override { return *v = focusMode, S_OK; }
    HRESULT put_FocusMode(QGFocusMode v) override { return focusMode = v, S_OK; }
    HRESULT get_SelectedRow(LONG* v) override { return *v = selRow, S_OK; }
    HRESULT get_SelectedCol(LONG* v) override { return *v = selCol, S_OK; }
    HRESULT get_NumSelectedRows(LONG* v) override { return *v = selRows, S_OK; }
    HRESULT get_NumSelectedCols(LONG* v) override { return *v = selCols, S_OK; }
    HRESULT get_CustomDrawEnable(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT put_CustomDrawEnable(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT get_CellNotifyEnable(VARIANT_BOOL* v) override { return *v = cellNotify, S_OK; }
    HRESULT put_CellNotifyEnable(VARIANT_BOOL v) override { return cellNotify = v, S_OK; }
    // Records e.g. "ResizeGrid 10 3 1 0 face 2", with the side effect as a number.
    HRESULT ResizeGrid(LONG nRows, LONG nCols, LONG nFixedRows, LONG nFixedCols, VARIANT_BOOL face,
                       QGResizeSideEffect effect) override
    {
        calls.push_back("ResizeGrid " + std::to_string(nRows) + " " + std::to_string(nCols) + " " +
                        std::to_string(nFixedRows) + " " + std::to_string(nFixedCols) + " " +
                        (face ? "face " : "plain ") + std::to_string(effect));
        // A negative count leaves that count as it was.
        if (nRows >= 0)
            rows = nRows;
        if (nCols >= 0)
            cols = nCols;
        if (nFixedRows >= 0)
            fixedRows = nFixedRows;
        if (nFixedCols >= 0)
            fixedCols = nFixedCols;
        // A selection whose row falls outside the new row count is cleared: rows 10 with row 7
        // selected, then ResizeGrid(5, -1, -1, -1, ...), leaves 5 rows, the old column counts and
        // no selection.
        if (selRow >= rows) {
            selRow = selCol = -1;
            selRows = selCols = 0;
        }
        return S_OK;
    }
    HRESULT InsertRows(LONG, LONG, VARIANT) override { return E_NOTIMPL; }
    HRESULT InsertCols(LONG, LONG, VARIANT) override { return E_NOTIMPL; }
    HRESULT DeleteRows(LONG, LONG) override { return E_NOTIMPL; }
    HRESULT DeleteCols(LONG, LONG) override { return E_NOTIMPL; }
    HRESULT SetCellValue(LONG, LONG, VARIANT) override { return E_NOTIMPL; }
    // Answers from the value model, as Pull does, and copies the value out.
    HRESULT GetCellValue(LONG row, LONG col, VARIANT* value) override
    {
        CComVariant pulled = Pull(row, col);
        return VariantCopy(value, &pulled);
    }
    HRESULT SetCellPicture(LONG, LONG, BSTR, VARIANT) override { return E_NOTIMPL; }
    HRESULT SetCellButton(LONG, LONG, BSTR, BSTR, VARIANT) override { return E_NOTIMPL; }
    HRESULT RecalcHeights(LONG, LONG, VARIANT) override { return E_NOTIMPL; }
    HRESULT RecalcWidths(LONG, LONG, VARIANT, VARIANT) override { return E_NOTIMPL; }
    // Whole-grid invalidation succeeds without being recorded; only InvalidateBlock leaves a text.
    HRESULT Invalidate(QGInvalidateAction) override { return S_OK; }
    HRESULT InvalidateBlock(LONG row, LONG col, LONG nRows, LONG nCols, QGInvalidateAction action) override
    {
        calls.push_back("InvalidateBlock " + std::to_string(row) + " " + std::to_string(col) + " " +
                        std::to_string(nRows) + " " + std::to_string(nCols) + " " + std::to_string(action));
        return S_OK;
    }
    // Recorded as a one-cell SetSelectedEx, so tests see a single form of selection text.
    HRESULT SetSelected(LONG row, LONG col) override { return SetSelectedEx(row, col, 1, 1); }
    HRESULT SetSelectedEx(LONG row, LONG col, LONG nRows, LONG nCols) override
    {
        calls.push_back("SetSelectedEx " + std::to_string(row) + " " + std::to_string(col) + " " +
                        std::to_string(nRows) + " " + std::to_string(nCols));
        selRow = row, selCol = col, selRows = nRows, selCols = nCols;
        return S_OK;
    }
    HRESULT GetFocusedCell(LONG*, LONG*) override { return E_NOTIMPL; }
    HRESULT SetFocusedCell(LONG, LONG) override { return E_NOTIMPL; }
    HRESULT EnsureVisibility(LONG row, LONG col) override
    {
        calls.push_back("EnsureVisibility " + std::to_string(row) + " " + std::to_string(col));
        return S_OK;
    }
    HRESULT SetScrolledRows(LONG) override { return E_NOTIMPL; }
    HRESULT SetScrolledCols(LONG) override { return E_NOTIMPL; }
    HRESULT FindRow(LONG, LONG* row) override { return *row = rowAtY, S_OK; }
    // No column is ever hit.
    HRESULT FindCol(LONG, LONG* col) override { return *col = -1, S_OK; }
    HRESULT GetCellFormat(LONG, LONG, VARIANT, IFormatDesc**) override { return E_NOTIMPL; }
    HRESULT SetCellBlockFormat(LONG, LONG, LONG, LONG, IFormatDesc*) override { return E_NOTIMPL; }
    HRESULT RegisterBitmap(LONG, BSTR) override { return E_NOTIMPL; }
    HRESULT DeregisterBitmap(BSTR) override { return E_NOTIMPL; }
    HRESULT RemapBitmapColor(BSTR, LONG, LONG, OLE_COLOR) override { return E_NOTIMPL; }
    // Hands out the model with an added reference, or null with S_OK when none is set.
    HRESULT get_GridValueModel(IGridValueModel** v) override
    {
        *v = model.get();
        if (*v)
            (*v)->AddRef();
        return S_OK;
    }
    HRESULT put_GridValueModel(IGridValueModel* v) override { return model = v, S_OK; }
    HRESULT get_ColWidth(LONG, LONG*) override { return E_NOTIMPL; }
    HRESULT put_ColWidth(LONG, LONG) override { return E_NOTIMPL; }
    HRESULT get_VisibleRowCount(LONG*) override { return E_NOTIMPL; }
    HRESULT get_ColFormat(LONG, LONG*) override { return E_NOTIMPL; }
    HRESULT put_ColFormat(LONG, LONG) override { return E_NOTIMPL; }
    HRESULT ZZZDummy(QGGridWindowFlags, QGWindowsEventMask, QGOptions, QGResizeSideEffect, QGSelectMode,
                     QGFocusMode, QGInvalidateAction, QGCellNotification, QGFormatCode, QGPictureFlags,
                     QGButtonFlags, QGDrawValueOptions, QGColumnFormatOptions, DISPIDQGGrid) override
    {
        return E_FAIL;
    }
};

// An empty string for any non-BSTR variant or a null BSTR; SysStringLen keeps the full length,
// embedded nulls included.
inline std::u16string Text(const VARIANT& v)
{
    return v.vt == VT_BSTR && v.bstrVal ? std::u16string(v.bstrVal, SysStringLen(v.bstrVal))
                                        : std::u16string();
}

} // namespace valuegridtest

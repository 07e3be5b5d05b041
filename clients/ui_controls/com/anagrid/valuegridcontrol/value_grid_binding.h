// What the value-grid control knows of its source, without a window: the source and the
// visible columns that choose and order its columns, the map from shown to source columns,
// the names shown in the header, the values the grid pulls, and whether the source is
// reading (busy). The grid itself is reached only through IQuarzelGridControl, so all of
// this runs against a stand-in grid too.
#pragma once

#include "grid_block_view.h"
#include "gridcontrol/grid_control_interfaces.h"

#include "datadef/qzx_interfaces.h"
#include "uilib/control/control_base.h"
#include "uilib/sa_value_grid.h"

#include "com/ptr.h"

#include <cstdint>
#include <vector>

namespace valuegridcontrol
{

// The last row a sheet of the spreadsheet program holds; a longer copy is refused.
inline constexpr LONG kSheetRowLimit = 1048576;
// Row index that makes a lazy source read everything.
inline constexpr LONG kReadEverything = 2147483647;

class ValueGridBinding;

// One call out of the control to what its client gave the binding: the source, the visible
// columns, and the fields and metadata either hands out. The source and the visible columns
// the binding held when the guard opened are held for its life, so that a client dropping
// them inside an answer frees nothing a call still runs in. Current() is false once the
// client replaced or dropped either, or ended the control's window, since the guard opened:
// the command stops there (the client's own change has already shown what it left), and a
// read of the binding handed a guard that is no longer current calls nothing and answers
// nothing.
class BindingCallOut
{
  public:
    explicit BindingCallOut(const ValueGridBinding& binding);
    ISAValueGrid* Source() const { return source_.get(); }
    IQZXFields* VisibleColumns() const { return visible_.get(); }
    bool Current() const;
    // False once the source told of a refresh since the guard opened: its records are of
    // another reading than those read before. A command that must show one reading (a copy)
    // stops there; a paint reads on, and the reload the refresh brings shows the new one.
    bool SameReading() const;
    // The control's guard itself, for what asks to run inside one.
    const uilib::CallOut& Guard() const { return call_; }

  private:
    uilib::CallOut call_;
    const ValueGridBinding& binding_;
    CComPtr<ISAValueGrid> source_;
    CComPtr<IQZXFields> visible_;
    uint64_t generation_;
    uint64_t reading_;
};

class ValueGridBinding
{
  public:
    // Every call of the source and the columns runs inside a call out of `control` (none: a
    // binding of its own, as tests make).
    ValueGridBinding() = default;
    explicit ValueGridBinding(uilib::ControlBase& control) : control_(&control) {}
    // Unadvises the old source, keeps and advises the new one with `listener`, and
    // rebuilds the column map (its result is returned). S_FALSE: the client set another
    // source inside one of those calls; its change stands and nothing more was done.
    HRESULT SetSource(ISAValueGrid* source, ISAValueGridListener* listener);
    ISAValueGrid* Source() const { return source_; }
    // False when the collection is the one held (as IUnknown), or null over null. Comparing
    // asks the client's objects: the caller's guard is open.
    bool SetVisibleColumns(const uilib::CallOut& call, IQZXFields* columns);
    IQZXFields* VisibleColumns() const { return visible_; }
    void SetDisplayNameType(LONG type) { displayNameType_ = type; }
    LONG DisplayNameType() const { return displayNameType_; }

    // Without visible columns or the source's fields the map is empty (columns pass
    // unchanged); else one entry per visible column: the source's index of that field,
    // -1 when it has none. S_FALSE: the client replaced the source or the columns inside
    // one of the calls; the map is the one its change made.
    HRESULT RebuildColumnMap();
    const std::vector<LONG>& ColumnMap() const { return map_; }

    // The reads below call the source and the columns through `call`; each caller asks
    // call.Current() after them before it acts on the answer. Those without a guard open
    // their own.

    // The visible columns' count when they are set, else the source's fields' (0 without).
    LONG ShownColumnCount(const BindingCallOut& call) const;
    LONG ShownColumnCount() const;
    // The field shown in a column: the visible column's, or the source's field there.
    CComPtr<IQZXField> FieldOfColumn(const BindingCallOut& call, LONG col) const;
    // The name a field shows under, in the display-name type set (null: none).
    CComBSTR FieldName(const BindingCallOut& call, IQZXField* field) const;
    // IGridValueModel::GetGridValue: row 0 the header names, rows below the source's values
    // as the grid can show them (MakeShownValue). Nothing (VT_EMPTY) when the client
    // replaced the source or the columns while it was asked.
    HRESULT GridValue(LONG row, LONG col, VARIANT* value) const;
    // The same cell as the source holds it, before the grid's form of it.
    HRESULT StoredValue(LONG row, LONG col, VARIANT* value) const;
    // The same through the caller's guard: a copy reads every cell through the one it opened,
    // and stops once that is no longer current.
    HRESULT StoredValue(const BindingCallOut& call, LONG row, LONG col, VARIANT* value) const;

    // Where a copy of `block` may borrow the source's rows whole (GridValue's rows and
    // columns); nothing when the source does not lend rows or a column has no source column.
    // Asked inside the caller's guard.
    SourceRows SourceRowsOf(const uilib::CallOut& call, const GridBlock& block) const;

    // The source's counts (0 and false without one).
    LONG RowCount(const BindingCallOut& call) const;
    LONG RowCount() const;
    bool ReadEverything(const BindingCallOut& call) const;
    bool ReadEverything() const;
    // Makes a lazy source read to its end.
    void ReadToEnd(const BindingCallOut& call) const;
    // The last record after reading to the end; `gridRows` stands for a source that still
    // cannot say it has read everything.
    LONG LastRecord(const BindingCallOut& call, LONG gridRows) const;
    LONG LastRecord(LONG gridRows) const;

    // The source told of a refresh: its records are read again.
    void SourceRefreshing() { ++readings_; }

    // Between the source's reading or refreshing and its end.
    bool busy = false;
    bool reloadPending = false;

    // Lets the source go (unadvised) and the visible columns.
    void Clear(ISAValueGridListener* listener);

  private:
    friend class BindingCallOut;
    uilib::CallOut callOut() const
    {
        return control_ ? control_->CallOutOfControl() : uilib::CallOut(nullptr, nullptr);
    }
    // The source's own fields (null without, or when the client changed the binding meanwhile).
    CComPtr<IQZXFields> sourceFields(const BindingCallOut& call) const;

    uilib::ControlBase* control_ = nullptr;
    CComPtr<ISAValueGrid> source_;
    CComPtr<IQZXFields> visible_;
    // Counts the changes of the source and the visible columns: a guard opened before one
    // is no longer current.
    uint64_t generation_ = 0;
    // Counts the source's refreshes.
    uint64_t readings_ = 0;
    std::vector<LONG> map_;
    LONG displayNameType_ = qzFieldDisplayNameShort;
};

// How the grid is filled from the binding: a full reload empties and refills it and selects
// record 0; a partial one grows it to the rows read (plus one while more are to come) and
// keeps the selected row.
void ReloadGrid(IQuarzelGridControl* grid, const ValueGridBinding& binding, bool full);

// The selection of the grid as records: record of the selected row (-1: none), column,
// counts.
struct RecordSelection {
    LONG record = -1;
    LONG col = 0;
    LONG rows = 0;
    LONG cols = 0;
};
RecordSelection SelectionOf(IQuarzelGridControl* grid);
// Selects grid row record + 1 over the block and scrolls it into view; E_INVALIDARG, with
// nothing selected or scrolled, for a record or column the grid does not show.
HRESULT SelectRecords(IQuarzelGridControl* grid, LONG record, LONG col, LONG rows, LONG cols);

// The block a copy covers: the whole grid below the header when the selection is not
// asked for or covers everything the source has (it is read to its end first), else the
// selected block as it is now.
GridBlock CopyBlock(IQuarzelGridControl* grid, const ValueGridBinding& binding, bool selectionOnly);
// Whether the selection covers everything the source has read, so that a copy of it copies
// the whole grid.
bool CopyCoversEverything(IQuarzelGridControl* grid, const ValueGridBinding& binding);

} // namespace valuegridcontrol

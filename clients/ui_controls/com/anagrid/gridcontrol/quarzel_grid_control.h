// The grid control: a windowed control on the control framework whose members turn into
// operations of the engine's grid, shown in a grid window (quarzel_grid_window.h) that the
// control's own window holds while the control is active in place. The grid window and its
// cells live as long as the control: cells may be filled before activation, and a control
// that was never activated draws through IViewObject::Draw laid out for the target.
//
// A row or column outside the grid given to a cell member is E_INVALIDARG and changes
// nothing; blocks are clipped to the grid. Every get with a null out-pointer is E_POINTER.
#pragma once

#include "grid_control_tables.h"
#include "grid_events.h"
#include "quarzel_grid_window.h"

#include "gridengine/named_bitmaps.h"

#include "com/object.h"
#include "uilib/control/control_base.h"

#include <QPointer>

#include <vector>

namespace gridengine
{
class CButtonCellHook;
}

namespace gridcontrol
{

// The grid window, which holds the grid, made when it is first needed: a process without a
// widget application cannot make it, yet can create the control. Reaching the window there
// leaves E_UNEXPECTED with a description as the thread's error information and throws, which
// the control's dispatch turns into that failure.
class GridWindowHolder
{
  public:
    explicit GridWindowHolder(GridWindowOwner& owner) : owner_(owner) {}
    ~GridWindowHolder() { Release(); }
    GridWindowHolder(const GridWindowHolder&) = delete;
    GridWindowHolder& operator=(const GridWindowHolder&) = delete;

    // Inline: a member reaches it on every call, a client's read of a cell included.
    CQuarzelGridWindow& Window()
    {
        if (CQuarzelGridWindow* window = window_.data())
            return *window;
        return Make();
    }
    // The window made, if any, without making one.
    CQuarzelGridWindow* Existing() const { return window_.data(); }
    CQuarzelGridWindow* operator->() { return &Window(); }
    void Release()
    {
        CQuarzelGridWindow::ReleaseWindow(window_.data());
        window_.clear();
    }

  private:
    CQuarzelGridWindow& Make();

    GridWindowOwner& owner_;
    // Seen gone when Qt deleted it with a parent the client destroyed; a new one is made then.
    QPointer<CQuarzelGridWindow> window_;
};

class CQuarzelGridControl : public com::ModuleObjectRoot,
                            public com::DispatchImpl<IQuarzelGridControl, quarzelGridControlTable>,
                            public uilib::ControlBase,
                            private GridWindowOwner
{
  public:
    CQuarzelGridControl();
    ~CQuarzelGridControl() override;
    HRESULT FinalConstruct();
    void* FindInterface(REFIID iid)
    {
        if (void* own = com::FindIn<CQuarzelGridControl, IQuarzelGridControl,
                                    com::Via<IDispatch, IQuarzelGridControl>>(this, iid))
            return own;
        return FindControlInterface(iid);
    }

    CQuarzelGridWindow& GridWindow() { return grid_.Window(); }
    gridengine::CGridWindowManager& Grid() { return grid_->Grid(); }

    // IQuarzelGridControl
    HRESULT put_Options(LONG newVal) override;
    HRESULT get_GridWindowFlags(LONG* pVal) override;
    HRESULT put_GridWindowFlags(LONG newVal) override;
    HRESULT get_WindowsEventMask(LONG* pVal) override;
    HRESULT put_WindowsEventMask(LONG newVal) override;
    HRESULT get_Rows(LONG* pVal) override;
    HRESULT put_Rows(LONG newVal) override;
    HRESULT get_Cols(LONG* pVal) override;
    HRESULT put_Cols(LONG newVal) override;
    HRESULT get_FixedRows(LONG* pVal) override;
    HRESULT put_FixedRows(LONG newVal) override;
    HRESULT get_FixedCols(LONG* pVal) override;
    HRESULT put_FixedCols(LONG newVal) override;
    HRESULT get_SelectMode(QGSelectMode* pVal) override;
    HRESULT put_SelectMode(QGSelectMode newVal) override;
    HRESULT get_FocusMode(QGFocusMode* pVal) override;
    HRESULT put_FocusMode(QGFocusMode newVal) override;
    HRESULT get_SelectedRow(LONG* pVal) override;
    HRESULT get_SelectedCol(LONG* pVal) override;
    HRESULT get_NumSelectedRows(LONG* pVal) override;
    HRESULT get_NumSelectedCols(LONG* pVal) override;
    HRESULT get_CustomDrawEnable(VARIANT_BOOL* pVal) override;
    HRESULT put_CustomDrawEnable(VARIANT_BOOL newVal) override;
    HRESULT get_CellNotifyEnable(VARIANT_BOOL* pVal) override;
    HRESULT put_CellNotifyEnable(VARIANT_BOOL newVal) override;
    HRESULT ResizeGrid(LONG nRows, LONG nCols, LONG nFixedRows, LONG nFixedCols, VARIANT_BOOL setFaceStyle,
                       QGResizeSideEffect sizeEffect) override;
    HRESULT InsertRows(LONG row, LONG nRows, VARIANT setDeferred) override;
    HRESULT InsertCols(LONG col, LONG nCols, VARIANT setDeferred) override;
    HRESULT DeleteRows(LONG row, LONG nRows) override;
    HRESULT DeleteCols(LONG col, LONG nCols) override;
    HRESULT SetCellValue(LONG row, LONG col, VARIANT value) override;
    HRESULT GetCellValue(LONG row, LONG col, VARIANT* pValue) override;
    HRESULT SetCellPicture(LONG row, LONG col, BSTR bitmapKey, VARIANT pictureFlags) override;
    HRESULT SetCellButton(LONG row, LONG col, BSTR bitmapKey, BSTR downBitmapKey,
                          VARIANT buttonFlags) override;
    HRESULT RecalcHeights(LONG row, LONG nRows, VARIANT ensureValues) override;
    HRESULT RecalcWidths(LONG col, LONG nCols, VARIANT minWidthTwips, VARIANT maxWidthTwips) override;
    HRESULT Invalidate(QGInvalidateAction invalidateAction) override;
    HRESULT InvalidateBlock(LONG row, LONG col, LONG nRows, LONG nCols,
                            QGInvalidateAction invalidateAction) override;
    HRESULT SetSelected(LONG row, LONG col) override;
    HRESULT SetSelectedEx(LONG row, LONG col, LONG nRows, LONG nCols) override;
    HRESULT GetFocusedCell(LONG* row, LONG* col) override;
    HRESULT SetFocusedCell(LONG row, LONG col) override;
    HRESULT EnsureVisibility(LONG row, LONG col) override;
    HRESULT SetScrolledRows(LONG scrolledRows) override;
    HRESULT SetScrolledCols(LONG scrolledCols) override;
    HRESULT FindRow(LONG y, LONG* row) override;
    HRESULT FindCol(LONG x, LONG* col) override;
    HRESULT GetCellFormat(LONG row, LONG col, VARIANT Duplicate, IFormatDesc** ppCellFormat) override;
    HRESULT SetCellBlockFormat(LONG row, LONG col, LONG nRows, LONG nCols, IFormatDesc* pCellFormat) override;
    HRESULT RegisterBitmap(LONG bitmapHandle, BSTR bitmapKey) override;
    HRESULT DeregisterBitmap(BSTR bitmapKey) override;
    HRESULT RemapBitmapColor(BSTR bitmapKey, LONG xRef, LONG yRef, OLE_COLOR color) override;
    HRESULT get_GridValueModel(IGridValueModel** pVal) override;
    HRESULT put_GridValueModel(IGridValueModel* newVal) override;
    HRESULT get_ColWidth(LONG lCol, LONG* pVal) override;
    HRESULT put_ColWidth(LONG lCol, LONG newVal) override;
    HRESULT get_VisibleRowCount(LONG* pVal) override;
    HRESULT get_ColFormat(LONG lCol, LONG* pVal) override;
    HRESULT put_ColFormat(LONG lCol, LONG newVal) override;
    HRESULT ZZZDummy(QGGridWindowFlags, QGWindowsEventMask, QGOptions, QGResizeSideEffect, QGSelectMode,
                     QGFocusMode, QGInvalidateAction, QGCellNotification, QGFormatCode, QGPictureFlags,
                     QGButtonFlags, QGDrawValueOptions, QGColumnFormatOptions, DISPIDQGGrid) override
    {
        return E_FAIL;
    }

    // The framework's window painting: the grid window covers the control's window.
    void PaintWindow(QWidget& window) override;

  protected:
    // A metafile gets a framed notice; any other context the grid as the window shows it,
    // or laid out for the bounds when there is no window.
    HRESULT OnDraw(HDC dc, const RECTL& bounds) override;
    bool OnWindowEvent(QEvent* event) override;
    void OnWindowCreated() override;
    void OnWindowDestroying() override;
    HRESULT CheckLoadedProperties(std::span<const CComVariant> values) override;

  private:
    // GridWindowOwner
    QuarzelGridEvents& Events() override { return events_; }
    LONG EventMask() const override { return eventMask_; }
    bool CustomDrawAllowed() const override { return customDraw_ && InPlaceActive() && UserMode(); }
    bool CellNotifyAllowed() const override { return cellNotify_ && InPlaceActive() && UserMode(); }
    void TabOut(bool backwards) override;
    IUnknown* ControlIdentity() override { return Identity(); }

    // Repaints the whole grid, or the block, in the window; without one the container
    // hears that the view changed.
    void Refresh();
    // Repaints after a change, whatever it answered.
    HRESULT RefreshAfter(HRESULT result);
    void RefreshBlock(LONG row, LONG col, LONG rows, LONG cols);
    // Repaints a block a member changed: once the current call is over (many cells set in a
    // row cost one repaint), or, from inside a paint's events, after that paint when it
    // changed anything (the paint may have drawn the block already; a member that changed
    // nothing asks for no paint, which would raise the same events again).
    void RefreshChangedBlock(LONG row, LONG col, LONG rows, LONG cols, bool changed);
    // The format handles of a block's cells, row by row, clipped to the grid.
    std::vector<gridengine::DescriptorHandle> FormatsOfBlock(LONG row, LONG col, LONG rows, LONG cols);
    // Reads a picture's or button's optional flags, then gives the cell hook that shows a
    // picture or button in the cell, made when it has none.
    HRESULT PrepareButtonHook(LONG row, LONG col, const char16_t* flagsName, const VARIANT& flags,
                              LONG defaultFlags, LONG* flagsRead, gridengine::CButtonCellHook** hook);
    // A flag put: any nonzero value sets it; a change repaints.
    HRESULT PutFlag(bool& flag, VARIANT_BOOL value);

    GridWindowHolder grid_;
    QuarzelGridEvents events_{*this};
    gridengine::CNamedBitmapTable bitmaps_;
    LONG eventMask_ = qgwem_None;
    bool customDraw_ = false;
    bool cellNotify_ = false;
};

// The object map's creator.
HRESULT CreateQuarzelGridControl(IUnknown* outer, REFIID iid, void** object);

} // namespace gridcontrol

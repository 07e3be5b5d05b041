/*
 * Holds the grid window for the COM control and keeps it filling the control's own window: it
 * makes the window, parents it, resizes it, hands it focus and takes it out again when the
 * control's window ends. Drawing onto a client's device context either frames a notice for a
 * metafile or first asks the client for the values to show and then renders with those values
 * held. Property members change the grid and then repaint it through Refresh. While in place
 * active, Refresh invalidates the grid window; otherwise it fires a view change so that the
 * container draws again through OnDraw.
 */
#include "quarzel_grid_control.h"

#include "grid_persistence.h"
#include "grid_shape_members.h"
#include "view_drawing.h"

#include "uilib/control/call_out.h"
#include "uilib/gdi/device.h"
#include "uilib/widget_application.h"

#include <QEvent>
#include <QPointer>
#include <QResizeEvent>

#include <stdexcept>

namespace gridcontrol
{
using namespace uilib;

namespace
{
const ControlClass gridControlClass{CLSID_QuarzelGridControl, DIID__QuarzelGridEvents,
                                    kGridPersistedProperties, SIZEL{5080, 2540}};

constexpr char16_t kMetafileNotice[] = u"Quarzel Cube cannot be drawn on METAFILE!";

// A metafile records no grid: a framed notice says so.
void DrawMetafileNotice(HDC dc, const RECTL& bounds)
{
    // The device context's state is saved and restored, so the fonts, pens, brushes and colours
    // selected here do not stay on the caller's context.
    const int saved = SaveDC(dc);
    SelectObject(dc, GetStockObject(ANSI_FIXED_FONT));
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    SetBkMode(dc, TRANSPARENT);
    Rectangle(dc, bounds.left, bounds.top, bounds.right, bounds.bottom);
    // The text starts at the left edge, halfway down the bounds. The length leaves out the
    // terminating null.
    TextOutW(dc, bounds.left, (bounds.top + bounds.bottom) / 2, reinterpret_cast<LPCOLESTR>(kMetafileNotice),
             int(std::size(kMetafileNotice) - 1));
    RestoreDC(dc, saved);
}
} // namespace

// Without a widget application there is nothing to make the window with: the refusal is reported,
// and the throw keeps the caller from receiving a window that does not exist.
CQuarzelGridWindow& GridWindowHolder::Make()
{
    if (!uilib::HasWidgetApplication()) {
        uilib::NoWidgetApplication(IQuarzelGridControl::iid, u"The grid");
        throw std::logic_error("no widget application");
    }
    window_ = new CQuarzelGridWindow(owner_);
    // The window is tied to the control's identity right after it is made, before it can make any
    // call out.
    uilib::CallOut::SetControl(*window_, owner_.ControlIdentity());
    return *window_;
}

CQuarzelGridControl::CQuarzelGridControl() : ControlBase(gridControlClass), grid_(*this)
{
    // Made at once where it can be, so that the grid is there before any call.
    if (uilib::HasWidgetApplication())
        grid_.Window();
}

CQuarzelGridControl::~CQuarzelGridControl()
{
    // Before the control's window goes (the framework ends it after this), and before the
    // bitmap table: the window may still be inside the message that released the control.
    grid_.Release();
}

HRESULT CQuarzelGridControl::FinalConstruct()
{
    return S_OK;
}

void CQuarzelGridControl::OnWindowCreated()
{
    QWidget* own = Window();
    if (!own)
        return;
    // The grid becomes a child of the control's window, is placed at its origin with the same
    // size, and receives the focus given to the control.
    grid_->setParent(own);
    grid_->setGeometry(0, 0, own->width(), own->height());
    grid_->show();
    own->setFocusProxy(&grid_.Window());
}

namespace
{
// Takes a window out of its parent as the parent's deferred end comes, so that it lives on.
class LeaveParentAtItsEnd final : public QObject
{
  public:
    // The filter object is a child of the window it guards, so it is deleted along with that
    // window.
    LeaveParentAtItsEnd(QWidget& child, QWidget& parent) : QObject(&child), child_(&child)
    {
        parent.installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // When the parent's deferred delete arrives, the child is detached first, so deleting the
        // parent no longer deletes the child. The filter then removes itself. Returning false lets
        // the deletion go ahead.
        if (event->type() == QEvent::DeferredDelete && child_ && child_->parent() == watched) {
            child_->setParent(nullptr);
            deleteLater();
        }
        return false;
    }

  private:
    QPointer<QWidget> child_;
};
} // namespace

void CQuarzelGridControl::OnWindowDestroying()
{
    // The cells stay with the control; only the window goes. The grid window cannot change
    // parents inside one of its own messages (a client ending the control's window from a
    // paint's event): the control's window then ends later, and the grid leaves it then.
    grid_->hide();
    // While a call out is running on the control's window, the grid stays parented. It leaves only
    // when that window's deferred delete arrives.
    if (QWidget* own = Window(); own && uilib::CallOut::Running(*own)) {
        new LeaveParentAtItsEnd(grid_.Window(), *own);
        return;
    }
    grid_->setParent(nullptr);
}

bool CQuarzelGridControl::OnWindowEvent(QEvent* event)
{
    if (event->type() == QEvent::Resize) {
        const QSize size = static_cast<QResizeEvent*>(event)->size();
        // Every resize of the control's window is passed on, so the grid keeps covering the whole
        // window. Returning false leaves the event to the normal handling.
        grid_->setGeometry(0, 0, size.width(), size.height());
    }
    return false;
}

// The control's window paints nothing itself; the grid child covers it.
void CQuarzelGridControl::PaintWindow(QWidget&) {}

void CQuarzelGridControl::TabOut(bool backwards)
{
    QWidget* own = Window();
    QWidget* parent = own ? own->parentWidget() : nullptr;
    if (!parent)
        return;
    // The container's children in focus order, past the control's own windows.
    for (QWidget* next = backwards ? own->previousInFocusChain() : own->nextInFocusChain(); next != own;
         next = backwards ? next->previousInFocusChain() : next->nextInFocusChain()) {
        // The control's own children and any widget outside the container are skipped.
        if (own->isAncestorOf(next) || !parent->isAncestorOf(next))
            continue;
        if ((next->focusPolicy() & Qt::TabFocus) && next->isVisibleTo(parent) && next->isEnabled()) {
            next->setFocus(backwards ? Qt::BacktabFocusReason : Qt::TabFocusReason);
            return;
        }
    }
}

HRESULT CQuarzelGridControl::OnDraw(HDC dc, const RECTL& bounds)
{
    // A metafile gets the framed notice and S_OK; no grid is drawn into it.
    if (GetDeviceCaps(dc, TECHNOLOGY) == DT_METAFILE) {
        DrawMetafileNotice(dc, bounds);
        return S_OK;
    }
    if (!uilib::HasWidgetApplication())
        return uilib::NoWidgetApplication(IQuarzelGridControl::iid, u"Drawing the grid");
    const RECT target{bounds.left, bounds.top, bounds.right, bounds.bottom};
    // Without a window the grid is laid out for the target, and put back afterwards.
    const int mode = InPlaceActive() ? 0 : 1;
    const QPointer<CQuarzelGridWindow> window = &grid_.Window();
    if (!InsideAPaint(dc)) {
        // Asking for the shown values calls out to the client. The QPointer notices if the window
        // is deleted during that, and a TECHNOLOGY value of 0 shows that the context has gone.
        AskShownValues(*window, dc, target, mode);
        // The client let the window go or deleted the context in an answer: there is
        // nothing left to draw with, or on.
        if (!window || grid_.Existing() != window || GetDeviceCaps(dc, TECHNOLOGY) == 0)
            return E_ABORT;
    }
    // Held renders with the values already gathered, so drawing makes no further call out.
    window->RenderWith(PaintCallOuts::Held, dc, target, mode);
    return S_OK;
}

HRESULT CQuarzelGridControl::CheckLoadedProperties(std::span<const CComVariant> values)
{
    // The properties are only checked: the shape built from them is discarded.
    GridShape shape;
    return GridShapeFromProperties(values, &shape);
}

void CQuarzelGridControl::Refresh()
{
    if (InPlaceActive())
        grid_->Invalidate(true);
    else
        FireViewChange();
}

void CQuarzelGridControl::RefreshBlock(LONG row, LONG col, LONG rows, LONG cols)
{
    if (InPlaceActive())
        grid_->InvalidateBlock(row, col, rows, cols, true);
    else
        FireViewChange();
}

// Nothing happens when nothing changed. During a paint the block is invalidated at once; otherwise
// the invalidation is deferred until later.
void CQuarzelGridControl::RefreshChangedBlock(LONG row, LONG col, LONG rows, LONG cols, bool changed)
{
    if (!changed)
        return;
    if (!InPlaceActive())
        FireViewChange();
    else if (grid_->Painting())
        grid_->InvalidateBlock(row, col, rows, cols, true);
    else
        grid_->InvalidateBlockLater(row, col, rows, cols);
}

// --- Options, flags and modes.

HRESULT CQuarzelGridControl::put_Options(LONG newVal)
{
    SetGridOptions(Grid(), newVal);
    Refresh();
    return S_OK;
}

HRESULT CQuarzelGridControl::get_GridWindowFlags(LONG* pVal)
{
    return pVal ? (*pVal = grid_->GridWindowFlags(), S_OK) : E_POINTER;
}

HRESULT CQuarzelGridControl::put_GridWindowFlags(LONG newVal)
{
    grid_->SetGridWindowFlags(newVal);
    Grid().RecalcLayout();
    Refresh();
    return S_OK;
}

HRESULT CQuarzelGridControl::get_WindowsEventMask(LONG* pVal)
{
    return pVal ? (*pVal = eventMask_, S_OK) : E_POINTER;
}

HRESULT CQuarzelGridControl::put_WindowsEventMask(LONG newVal)
{
    eventMask_ = newVal;
    return S_OK;
}

HRESULT CQuarzelGridControl::get_SelectMode(QGSelectMode* pVal)
{
    return pVal ? (*pVal = QGSelectMode(grid_->SelectMode()), S_OK) : E_POINTER;
}

HRESULT CQuarzelGridControl::put_SelectMode(QGSelectMode newVal)
{
    if (newVal == grid_->SelectMode())
        return S_OK;
    grid_->SetSelectMode(newVal);
    Refresh();
    return S_OK;
}

HRESULT CQuarzelGridControl::get_FocusMode(QGFocusMode* pVal)
{
    return pVal ? (*pVal = QGFocusMode(grid_->FocusMode()), S_OK) : E_POINTER;
}

HRESULT CQuarzelGridControl::put_FocusMode(QGFocusMode newVal)
{
    if (newVal == grid_->FocusMode())
        return S_OK;
    grid_->SetFocusMode(newVal);
    Refresh();
    return S_OK;
}

HRESULT CQuarzelGridControl::get_CustomDrawEnable(VARIANT_BOOL* pVal)
{
    return pVal ? (*pVal = customDraw_ ? VARIANT_TRUE : VARIANT_FALSE, S_OK) : E_POINTER;
}

HRESULT CQuarzelGridControl::PutFlag(bool& flag, VARIANT_BOOL value)
{
    // exchange returns the old value, so Refresh runs only on a real change. When the flag is
    // true, setting VARIANT_TRUE again changes nothing.
    if (std::exchange(flag, value != 0) != flag)
        Refresh();
    return S_OK;
}

HRESULT CQuarzelGridControl::put_CustomDrawEnable(VARIANT_BOOL newVal)
{
    return PutFlag(customDraw_, newVal);
}

HRESULT CQuarzelGridControl::get_CellNotifyEnable(VARIANT_BOOL* pVal)
{
    return pVal ? (*pVal = cellNotify_ ? VARIANT_TRUE : VARIANT_FALSE, S_OK) : E_POINTER;
}

HRESULT CQuarzelGridControl::put_CellNotifyEnable(VARIANT_BOOL newVal)
{
    return PutFlag(cellNotify_, newVal);
}

// --- Shape.

HRESULT CQuarzelGridControl::get_Rows(LONG* pVal)
{
    return pVal ? (*pVal = Grid().RowCount(), S_OK) : E_POINTER;
}
HRESULT CQuarzelGridControl::get_Cols(LONG* pVal)
{
    return pVal ? (*pVal = Grid().ColCount(), S_OK) : E_POINTER;
}
HRESULT CQuarzelGridControl::get_FixedRows(LONG* pVal)
{
    return pVal ? (*pVal = Grid().FixedRows(), S_OK) : E_POINTER;
}
HRESULT CQuarzelGridControl::get_FixedCols(LONG* pVal)
{
    return pVal ? (*pVal = Grid().FixedCols(), S_OK) : E_POINTER;
}

HRESULT CQuarzelGridControl::RefreshAfter(HRESULT result)
{
    Refresh();
    return result;
}

HRESULT CQuarzelGridControl::put_Rows(LONG newVal)
{
    return RefreshAfter(PutRows(Grid(), newVal));
}
HRESULT CQuarzelGridControl::put_Cols(LONG newVal)
{
    return RefreshAfter(PutCols(Grid(), newVal));
}
HRESULT CQuarzelGridControl::put_FixedRows(LONG newVal)
{
    return RefreshAfter(PutFixedRows(Grid(), newVal));
}
HRESULT CQuarzelGridControl::put_FixedCols(LONG newVal)
{
    return RefreshAfter(PutFixedCols(Grid(), newVal));
}

HRESULT CQuarzelGridControl::ResizeGrid(LONG nRows, LONG nCols, LONG nFixedRows, LONG nFixedCols,
                                        VARIANT_BOOL setFaceStyle, QGResizeSideEffect sizeEffect)
{
    return RefreshAfter(
        ResizeGridShape(Grid(), nRows, nCols, nFixedRows, nFixedCols, setFaceStyle != 0, sizeEffect));
}

HRESULT CQuarzelGridControl::InsertRows(LONG row, LONG nRows, VARIANT setDeferred)
{
    const HRESULT hr = InsertGridRows(Grid(), row, nRows, setDeferred);
    // Every result except E_INVALIDARG refreshes the grid, even other failures.
    if (hr != E_INVALIDARG)
        Refresh();
    return hr;
}

HRESULT CQuarzelGridControl::InsertCols(LONG col, LONG nCols, VARIANT setDeferred)
{
    const HRESULT hr = InsertGridCols(Grid(), col, nCols, setDeferred);
    if (hr != E_INVALIDARG)
        Refresh();
    return hr;
}

HRESULT CQuarzelGridControl::DeleteRows(LONG row, LONG nRows)
{
    return RefreshAfter(DeleteGridRows(Grid(), row, nRows));
}

HRESULT CQuarzelGridControl::DeleteCols(LONG col, LONG nCols)
{
    return RefreshAfter(DeleteGridCols(Grid(), col, nCols));
}

HRESULT CQuarzelGridControl::Invalidate(QGInvalidateAction invalidateAction)
{
    bool redraw = true;
    // The action may clear redraw, and then the repaint is skipped while the result is still
    // returned.
    const HRESULT hr =
        ApplyInvalidateAction(Grid(), 0, 0, Grid().RowCount(), Grid().ColCount(), invalidateAction, &redraw);
    if (redraw)
        Refresh();
    return hr;
}

HRESULT CQuarzelGridControl::InvalidateBlock(LONG row, LONG col, LONG nRows, LONG nCols,
                                             QGInvalidateAction invalidateAction)
{
    bool redraw = true;
    const HRESULT hr = ApplyInvalidateAction(Grid(), row, col, nRows, nCols, invalidateAction, &redraw);
    if (redraw)
        RefreshBlock(row, col, nRows, nCols);
    return hr;
}

HRESULT CQuarzelGridControl::get_GridValueModel(IGridValueModel** pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = grid_->Model();
    // The model is AddRef'd for the caller, which owns the returned reference; a null model is
    // returned as null.
    if (*pVal)
        (*pVal)->AddRef();
    return S_OK;
}

HRESULT CQuarzelGridControl::put_GridValueModel(IGridValueModel* newVal)
{
    grid_->SetModel(newVal);
    return S_OK;
}

HRESULT CreateQuarzelGridControl(IUnknown* outer, REFIID iid, void** object)
{
    return com::Create<CQuarzelGridControl>(outer, iid, object);
}

} // namespace gridcontrol

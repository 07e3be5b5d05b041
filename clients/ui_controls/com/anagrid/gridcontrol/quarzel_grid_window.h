// The grid window of the grid control: the engine's grid window whose customisation points
// become the control's events. Deferred cells are asked of the control's value model, or
// without one of the RequestDeferredValue sinks; sinks may draw cells and take cell clicks
// (while the control allows it), and hear of painting, selection, focus, scrolling,
// resizing, mouse and keys.
//
// The window outlives no control but may outlive its own messages: a sink may release the
// control from inside an event the window raised. The control then lets go of the window
// (ReleaseWindow), which calls no owner any more and ends once its message is over.
#pragma once

#include "grid_control_interfaces.h"

#include "gridwindow/grid_window.h"

#include "com/ptr.h"
#include "uilib/control/call_out.h"

#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace gridcontrol
{

class QuarzelGridEvents;
class PaintAhead;

// What the window asks of the control that owns it.
class GridWindowOwner
{
  public:
    // The same events for the owner's life: the window asks once, as it is made.
    virtual QuarzelGridEvents& Events() = 0;
    virtual LONG EventMask() const = 0;
    // Custom drawing and cell notification as the control allows them now (enabled, the
    // window shown, and the container in user mode).
    virtual bool CustomDrawAllowed() const = 0;
    virtual bool CellNotifyAllowed() const = 0;
    // Tab in the grid: the focus goes to the next (previous) tab stop beside the control.
    virtual void TabOut(bool backwards) = 0;
    // The control's identity: a call out of the window keeps it alive.
    virtual IUnknown* ControlIdentity() = 0;

  protected:
    ~GridWindowOwner() = default;
};

// The private message posted after each paint; PaintingNotify(true) follows when it arrives.
inline constexpr UINT kPaintFinishedMessage = 0x401;

// What a paint of the window may call out for. On screen the window paints ahead (PaintAhead),
// outside anyone's paint, and makes every call out. A paint that runs inside someone else's
// (a picture taken with grab or render, a drawing in a client's paint) makes none: a client
// destroying its form there would free the paint under way. It shows the answers the cells
// hold and the owner's drawings as the screen shows them; what it could not show is painted
// on screen once it is over. A drawing outside any paint asks the deferred values it shows
// first (Asked) and then draws with its call outs held. A window alone (its own top-level,
// which is never painted ahead) paints with every call out, as only it is under way there.
enum class PaintCallOuts { All, Asked, Held };

class CQuarzelGridWindow : public gridengine::CGridWindow
{
  public:
    explicit CQuarzelGridWindow(GridWindowOwner& owner);
    ~CQuarzelGridWindow() override;

    IGridValueModel* Model() const { return model_.get(); }
    // Holds `model` (null: none). One replaced while a deferred cell is asked of it is let go
    // once the outermost ask is over.
    void SetModel(IGridValueModel* model);
    // True while the window paints: changes then need no repaint of their own.
    bool Painting() const { return painting_; }
    // Paints into another context (RenderTo) with `callOuts` for the call's life.
    void RenderWith(PaintCallOuts callOuts, HDC dc, const uilib::RECT& rect, int mode);
    // Repaints the block once the current call is over: many cells set in a row (a client
    // filling the grid) cost one repaint of what they cover, not one each.
    void InvalidateBlockLater(int row, int column, int rows, int columns);

    // The owner goes: nothing reaches it from here on, and the window ends now or, while one
    // of its messages is still running, once that message is over.
    static void ReleaseWindow(CQuarzelGridWindow* window);

    bool OnCellClick(const gridengine::CellHitInfo& hit, int notification) override;
    void OnScrollRangeChanged(int bar, int maximum, int position) override;
    void OnCellDimensionChanged(int row, int column, int pixels) override;
    bool OnKey(bool keyDown, int virtualKey, bool& handled) override;
    int OnChar(int character) override;
    int DrawCellCustom(int row, int column, HDC dc, const uilib::RECT& rect, int drawOptions) override;
    bool ResolveDeferredValue(int row, int column, gridengine::CCellData& cell) override;
    // A value model, or a sink that could take RequestDeferredValue.
    bool AnswersDeferredValues() const override;
    bool OnMouseMessage(uintptr_t keyFlags, int x, int y, int kind) override;
    bool SetSelection(int row, int column, int rows, int columns, bool redraw, bool interactive) override;
    bool SetFocusCell(int row, int column, int columnPane, int rowPane, bool redraw,
                      bool interactive) override;
    void OnInvalidate(const QRect& area) override;

  protected:
    void OnPaintMessage(HDC dc, const uilib::RECT& area) override;
    intptr_t WindowProc(UINT message, uintptr_t wParam, intptr_t lParam) override;
    bool event(QEvent* event) override;
    // On screen, the window paints ahead of its top-level's paint (PaintAhead).
    void paintEvent(QPaintEvent* event) override;

  private:
    // The owner's events while it is there.
    QuarzelGridEvents* events() const;
    bool mouseEventsOn() const { return owner_ && (owner_->EventMask() & qgwem_MouseEvents); }
    bool keyEventsOn() const { return owner_ && (owner_->EventMask() & qgwem_KeyEvents); }

    // A deferred cell asked inside the window's paint or the asking before a direct paint.
    bool askInPaint(int row, int column, gridengine::CCellData& cell);
    // Asks the model, else the sinks, for a deferred cell inside `call`.
    bool askClient(const uilib::CallOut& call, int row, int column, gridengine::CCellData& cell);
    // A held paint left something for the screen to paint.
    void repaintLater();
    // Before a paint of the top-level (PaintAhead): without custom drawing, raises the
    // paint's PaintingNotify and asks the deferred values of the cells the window shows, so
    // that the paint itself calls nobody and runs directly in Qt's pass. False when the
    // window paints ahead instead.
    bool prepareDirectPaint();
    // Counts the paint's call outs under way: what the client changes in them is out of date
    // in the picture being painted.
    class PaintCallOut;

    GridWindowOwner* owner_;
    // The owner's, asked once: a deferred cell reaches them once a cell.
    QuarzelGridEvents& events_;
    CComPtr<IGridValueModel> model_;
    // A model is asked once a cell: the ask holds no reference of its own. Asks under way (a
    // client may read a cell inside an answer), and the models replaced meanwhile, which the
    // outermost one lets go once the model has answered.
    int asking_ = 0;
    std::vector<CComPtr<IGridValueModel>> retired_;
    // The window's place in the guard of call outs, kept for the asks.
    uilib::CallOutSite site_{*this};
    bool painting_ = false;
    int paintCallOuts_ = 0;
    // While the values are asked before a direct paint, and while that paint runs.
    bool preparing_ = false;
    bool directPaint_ = false;
    // The cells asked before the direct paint that no one answered: they stay as they are,
    // and the next paint asks again. A cell the direct paint meets unasked is asked by a paint
    // ahead, once this one is over.
    std::set<std::pair<int, int>> unanswered_;
    bool paintAheadNext_ = false;
    // The window invalidated itself (or was shown or resized) since its last direct paint.
    bool invalidated_ = false;
    // A direct paint's start was raised and its end is still on its way to the client.
    bool paintTold_ = false;
    PaintCallOuts callOuts_ = PaintCallOuts::All;
    bool repaintAsked_ = false;
    std::unique_ptr<PaintAhead> ahead_;
    // The blocks to repaint, as one: first row and column, last row and column.
    struct PendingBlock {
        int top = 0, left = 0, bottom = -1, right = -1;
    } pending_;
};

// Shift 1, Ctrl 2, Alt 4, as the keyboard is now.
short ShiftState();

} // namespace gridcontrol

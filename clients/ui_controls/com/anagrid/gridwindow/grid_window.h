// The grid as a window a user works in: scroll bars and split handles of the two-by-two
// pane layout, the frame, keys, the selection and the focus cell, cursors, mouse draggers
// and the cell hooks that react to the mouse. Its virtual operations are where an owner
// (the grid control) customises it.
#pragma once

#include "gridengine/grid_limits.h"
#include "gridengine/grid_window_hook_site.h"
#include "held_button.h"
#include "window_base.h"

#include "uilib/message_scroll_bar.h"

#include <QPointer>

#include <memory>
#include <vector>

class QCursor;

namespace gridengine
{

class CGridWindow;

// Areas of HitTestSplitArea.
enum : int {
    kAreaNone = 0,
    kAreaColumnSplitter = 256,
    kAreaRowSplitter = 512,
    kAreaBothSplitters = 768,
    kAreaRowSplitHandle = 4096, // splits rows; at the top of the vertical bar
    kAreaColumnSplitHandle = 8192,
    kAreaSizeBox = 12288,
};

constexpr int kFrameWidth = 2;
constexpr int kSplitHandleSize = 6;
constexpr uintptr_t kBeginDragTimer = 100;
constexpr uintptr_t kAutoScrollTimer = 101;
constexpr int kAutoScrollMilliseconds = 100;

// The manager chain bound to its window.
class CGridWindowManager : public CMergableGridManager
{
  public:
    explicit CGridWindowManager(CGridWindow& window) : window_(window) {}

    bool ResolveDeferredValue(int row, int column, CCellData& cell) override;
    bool AnswersDeferredValues() const override;
    void OnRowsChanged(int first, int last) override;
    void OnColsChanged(int first, int last) override;
    int DrawCellCustom(int row, int column, HDC dc, const RECT& rect, int drawOptions) override;
    void OnFixedChanged() override;
    void RecalcLayout() override;
    int IsCellSelected(int row, int column) override;
    int IsFocusCell(int row, int column, int pane) override;

  private:
    CGridWindow& window_;
    int fixedRowsSeen_ = 0;
    int fixedColsSeen_ = 0;
};

struct GridSelection {
    int row = 0;
    int column = 0;
    int rows = 0;
    int columns = 0;
};

class CGridWindow : public CWindowBase, public CGridWindowHookSite
{
  public:
    class CDragger;
    class CDividerDragger;
    class CCellSizeDragger;
    class CCellDraggerBase;
    class CMultiSelectDragger;

    explicit CGridWindow(QWidget* parent = nullptr);
    ~CGridWindow() override;

    CGridWindowManager& Grid() { return manager_; }
    const CGridWindowManager& Grid() const { return manager_; }

    // --- Customisation points of an owner.
    virtual bool OnCellClick(const CellHitInfo& hit, int notification) override;
    virtual bool OnMouse(uintptr_t keyFlags, int x, int y, int kind);
    virtual void OnTimer(uintptr_t id);
    virtual void OnSetFocus() {}
    virtual void OnKillFocus() {}
    virtual void OnScrollRangeChanged(int /*bar*/, int /*maximum*/, int /*position*/) {}
    virtual void OnCellDimensionChanged(int /*row*/, int /*column*/, int /*pixels*/) {}
    virtual bool OnKey(bool keyDown, int virtualKey, bool& handled);
    virtual int OnChar(int) { return 0; }
    virtual void OnSize(int type, int width, int height);
    virtual int DrawCellCustom(int /*row*/, int /*column*/, HDC, const RECT&, int /*drawOptions*/)
    {
        return 0;
    }
    virtual bool ResolveDeferredValue(int /*row*/, int /*column*/, CCellData&) { return false; }
    virtual bool AnswersDeferredValues() const { return true; }
    virtual std::unique_ptr<CDragger> CreateDragger(uintptr_t keyFlags, int x, int y);
    virtual const QCursor* GetCursorForHit(int x, int y, int area);
    virtual bool UpdateCursor();
    virtual bool OnMouseMessage(uintptr_t keyFlags, int x, int y, int kind);
    virtual bool OnNavigationKey(int virtualKey);
    virtual bool SetSelection(int row, int column, int rows, int columns, bool redraw, bool interactive);
    virtual bool SetFocusCell(int row, int column, int columnPane, int rowPane, bool redraw,
                              bool interactive);
    // The window asks to repaint `area` (widget pixels): what it shows there is out of date.
    virtual void OnInvalidate(const QRect& /*area*/) {}

    // --- Flags and column options.
    int GridWindowFlags() const { return flags_; }
    void SetGridWindowFlags(int flags);
    int32_t GetColumnFormat(int column) const;
    void SetColumnFormat(int column, int32_t value);

    // --- Repainting and scrolling.
    // Asks the deferred values of the cells the window shows now (the fixed ones and those
    // of each pane, the last one partly shown too), as a paint of the whole window would;
    // stops when the grid's shape changes meanwhile.
    void ResolveShownCells();
    void Invalidate(bool deferred);
    void InvalidateBlock(int row, int column, int rows, int columns, bool deferred) override;
    void ScrollRowsTo(int position, int pane, bool redraw);
    void ScrollColsTo(int position, int pane, bool redraw);
    bool EnsureRowVisible(int row, int pane, bool centre, bool redraw);
    bool EnsureColVisible(int column, int pane, bool centre, bool redraw);
    void UpdateScrollBars();
    void LayoutForSize(int width, int height, HDC dc);
    // Paints the grid into another context (printing, pictures): mode 0 as it is on the
    // screen, 1 laid out for the target, 2 laid out and with split handles and size box.
    void RenderTo(HDC dc, const RECT& rect, int mode);
    void RefreshCursor();
    void OnHScroll(int pane, int code);
    void OnVScroll(int pane, int code);
    // The bar of a column pane (horizontal) or row pane (vertical), or none.
    uilib::MessageScrollBar* ScrollBar(bool vertical, int pane) const;

    // --- Geometry of the frame, bars and handles (client pixels).
    int HitTestSplitArea(POINT point) const;
    bool HBarShown() const;
    bool VBarShown() const;
    // Empty rectangles when there is none.
    RECT SizeBoxRect() const;
    RECT RowSplitHandleRect() const;
    RECT ColumnSplitHandleRect() const;
    // A pane's area with the fixed rows and columns in front of it.
    RECT PaneArea(int columnPane, int rowPane) const;
    // The frame on a whole-window context: client at `client`.
    void DrawFrame(HDC dc, const RECT& client, bool withHandles);

    // --- Selection and focus.
    int SelectMode() const { return selectMode_; }
    void SetSelectMode(int mode);
    int FocusMode() const { return focusMode_; }
    void SetFocusMode(int mode);
    const GridSelection& Selection() const { return selection_; }
    bool IsSelected(int row, int column) const;
    int IsFocus(int row, int column, int paneId) const;
    int FocusRow() const { return focusRow_; }
    int FocusColumn() const { return focusColumn_; }
    int FocusPaneId() const { return focusPane_; }
    bool FocusShown() const { return focusShown_; }

    // --- Dragging.
    CDragger* Dragger() const { return dragger_.get(); }
    bool StartDrag(uintptr_t keyFlags, int x, int y);
    void DragMove();
    void EndDrag(bool withEffect);
    void RequestAutoScroll(int columnPane, int rowPane, int horizontal, int vertical);

    // --- What a cell hook needs (CGridWindowHookSite).
    bool HitTest(POINT point, CellHitInfo& hit) override;
    void CaptureMouse(CMouseCaptureClient* client) override;
    void ReleaseMouse(CMouseCaptureClient* client) override;
    std::weak_ptr<const void> LifeToken() const override { return life_; }

  protected:
    intptr_t WindowProc(UINT message, uintptr_t wParam, intptr_t lParam) override;
    void OnDraw(HDC dc, const RECT& rect) override;

  private:
    struct AutoScroll {
        int columnPane = -1;
        int rowPane = -1;
        int horizontal = 0;
        int vertical = 0;
    };

    // Ends the drag and the mouse grab of a press whose button is no longer down (let go
    // while a client ran the event loop or a box inside an event): as its release would.
    void EndInputWithoutButton();
    void PlaceScrollBar(bool vertical, int pane);
    void UpdateScrollBar(bool vertical, int pane);
    int PaneOfBar(intptr_t bar, bool vertical) const;
    int PageRows() const;
    void InvalidateClient(const RECT& rect, bool deferred);
    // The cell hit and its hook, when that hook takes part in the window's mouse handling.
    CCellHook* WindowHookAt(POINT point, CellHitInfo& hit);
    bool ClampToGrid(int& row, int& column) const;
    void MoveFocusByKey(int key, bool ctrl, int& row, int& column) const;

    CGridWindowManager manager_;
    // Shared with each step of the drag under way: a client may end the drag (and let go of
    // it here) from inside an event the step raised.
    std::shared_ptr<CDragger> dragger_;
    int hBarHeight_ = 0;
    int vBarWidth_ = 0;
    QPointer<uilib::MessageScrollBar> hBars_[2];
    QPointer<uilib::MessageScrollBar> vBars_[2];
    int flags_ = qgwf_Default;
    int dragCountdown_ = 0;
    AutoScroll autoScroll_;
    std::vector<int32_t> columnFormats_;
    int selectMode_ = qgsm_None;
    GridSelection selection_;
    int focusMode_ = qgfm_None;
    int focusRow_ = -1;
    int focusColumn_ = -1;
    int focusPane_ = 0;
    bool focusShown_ = false;
    bool painting_ = false;
    // Within a paint of this window, where repaints must wait.
    bool InPaint() const;
    CMouseCaptureClient* captureClient_ = nullptr;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
    HeldButton heldButton_;
};

} // namespace gridengine

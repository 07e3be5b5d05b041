// Rows and columns in pixels: fixed (header) rows and columns, split panes and their
// scroll positions, sizes, cell geometry and hit-testing, and the grid's shape. Sizes are
// kept in twips; geometry is worked out in twips and turned into device pixels at the
// resolution of the context in use (painting, printing) or of the window.
#pragma once

#include "cell_matrix.h"
#include "pane_set.h"

class QWidget;

namespace gridengine
{

constexpr int kFixedSeparator = 2; // pixels below the fixed rows and right of the fixed columns
constexpr int kAllFollowing = 2147483647;

class CMergeTable;

class CGridManager : public CCellDataManager
{
  public:
    CGridManager();
    ~CGridManager() override;

    void OnRowsChanged(int first, int last) override;
    void OnColsChanged(int first, int last) override;
    virtual void Reset();
    // Nonzero when an owner drew the cell's text itself.
    virtual int DrawCellCustom(int /*row*/, int /*column*/, HDC, const RECT&, int /*drawOptions*/)
    {
        return 0;
    }
    virtual CMergeTable* GetMergeTable() { return nullptr; }
    virtual void OnFixedChanged() { RecalcLayout(); }
    virtual void RecalcLayout();
    virtual int IsCellSelected(int /*row*/, int /*column*/) { return 0; }
    virtual int IsFocusCell(int /*row*/, int /*column*/, int /*pane*/) { return 0; }
    virtual bool CanSelect(int mode, int row, int column, bool doubleClick);
    virtual bool CanFocus(int mode, int row, int column, bool doubleClick);

    // The window whose context measures (none: the screen).
    void SetWindow(QWidget* window) { window_ = window; }
    QWidget* Window() const { return window_; }
    // A painting or printing context used by every query until it is set back to 0.
    void SetContextInUse(HDC dc) { dc_ = dc; }
    HDC ContextInUse() const { return dc_; }

    // Shape.
    bool SetGridSize(int rows, int columns, int fixedRows, int fixedColumns, bool faceStyle);
    bool SetRowsCols(int rows, int columns, bool faceStyle);
    void SetFixed(int fixedRows, int fixedColumns, bool faceStyle);
    void ApplyFaceStyle(int row, int column, int rows, int columns);
    bool InsertRows(int row, int count);
    bool InsertCols(int column, int count);
    bool DeleteRows(int row, int count);
    bool DeleteCols(int column, int count);
    int FixedRows() const { return fixedRows_; }
    int FixedCols() const { return fixedCols_; }

    // Visibility; hidden rows and columns take no space.
    bool IsRowVisible(int row) const;
    bool IsColVisible(int column) const;
    void SetRowVisible(int row, bool visible);
    void SetColVisible(int column, bool visible);

    // Sizes.
    int GetRowHeightPixels(int row, bool withMargins) const;
    int GetColWidthPixels(int column, bool withMargins) const;
    void SetRowHeightPixels(int row, int pixels, bool includesMargins);
    void SetColWidthPixels(int column, int pixels, bool includesMargins);
    int RowsHeight(int first, int count) const; // twips
    int ColsWidth(int first, int count) const;
    int FixedAreaHeight() const;
    int FixedAreaWidth() const;
    int RowsPerHeight(int pixels) const;
    // Heights and widths fitted to the cells. Rows that read as a shared row of cells are
    // measured once per shared row; only cells whose values come row by row (deferred ones
    // asked for their values) are measured row by row.
    bool RecalcHeights(int row, int count, bool ensureValues);
    bool RecalcWidths(int column, int count, int minimum, int maximum);

    // Layout.
    void UpdateLayout(bool proportional, int width, int height, bool force);
    void UpdateLayoutOnContext(int width, int height, HDC dc, bool proportional);
    int ClientWidth() const { return clientWidth_; }
    int ClientHeight() const { return clientHeight_; }
    PaneSet& RowPanes() { return rowPanes_; }
    PaneSet& ColPanes() { return colPanes_; }
    const PaneSet& RowPanes() const { return rowPanes_; }
    const PaneSet& ColPanes() const { return colPanes_; }
    int PaneOffsetX(int pane) const;
    int PaneOffsetY(int pane) const;
    RECT GetPaneRect(int columnPane, int rowPane) const;
    int FirstRowOfPane(int pane) const;
    int FirstColOfPane(int pane) const;
    int ScrollPosToRow(int position) const;
    int ScrollPosToCol(int position) const;
    int LastFullyVisibleRow(int* first, int pane) const;
    int LastFullyVisibleCol(int* first, int pane) const;
    void SetRowScrollPos(int position, int pane);
    void SetColScrollPos(int position, int pane);
    bool EnsureRowVisible(int row, int pane, bool centre);
    bool EnsureColVisible(int column, int pane, bool centre);
    int ScrollRowsBy(int position, int delta) const;
    int ScrollColsBy(int position, int delta) const;
    int VisibleRowsFrom(int position) const;
    int VisibleColsFrom(int position) const;
    // The visible ones of [first, end), counted over one view of the axis: a long grid asks
    // its window's resolution once, not once per row.
    int VisibleRowsBetween(int first, int end) const;
    int VisibleColsBetween(int first, int end) const;
    int PrevVisibleRow(int row, int n) const;
    int NextVisibleRow(int row, int n) const;
    int PrevVisibleCol(int column, int n) const;
    int NextVisibleCol(int column, int n) const;

    // Cell geometry in client pixels.
    POINT GetCellOrigin(int row, int column, bool contentOnly, int columnPane, int rowPane) const;
    SIZE GetCellSize(int row, int column, bool contentOnly) const;
    RECT GetCellRect(int row, int column, bool contentOnly, int columnPane, int rowPane) const;
    int GetRowBottom(int row, bool top, int pane) const;

    // Hit-testing in client pixels; kind 0 inside, 1 near the top (left) edge, 2 near the
    // bottom (right) edge.
    int RowFromOffset(int first, int count, int y, int kind) const;
    int ColFromOffset(int first, int count, int x, int kind) const;
    int HitTestRow(int y, int kind, int* pane) const;
    int HitTestCol(int x, int kind, int* pane) const;

    // Device pixels and twips at the resolution in use.
    int PixelsToTwipsX(int pixels) const;
    int PixelsToTwipsY(int pixels) const;
    int TwipsToPixelsX(int twips) const;
    int TwipsToPixelsY(int twips) const;

    COLORREF FixedGridColor = uilib::RGB(0, 0, 0);
    COLORREF CellGridColor = uilib::RGB(192, 192, 192);
    COLORREF FaceColor;
    COLORREF CellColor;
    bool MergeSwitch = true;

  protected:
    // A context mapped to twips for measuring: the one in use or the window's.
    class MeasureContext
    {
      public:
        explicit MeasureContext(const CGridManager& grid);
        ~MeasureContext();
        operator HDC() const { return dc_; }

      private:
        const CGridManager& grid_;
        HDC dc_;
        bool own_;
    };

    uilib::HBRUSH faceBrush_ = 0;
    uilib::HBRUSH cellBrush_ = 0;
    int paintedRight_ = 0;
    int paintedBottom_ = 0;

  private:
    struct AxisView;
    AxisView Rows() const;
    AxisView Cols() const;
    void Dpi(int& x, int& y) const;

    QWidget* window_ = nullptr;
    HDC dc_ = 0;
    int fixedRows_ = 0;
    int fixedCols_ = 0;
    int clientWidth_ = 0;
    int clientHeight_ = 0;
    int scrollWidth_ = 0;
    int scrollHeight_ = 0;
    PaneSet colPanes_;
    PaneSet rowPanes_;
};

} // namespace gridengine

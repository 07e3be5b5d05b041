// The grid window's mouse draggers: a pane divider or split handle moved, a column or row
// resized by its edge, a block of cells selected by dragging. Each shows its feedback as
// overlay bars of the window, drawn twice to take them off.
#pragma once

#include "grid_window.h"

namespace gridengine
{

class CGridWindow::CDragger
{
  public:
    enum : int { kIdle = 0, kArmed = 1, kTracking = 2 };

    explicit CDragger(CGridWindow& window);
    virtual ~CDragger();
    CDragger(const CDragger&) = delete;
    CDragger& operator=(const CDragger&) = delete;

    virtual bool Track();
    virtual void Begin();
    virtual void End(bool withEffect);
    virtual bool OnKey(bool /*keyDown*/, int /*key*/) { return false; }
    int State() const { return state_; }
    POINT Committed() const { return committed_; }
    POINT Offset() const { return offset_; }

  protected:
    // May call out of the window (the selection's events): the client may end the drag there.
    virtual void Apply() {}
    virtual void DrawFeedback(bool /*show*/) {}
    // Shows or takes off the feedback, each once: it is drawn by inverting.
    void ShowFeedback(bool show);
    // Whether this is still the window's drag under way.
    bool Current() const;
    virtual bool UpdatePosition();
    virtual void CommitPosition() { committed_ = candidate_; }

    // Start and committed point; the anchor (none: the point) gives the offset; the limit
    // (none: unbounded) is moved by minus the offset, so that committed + offset stays in it.
    void Arm(POINT point, const RECT* limit, const POINT* anchor);
    // Inverts a bar of the window (client pixels).
    void XorBar(int x, int y, int width, int height);

    CGridWindow& window_;
    RECT client_;
    RECT limit_;
    POINT start_{};
    POINT committed_{};
    POINT offset_{};
    POINT candidate_{};
    int state_ = kIdle;

  private:
    bool feedbackShown_ = false;
};

class CGridWindow::CDividerDragger : public CDragger
{
  public:
    using CDragger::CDragger;
    bool ArmDivider(POINT point);
    void End(bool withEffect) override;

  protected:
    void DrawFeedback(bool show) override;

  private:
    bool moveX_ = false;
    bool moveY_ = false;
};

class CGridWindow::CCellSizeDragger : public CDragger
{
  public:
    using CDragger::CDragger;
    bool ArmColumn(POINT point);
    bool ArmRow(POINT point);
    void End(bool withEffect) override;
    int Index() const { return index_; }
    bool Column() const { return column_; }

  protected:
    void DrawFeedback(bool show) override;

  private:
    bool ArmEdge(POINT point, bool column);
    bool column_ = true;
    int startSize_ = 0;
    int index_ = -1;
};

// Its points are cells: x the column, y the row.
class CGridWindow::CCellDraggerBase : public CDragger
{
  public:
    using CDragger::CDragger;
    bool ArmAtFocus();

  protected:
    bool UpdatePosition() override;
    void CommitPosition() override;
    // The cell under the mouse point given; true when it is a new cell to move to.
    virtual bool HitCell(POINT point, int& row, int& column, int& columnPane, int& rowPane);

    bool allowOtherPanes_ = true;
    bool allowFixedCrossing_ = true;
    bool autoScroll_ = false;
    bool plainHitTest_ = false;
    int startColumnPane_ = 0;
    int startRowPane_ = 0;
    int columnPane_ = 0;
    int rowPane_ = 0;
    int candidateColumnPane_ = 0;
    int candidateRowPane_ = 0;
};

class CGridWindow::CMultiSelectDragger : public CCellDraggerBase
{
  public:
    explicit CMultiSelectDragger(CGridWindow& window);
    // Armed at the focus cell, its far corner the cell under the point (a Shift+click has
    // just selected the block between them, which the drag then keeps and extends). Refused
    // when the point is on no body cell of the focus's panes: such a press selects nothing.
    bool ArmAtFocus(POINT point);

  protected:
    void Apply() override;
};

} // namespace gridengine

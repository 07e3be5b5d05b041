// A grid window to look at and to script: 1,000 rows by 20 columns below a fixed header row
// and beside a fixed header column, every cell's text asked for when it is first shown, a
// picture and a push button in column B.
#pragma once

#include "gridwindow/grid_window.h"

#include <vector>

namespace gridengine
{

class CButtonCellHook;
class CBitmapReference;

class DemoGridWindow : public CGridWindow
{
  public:
    static constexpr int kRows = 1000;
    static constexpr int kColumns = 20;
    static constexpr int kButtonRow = 3;
    static constexpr int kPictureRow = 5;
    static constexpr int kHookColumn = 2;

    explicit DemoGridWindow(QWidget* parent = nullptr);
    ~DemoGridWindow() override;

    // Cell notifications the window passed to its owner, in order.
    std::vector<int> notifications;
    // Deferred cells given their value so far.
    int resolved = 0;

    bool ResolveDeferredValue(int row, int column, CCellData& cell) override;
    bool OnCellClick(const CellHitInfo& hit, int notification) override;

  private:
    CBitmapReference* picture_ = nullptr;
    CBitmapReference* buttonUp_ = nullptr;
};

// For a picture: two row panes, a selected block with the focus cell, the button pressed
// and a column resize bar shown.
void StageScene(DemoGridWindow& window);

} // namespace gridengine

// The split panes of one axis: one or two, each with a size in pixels and a scroll
// position; 6 pixels separate two panes and no pane is smaller than 6.
#pragma once

#include <cstddef>
#include <vector>

namespace gridengine
{

constexpr int kSplitterSize = 6;
constexpr int kMinPaneSize = 6;

struct Pane {
    int size = kMinPaneSize;
    int position = 0; // scrolling rows (columns) skipped before the pane's first one
};

class PaneSet
{
  public:
    int Count() const { return int(panes_.size()); }
    Pane& operator[](int i) { return panes_[size_t(i)]; }
    const Pane& operator[](int i) const { return panes_[size_t(i)]; }
    void Reset() { panes_.assign(1, Pane{}); }

    void ResizeLast(int total);
    void ResizeProportional(int total);
    // False when refused (too small with `refuseSmall`, or already two panes).
    bool SplitPane(int pane, int position, bool refuseSmall);
    // The pane grows by delta, its neighbour (next, or previous) shrinks; below 10 the
    // neighbour collapses into it or stops at 6.
    void MoveDivider(int pane, int delta, bool towardPrevious, bool collapse);

  private:
    std::vector<Pane> panes_{Pane{}};
};

} // namespace gridengine

/*
 * Sizes the one or two panes of an axis in pixels, with kSplitterSize between two panes and sizes
 * clamped to at least kMinPaneSize; SplitPane adds the second pane and MoveDivider may remove one.
 */
#include "pane_set.h"

#include <algorithm>
#include <cmath>

namespace gridengine
{

void PaneSet::ResizeLast(int total)
{
    if (panes_.size() == 1)
        panes_[0].size = std::max(total, kMinPaneSize);
    else
        panes_[1].size = std::max(total - kSplitterSize - panes_[0].size, kMinPaneSize);
}

void PaneSet::ResizeProportional(int total)
{
    if (panes_.size() == 1) {
        ResizeLast(total);
        return;
    }
    const int sum = panes_[0].size + panes_[1].size;
    // Example: panes 100 and 300 with a total of 206 give first = round(200 * 100 / 400) = 50 and
    // second 206 - 50 - 6 = 150; max(sum, 1) keeps a zero sum from dividing.
    const int first = int(std::lround(double(total - kSplitterSize) * panes_[0].size / std::max(sum, 1)));
    panes_[0].size = std::max(first, kMinPaneSize);
    panes_[1].size = std::max(total - panes_[0].size - kSplitterSize, kMinPaneSize);
}

bool PaneSet::SplitPane(int pane, int position, bool refuseSmall)
{
    if (pane < 0 || pane >= Count() || panes_.size() >= 2)
        return false;
    // A negative position puts the new pane after the split one; either way it is position pixels
    // wide and starts at the split pane's scroll position.
    const bool after = position < 0;
    position = std::abs(position);
    const int size = panes_[size_t(pane)].size;
    if (refuseSmall && (position <= 9 || size - position - kSplitterSize <= 9))
        return false;
    Pane added{std::max(position, kMinPaneSize), panes_[size_t(pane)].position};
    panes_[size_t(pane)].size = std::max(size - position - kSplitterSize, kMinPaneSize);
    panes_.insert(panes_.begin() + pane + (after ? 1 : 0), added);
    return true;
}

void PaneSet::MoveDivider(int pane, int delta, bool towardPrevious, bool collapse)
{
    const int other = towardPrevious ? pane - 1 : pane + 1;
    if (pane < 0 || pane >= Count() || other < 0 || other >= Count())
        return;
    Pane& grows = panes_[size_t(pane)];
    Pane& shrinks = panes_[size_t(other)];
    const int total = grows.size + shrinks.size;
    grows.size += delta;
    shrinks.size -= delta;
    // Example: 50 and 12 moved by 5 become 55 and 7; collapsing gives 62 + 6 = 68 and drops the 7,
    // otherwise they end as 56 and 6.
    if (grows.size >= 10 && shrinks.size >= 10)
        return;
    // The pane that fell below 10 is the one that gives way.
    Pane& small = shrinks.size < 10 ? shrinks : grows;
    Pane& big = &small == &shrinks ? grows : shrinks;
    if (collapse) {
        big.size = total + kSplitterSize;
        panes_.erase(panes_.begin() + (&small - panes_.data()));
    } else {
        small.size = kMinPaneSize;
        big.size = total - kMinPaneSize;
    }
}

} // namespace gridengine

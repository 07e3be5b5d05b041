/*
 * Places nodes depth-first: Place puts each child at the next free row one column right, then sets
 * the parent halfway between its first and last child. Layout afterwards turns rows and columns
 * into pixel positions. cells_, rowCount_, placed_ and order_ are shared by every call. The order
 * of AddRoot calls decides which rows the trees take, and Layout must come after the last root.
 */
#include "auto_layouter.h"

#include <algorithm>

namespace linkdiagram
{

void AutoLayouter::AddRoot(LayoutNode node)
{
    // firstRow_ + RowCount() is the row just below every row used so far.
    Place(node, firstRow_ + RowCount(), firstColumn_);
}

LayoutNode AutoLayouter::NodeAt(int row, int column) const
{
    if (row < firstRow_ || row >= firstRow_ + RowCount() || column < firstColumn_)
        return 0;
    const auto found = cells_.find(CellKey(row, column));
    return found == cells_.end() ? 0 : found->second;
}

AutoLayouter::Cell AutoLayouter::Place(LayoutNode node, int row, int column)
{
    // Marking the node before its children lets a cycle end here. A node seen before takes no
    // cell, and the caller still counts the asked-for row in its span.
    if (!placed_.insert(node).second)
        return {row, column};

    std::vector<LayoutNode> neighbours;
    model_.GetNeighbours(node, neighbours);
    if (!neighbours.empty()) {
        int first = 0;
        int last = 0;
        for (size_t i = 0; i < neighbours.size(); ++i) {
            // Each child asks for the row below everything placed so far, including its earlier
            // siblings' descendants. For example, leaves at rows 10000 and 10001 put their parent
            // at (10000 + 10001) / 2 = 10000.
            const Cell taken = Place(neighbours[i], firstRow_ + RowCount(), column + 1);
            if (i == 0)
                first = taken.row;
            last = taken.row;
        }
        row = (first + last) / 2;
    }

    // Columns never lie left of the first one; rows above the first are never asked for
    // because every row number handed out is at least the first.
    column = std::max(column, firstColumn_);
    row = std::max(row, firstRow_);
    // The centred row may already hold a node of this column; the node then moves down to the
    // first free row, which may be a new row below all others.
    if (NodeAt(row, column) != 0) {
        int below = row + 1;
        while (below < firstRow_ + RowCount() && NodeAt(below, column) != 0)
            ++below;
        row = below;
    }
    // rowCount_ grows whenever a node lands below the rows used so far.
    rowCount_ = std::max(rowCount_, row - firstRow_ + 1);
    cells_[CellKey(row, column)] = node;
    order_.emplace_back(node, Cell{row, column});
    return {row, column};
}

void AutoLayouter::Layout(int hgap, int vgap)
{
    // The tallest node of each row and the widest of each column; -1 for an empty one.
    std::vector<int> tallest(size_t(RowCount()), -1);
    std::vector<int> widest;
    for (const auto& [node, cell] : order_) {
        const Rect rect = model_.NodeRect(node);
        const size_t r = size_t(cell.row - firstRow_);
        const size_t c = size_t(cell.column - firstColumn_);
        if (widest.size() <= c)
            widest.resize(c + 1, -1);
        tallest[r] = std::max(tallest[r], rect.Height());
        widest[c] = std::max(widest[c], rect.Width());
    }

    std::vector<int> rowTops(tallest.size(), 0);
    int y = vgap;
    for (size_t r = 0; r < tallest.size(); ++r) {
        // An empty row adds no height. For example, with vgap 10 and rows of heights 50, empty and
        // 40, the tops are 10, 70 and 70.
        if (r > 0 && tallest[r - 1] >= 0)
            y += tallest[r - 1] + vgap;
        rowTops[r] = y;
    }
    std::vector<int> columnLefts(widest.size(), 0);
    int x = hgap;
    for (size_t c = 0; c < widest.size(); ++c) {
        // With hgap 30 and columns 100 and 80 wide, the lefts are 30 and 160.
        columnLefts[c] = x;
        if (widest[c] >= 0)
            x += hgap + widest[c];
    }

    for (const auto& [node, cell] : order_)
        model_.MoveNode(
            node, {columnLefts[size_t(cell.column - firstColumn_)], rowTops[size_t(cell.row - firstRow_)]});
}

} // namespace linkdiagram

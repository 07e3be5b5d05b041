#include "auto_layouter.h"

#include <algorithm>

namespace linkdiagram {

void AutoLayouter::AddRoot(LayoutNode node)
{
    Place(node, firstRow_ + RowCount(), firstColumn_);
}

bool AutoLayouter::IsPlaced(LayoutNode node) const
{
    return std::find(placed_.begin(), placed_.end(), node) != placed_.end();
}

LayoutNode AutoLayouter::NodeAt(int row, int column) const
{
    const int r = row - firstRow_;
    const int c = column - firstColumn_;
    if (r < 0 || r >= RowCount() || c < 0 || c >= static_cast<int>(rows_[r].size()))
        return 0;
    return rows_[r][c];
}

void AutoLayouter::EnsureCell(int row, int column)
{
    const int r = row - firstRow_;
    const int c = column - firstColumn_;
    while (RowCount() <= r)
        rows_.emplace_back();
    if (static_cast<int>(rows_[r].size()) <= c)
        rows_[r].resize(c + 1, 0);
}

AutoLayouter::Cell AutoLayouter::Place(LayoutNode node, int row, int column)
{
    if (IsPlaced(node))
        return {row, column};
    placed_.push_back(node);

    std::vector<LayoutNode> neighbours;
    model_.GetNeighbours(node, neighbours);
    if (!neighbours.empty()) {
        int first = 0;
        int last = 0;
        for (size_t i = 0; i < neighbours.size(); ++i) {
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
    if (NodeAt(row, column) != 0) {
        int below = row + 1;
        while (below < firstRow_ + RowCount() && NodeAt(below, column) != 0)
            ++below;
        row = below;
    }
    EnsureCell(row, column);
    rows_[row - firstRow_][column - firstColumn_] = node;
    return {row, column};
}

void AutoLayouter::Layout(int hgap, int vgap)
{
    std::vector<int> rowTops(rows_.size(), 0);
    int y = vgap;
    for (size_t r = 0; r < rows_.size(); ++r) {
        if (r > 0) {
            int tallest = -1;
            for (LayoutNode node : rows_[r - 1])
                if (node != 0)
                    tallest = std::max(tallest, model_.NodeRect(node).Height());
            if (tallest >= 0)
                y += tallest + vgap;
        }
        rowTops[r] = y;
    }

    size_t columns = 0;
    for (const auto& row : rows_)
        columns = std::max(columns, row.size());
    int x = hgap;
    for (size_t c = 0; c < columns; ++c) {
        int widest = -1;
        for (size_t r = 0; r < rows_.size(); ++r) {
            if (c >= rows_[r].size() || rows_[r][c] == 0)
                continue;
            const LayoutNode node = rows_[r][c];
            widest = std::max(widest, model_.NodeRect(node).Width());
            model_.MoveNode(node, {x, rowTops[r]});
        }
        if (widest >= 0)
            x += hgap + widest;
    }
}

} // namespace linkdiagram

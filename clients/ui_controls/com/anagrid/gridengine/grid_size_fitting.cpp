// Row heights and column widths fitted to their cells. A long grid's rows mostly have no
// cells of their own and read as one of a few shared rows of cells: those are measured once
// per shared row, so fitting a million lazy rows costs what its few distinct rows cost and
// gives no row cells of its own. Deferred cells of such rows are asked for their values
// (when someone can answer); a row whose values do not come stays lazy. An owner that
// changes the grid's shape while it answers stops the fitting.
#include "grid_manager.h"

#include "grid_limits.h"

#include <algorithm>
#include <vector>

namespace gridengine
{

namespace
{

// Per shared row of cells, something found once: unknown until asked.
template <class T> class PerFill
{
  public:
    explicit PerFill(T unknown) : unknown_(unknown) {}
    T& operator[](int fill)
    {
        if (size_t(fill) >= values_.size())
            values_.resize(size_t(fill) + 1, unknown_);
        return values_[size_t(fill)];
    }
    bool Known(int fill) const { return size_t(fill) < values_.size() && values_[size_t(fill)] != unknown_; }

  private:
    T unknown_;
    std::vector<T> values_;
};

// Per shared row of cells, its columns in [first, end) whose cells are deferred: a row of
// it is asked for those values, and keeps reading as the shared row when none comes.
class DeferredColumns
{
  public:
    DeferredColumns(const CGridManager& grid, int first, int end) : grid_(grid), first_(first), end_(end) {}
    const std::vector<int>& Of(int fill)
    {
        if (size_t(fill) >= known_.size()) {
            known_.resize(size_t(fill) + 1, false);
            columns_.resize(size_t(fill) + 1);
        }
        if (!known_[size_t(fill)]) {
            for (int c = first_; c < end_; ++c)
                if (grid_.SharedFillCell(fill, c).Type() == kCellDeferred)
                    columns_[size_t(fill)].push_back(c);
            known_[size_t(fill)] = true;
        }
        return columns_[size_t(fill)];
    }

  private:
    const CGridManager& grid_;
    int first_, end_;
    std::vector<bool> known_;
    std::vector<std::vector<int>> columns_;
};

// A row that reads as a shared row of cells is asked for the values of its deferred cells
// (with `ask`); the fill it still reads as afterwards (-1: it got cells of its own), and
// whether the grid kept its shape while the owner answered.
struct LazyRow {
    int fill;
    bool asked;
    bool shapeKept;
};
LazyRow AskLazyRow(CGridManager& grid, DeferredColumns& deferred, int row, bool ask)
{
    LazyRow result{grid.SharedFillOfRow(row), false, true};
    if (result.fill < 0 || !ask)
        return result;
    const uint64_t generation = grid.ShapeGeneration();
    for (const int c : deferred.Of(result.fill)) {
        grid.GetCell(row, c, true);
        result.asked = true;
        if (grid.ShapeGeneration() != generation)
            return {-1, true, false};
    }
    result.fill = grid.SharedFillOfRow(row);
    return result;
}

} // namespace

bool CGridManager::RecalcHeights(int row, int count, bool ensureValues)
{
    MeasureContext dc(*this);
    const int lineHeight = FormatPool().GetFormat(FormatPool().DefaultHandle()).GetLineHeight(dc);
    const SIZE margin{0, PixelsToTwipsY(1)};
    const int columns = ColCount();
    // Values are asked only of an owner that can answer them.
    const bool ask = ensureValues && AnswersDeferredValues();
    DeferredColumns deferred(*this, 0, columns);
    // The height a shared row of cells needs, its cells as they read.
    PerFill<int> fillHeights(-1);
    const auto fillHeight = [&](int fill) {
        if (!fillHeights.Known(fill)) {
            int needed = lineHeight;
            for (int c = 0; c < columns; ++c)
                needed = std::max<int>(needed, SharedFillCell(fill, c).MeasurePreferredSize(dc, margin).cy);
            fillHeights[fill] = needed;
        }
        return fillHeights[fill];
    };
    const uint64_t generation = ShapeGeneration();
    bool changed = false;
    const int end = RunEnd(row, count, RowCount());
    for (int r = std::max(row, 0); r < end; ++r) {
        const LazyRow lazy = AskLazyRow(*this, deferred, r, ask);
        if (!lazy.shapeKept)
            break;
        int needed;
        if (lazy.fill >= 0) {
            needed = fillHeight(lazy.fill);
        } else {
            // Values already asked of this row are not asked twice.
            const bool resolve = ask && !lazy.asked;
            needed = lineHeight;
            for (int c = 0; c < columns && ShapeGeneration() == generation; ++c)
                needed = std::max<int>(needed, GetCell(r, c, resolve)->MeasurePreferredSize(dc, margin).cy);
            if (ShapeGeneration() != generation)
                break; // the owner changed the grid while it answered: the rest is not ours to fit
        }
        needed = ClampSizeTwips(needed);
        CRowData* data = GetRowByLogical(r);
        if (data && data->attri.size < needed) {
            data->attri.size = needed;
            changed = true;
        }
    }
    if (changed)
        OnRowsChanged(0, kAllFollowing);
    return changed;
}

bool CGridManager::RecalcWidths(int column, int count, int minimum, int maximum)
{
    // Widths stay within what a column can have, whatever limits the caller gave.
    minimum = ClampSizeTwips(minimum);
    maximum = ClampSizeTwips(maximum);
    const int first = std::max(column, 0);
    const int end = RunEnd(column, count, ColCount());
    if (first >= end)
        return false;
    MeasureContext dc(*this);
    const SIZE margin{PixelsToTwipsX(1), 0};
    const bool ask = AnswersDeferredValues();
    DeferredColumns deferred(*this, first, end);
    std::vector<int> needed(size_t(end - first), minimum);
    const auto measure = [&](int c, const CCellData& cell) {
        int& width = needed[size_t(c - first)];
        width = std::max<int>(width, cell.MeasurePreferredSize(dc, margin).cx);
    };
    // One pass over the rows: a row still reading as a shared row of cells only marks it, to
    // be measured once below; any other row is measured cell by cell.
    PerFill<signed char> marked(0);
    std::vector<int> sharedFills;
    const uint64_t generation = ShapeGeneration();
    for (int r = 0; r < RowCount(); ++r) {
        const LazyRow lazy = AskLazyRow(*this, deferred, r, ask);
        if (!lazy.shapeKept)
            return false; // the owner changed the grid while it answered: nothing is fitted
        if (lazy.fill >= 0) {
            if (!marked.Known(lazy.fill)) {
                marked[lazy.fill] = 1;
                sharedFills.push_back(lazy.fill);
            }
            continue;
        }
        const bool resolve = ask && !lazy.asked;
        for (int c = first; c < end; ++c) {
            const CCellData& cell = *GetCell(r, c, resolve);
            if (ShapeGeneration() != generation)
                return false;
            measure(c, cell);
        }
    }
    for (const int fill : sharedFills)
        for (int c = first; c < end; ++c)
            measure(c, SharedFillCell(fill, c));

    bool changed = false;
    for (int c = first; c < end; ++c) {
        CColData* data = GetColByLogical(c);
        const int width = needed[size_t(c - first)];
        if (!data || (data->attri.size == width && width == minimum))
            continue;
        const int fitted = std::min(width, maximum);
        if (data->attri.size != fitted) {
            data->attri.size = fitted;
            changed = true;
        }
    }
    if (changed)
        OnColsChanged(0, kAllFollowing);
    return changed;
}

} // namespace gridengine

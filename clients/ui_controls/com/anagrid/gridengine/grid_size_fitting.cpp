// Row heights and column widths fitted to their cells. A long grid's rows mostly have no
// cells of their own and read as one of a few shared rows of cells: those are measured once
// per shared row, so fitting a million lazy rows costs what its few distinct rows cost and
// gives no row cells of its own.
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

// Whether rows of `fill` read the same cells in the columns [first, end) once values are
// asked for: a deferred cell gets its value row by row.
bool SameForEveryRow(CGridManager& grid, int fill, int first, int end, bool resolve)
{
    if (!resolve)
        return true;
    for (int c = first; c < end; ++c)
        if (grid.SharedFillCell(fill, c).Type() == kCellDeferred)
            return false;
    return true;
}

} // namespace

bool CGridManager::RecalcHeights(int row, int count, bool ensureValues)
{
    MeasureContext dc(*this);
    const int lineHeight = FormatPool().GetFormat(FormatPool().DefaultHandle()).GetLineHeight(dc);
    const SIZE margin{0, PixelsToTwipsY(1)};
    const int columns = ColCount();
    // The height a shared row of cells needs, or -1 when its rows are measured one by one.
    PerFill<int> fillHeights(-2);
    const auto fillHeight = [&](int fill) {
        if (!fillHeights.Known(fill)) {
            int needed = -1;
            if (SameForEveryRow(*this, fill, 0, columns, ensureValues)) {
                needed = lineHeight;
                for (int c = 0; c < columns; ++c)
                    needed =
                        std::max<int>(needed, SharedFillCell(fill, c).MeasurePreferredSize(dc, margin).cy);
            }
            fillHeights[fill] = needed;
        }
        return fillHeights[fill];
    };
    bool changed = false;
    const int end = RunEnd(row, count, RowCount());
    for (int r = std::max(row, 0); r < end; ++r) {
        const int fill = SharedFillOfRow(r);
        int needed = fill >= 0 ? fillHeight(fill) : -1;
        if (needed < 0) {
            needed = lineHeight;
            for (int c = 0; c < columns; ++c)
                needed =
                    std::max<int>(needed, GetCell(r, c, ensureValues)->MeasurePreferredSize(dc, margin).cy);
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
    std::vector<int> needed(size_t(end - first), minimum);
    const auto measure = [&](int c, const CCellData& cell) {
        int& width = needed[size_t(c - first)];
        width = std::max<int>(width, cell.MeasurePreferredSize(dc, margin).cx);
    };
    // One pass over the rows: a row of a shared row of cells only marks it, to be measured
    // once below; any other row is measured cell by cell.
    enum : signed char { kUnknown, kShared, kRowByRow };
    PerFill<signed char> fills(kUnknown);
    std::vector<int> sharedFills;
    for (int r = 0; r < RowCount(); ++r) {
        const int fill = SharedFillOfRow(r);
        if (fill >= 0) {
            if (!fills.Known(fill)) {
                fills[fill] = SameForEveryRow(*this, fill, first, end, true) ? kShared : kRowByRow;
                if (fills[fill] == kShared)
                    sharedFills.push_back(fill);
            }
            if (fills[fill] == kShared)
                continue;
        }
        for (int c = first; c < end; ++c)
            measure(c, *GetCell(r, c, true));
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

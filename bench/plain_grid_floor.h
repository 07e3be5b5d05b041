// The floors of the grid engine's bookkeeping: the same rows and columns kept the plainest way,
// a vector of row heights with their running tops (rebuilt after a change of rows), a vector of
// column edges, and a format index per cell; a hit is a binary search over the tops or edges.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace bench
{

class PlainRows
{
  public:
    PlainRows(int rows, int height) : heights_(size_t(rows), height) { layOut(); }

    // The tops again after the heights changed.
    void layOut()
    {
        tops_.resize(heights_.size() + 1);
        tops_[0] = 0;
        for (size_t r = 0; r < heights_.size(); ++r)
            tops_[r + 1] = tops_[r] + heights_[r];
    }
    void erase(int first, int count)
    {
        heights_.erase(heights_.begin() + first, heights_.begin() + first + count);
        layOut();
    }
    void insert(int before, int count, int height)
    {
        heights_.insert(heights_.begin() + before, size_t(count), height);
        layOut();
    }
    int count() const { return int(heights_.size()); }
    int64_t total() const { return tops_.back(); }
    // The row under y pixels from the top of row `first` (-1 past the last).
    int rowAt(int first, int64_t y) const
    {
        const auto at = std::upper_bound(tops_.begin(), tops_.end(), tops_[size_t(first)] + y);
        const int row = int(at - tops_.begin()) - 1;
        return row < count() ? row : -1;
    }
    // Rows seen whole or in part in `pixels` from row `first`.
    int visibleFrom(int first, int pixels) const
    {
        const int last = rowAt(first, pixels - 1);
        return (last < 0 ? count() : last + 1) - first;
    }

  private:
    std::vector<int> heights_;
    std::vector<int64_t> tops_;
};

// Column edges: edges[c] the left of column c, edges[n] the right of the last.
inline int columnAt(const std::vector<int>& edges, int x)
{
    const auto at = std::upper_bound(edges.begin(), edges.end(), x);
    const int column = int(at - edges.begin()) - 1;
    return column < int(edges.size()) - 1 ? column : -1;
}

// A format index for every cell of rows x columns, one block of them set.
struct PlainFormats {
    int columns;
    std::vector<uint32_t> index;
    PlainFormats(int rows, int columns) : columns(columns), index(size_t(rows) * size_t(columns)) {}
    void setBlock(int row1, int column1, int row2, int column2, uint32_t format)
    {
        for (int r = row1; r <= row2; ++r)
            std::fill_n(index.begin() + std::ptrdiff_t(size_t(r) * size_t(columns) + size_t(column1)),
                        column2 - column1 + 1, format);
    }
};

} // namespace bench

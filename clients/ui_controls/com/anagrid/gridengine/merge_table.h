// Merged ranges of cells, searched with move-to-front: the range found for a cell goes
// to the head of the list. Nothing in the library fills a table; an owner (or a test) does.
#pragma once

#include <list>

namespace gridengine
{

struct CellRange {
    int column;
    int row;
    int columns;
    int rows;
    bool Contains(int r, int c) const
    {
        return r >= row && r < row + rows && c >= column && c < column + columns;
    }
};

class CMergeTable
{
  public:
    void Add(const CellRange& range) { ranges_.push_back(range); }
    // The range holding the cell, moved to the front; false when none does.
    bool Find(int row, int column, CellRange& range)
    {
        for (auto it = ranges_.begin(); it != ranges_.end(); ++it)
            if (it->Contains(row, column)) {
                ranges_.splice(ranges_.begin(), ranges_, it);
                range = ranges_.front();
                return true;
            }
        return false;
    }
    bool Empty() const { return ranges_.empty(); }

  private:
    std::list<CellRange> ranges_;
};

} // namespace gridengine

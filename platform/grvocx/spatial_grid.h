// A uniform grid over item boxes: finds the items near a point or inside a window among a
// million in microseconds, and takes items in and out one at a time, so that an index kept
// beside a drawing layer follows its edits instead of being built again. The items placed when
// the grid is sized lie packed in one array, cell after cell, so that indexing a background of
// millions of records costs a pass over their boxes and two over the cells they reach, not an
// allocation per cell; items inserted later go to lists of their own per cell.
#pragma once

#include "grvocx/geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <stop_token>
#include <unordered_map>
#include <vector>

namespace grvocx
{

class SpatialGrid
{
  public:
    using Slot = uint32_t;
    static constexpr Slot kNoSlot = UINT32_MAX;

    // Sizes the grid for the items and puts them in; gives each item's slot (kNoSlot for a
    // box that is empty or not finite, which is kept out).
    std::vector<Slot> build(const std::vector<std::pair<Box, unsigned>>& items);
    // The same for items that are the positions of their boxes (slot and id n: boxes[n]),
    // taking the boxes over instead of copying them. A build asked to stop ends soon after,
    // leaving the grid empty.
    void build(std::vector<Box> boxes, std::stop_token stop = {});
    void clear();
    // Adds one item; boxes that are empty or not finite are kept out (kNoSlot). Items outside
    // the extent the grid was sized for go to its border cells (cells are clamped to the
    // grid); when too many came after the build the grid sizes itself again (slots stay).
    Slot insert(const Box& box, unsigned id);
    void remove(Slot slot);
    size_t size() const { return live_; }
    // The box an item was placed with.
    const Box& box(Slot slot) const { return boxes_[slot]; }

    // Calls visit(id) for every item whose box may hold p within margin (each item once).
    void query(Point p, double margin, const std::function<void(unsigned)>& visit) const;
    // Calls visit(id) for every item whose box meets the window (each item once).
    void query(const Box& window, const std::function<void(unsigned)>& visit) const;
    // Appends to ids every item whose box meets the window, an item meeting several cells of
    // the window once for each: quicker than a query for many items, whose caller sorts them
    // and drops the repeats.
    void collect(const Box& window, std::vector<unsigned>& ids) const;
    // Calls visit(id) for every item whose box meets the window, walking all items in the
    // order of their slots (for a grid only built, the order of the items given to build):
    // cheaper than a query when the window covers much of the grid.
    void scan(const Box& window, const std::function<void(unsigned)>& visit) const;
    // Share of the grid's cells that the window covers (0 to 1): above a few tenths a walk
    // over all items is cheaper than a query.
    double coverage(const Box& window) const;

  private:
    struct Cells {
        int x0, x1, y0, y1;
    };
    Cells cellsOf(const Box& b) const;
    // An item's cells as the layout keeps them while it packs the items (cells are fewer than
    // 4096 a side); an item in none spans no row.
    struct Span {
        uint16_t x0, x1, y0, y1;
    };
    static constexpr Span kNoSpan{1, 0, 1, 0};
    double typicalSide() const;
    bool isLarge(const Cells& c) const;
    void place(Slot slot); // an inserted item, into the lists beside the packed cells
    void unplace(Slot slot);
    // Calls use(x, y, list) for every cell of c holding inserted items: through the few cells
    // that hold some when they are fewer than c's, else cell by cell.
    template <class Use> void eachAddedIn(const Cells& c, Use&& use) const;
    // Sizes the cells and places the items in them; false when asked to stop before the end.
    bool layout(const std::stop_token& stop = {});
    // Inline: a query asks them of every item it tests, and a call into the shared library
    // costs more than the sums.
    int cellX(double x) const
    {
        const double c = std::floor((x - extent_.minX) / cell_);
        return static_cast<int>(std::clamp(c, 0.0, static_cast<double>(cols_ - 1)));
    }
    int cellY(double y) const
    {
        const double c = std::floor((y - extent_.minY) / cell_);
        return static_cast<int>(std::clamp(c, 0.0, static_cast<double>(rows_ - 1)));
    }
    template <class Test> void visitCells(const Cells& c, Test&& test) const;
    template <class Test> void eachLarge(Test&& test) const;

    Box extent_;
    double cell_ = 1;
    int cols_ = 0, rows_ = 0;
    // Cell k's packed items are packed_[start_[k]] .. packed_[start_[k + 1] - 1] as laid out;
    // once an item was removed, packed_[start_[k]] .. packed_[start_[k] + packedCount_[k] - 1]
    // (a removal moves the cell's last one into its place). No counts before a removal.
    std::vector<uint32_t> start_;
    std::vector<uint32_t> packedCount_;
    std::vector<Slot> packed_;
    // The items inserted since the cells were sized, by cell: only the cells that hold some, so
    // that the first insertion into a grid of a million cells makes one list, not a million.
    std::unordered_map<size_t, std::vector<Slot>> added_;
    std::vector<Slot> large_; // items spanning many cells, always tested
    std::vector<Box> boxes_;  // by slot; an empty box is a free slot
    // By slot; empty while every item's id is its slot (inserted items too, as long as each
    // comes with the id of the slot it gets).
    std::vector<unsigned> ids_;
    unsigned idOf(Slot slot) const { return ids_.empty() ? slot : ids_[slot]; }
    std::vector<Slot> free_;
    size_t live_ = 0;
    size_t sinceLayout_ = 0; // items placed since the cells were sized
};

} // namespace grvocx

#include "grvocx/spatial_grid.h"

#include <algorithm>
#include <cmath>

namespace grvocx
{

namespace
{

constexpr long kLargeCells = 64; // an item over more cells than this is tested on every query

bool usable(const Box& b)
{
    return !b.empty() && std::isfinite(b.minX) && std::isfinite(b.maxX) && std::isfinite(b.minY) &&
           std::isfinite(b.maxY);
}

} // namespace

int SpatialGrid::cellX(double x) const
{
    const double c = std::floor((x - extent_.minX) / cell_);
    return static_cast<int>(std::clamp(c, 0.0, static_cast<double>(cols_ - 1)));
}

int SpatialGrid::cellY(double y) const
{
    const double c = std::floor((y - extent_.minY) / cell_);
    return static_cast<int>(std::clamp(c, 0.0, static_cast<double>(rows_ - 1)));
}

SpatialGrid::Cells SpatialGrid::cellsOf(const Box& b) const
{
    return {cellX(b.minX), cellX(b.maxX), cellY(b.minY), cellY(b.maxY)};
}

void SpatialGrid::clear()
{
    *this = SpatialGrid{};
}

std::vector<SpatialGrid::Slot> SpatialGrid::build(const std::vector<std::pair<Box, unsigned>>& items)
{
    clear();
    std::vector<Slot> slots;
    slots.reserve(items.size());
    boxes_.reserve(items.size());
    ids_.reserve(items.size());
    for (const auto& [box, id] : items) {
        if (!usable(box)) {
            slots.push_back(kNoSlot);
            continue;
        }
        slots.push_back(static_cast<Slot>(boxes_.size()));
        boxes_.push_back(box);
        ids_.push_back(id);
    }
    live_ = boxes_.size();
    layout();
    return slots;
}

// Sizes the cells for the live items (about one item a cell) and places every item.
void SpatialGrid::layout()
{
    extent_ = Box{};
    for (const Box& b : boxes_)
        extent_.merge(b);
    cells_.clear();
    large_.clear();
    cols_ = rows_ = 0;
    sinceLayout_ = 0;
    if (live_ == 0)
        return;
    const double w = extent_.maxX - extent_.minX, h = extent_.maxY - extent_.minY;
    const double side = std::sqrt(static_cast<double>(live_));
    cell_ = std::max({w, h, 1e-9}) / std::max(1.0, side);
    cols_ = std::clamp(static_cast<int>(w / cell_) + 1, 1, 4096);
    rows_ = std::clamp(static_cast<int>(h / cell_) + 1, 1, 4096);
    cell_ = std::max(w / cols_, h / rows_) * (1 + 1e-12) + 1e-12;
    cells_.assign(static_cast<size_t>(cols_) * rows_, {});
    for (Slot slot = 0; slot < boxes_.size(); ++slot)
        if (!boxes_[slot].empty())
            place(slot);
}

void SpatialGrid::place(Slot slot)
{
    const Cells c = cellsOf(boxes_[slot]);
    if (static_cast<long>(c.x1 - c.x0 + 1) * (c.y1 - c.y0 + 1) > kLargeCells) {
        large_.push_back(slot);
        return;
    }
    for (int y = c.y0; y <= c.y1; ++y)
        for (int x = c.x0; x <= c.x1; ++x)
            cells_[static_cast<size_t>(y) * cols_ + x].push_back(slot);
}

void SpatialGrid::unplace(Slot slot)
{
    auto drop = [slot](std::vector<Slot>& list) {
        auto it = std::find(list.begin(), list.end(), slot);
        if (it != list.end()) {
            *it = list.back();
            list.pop_back();
        }
    };
    const Cells c = cellsOf(boxes_[slot]);
    if (static_cast<long>(c.x1 - c.x0 + 1) * (c.y1 - c.y0 + 1) > kLargeCells) {
        drop(large_);
        return;
    }
    for (int y = c.y0; y <= c.y1; ++y)
        for (int x = c.x0; x <= c.x1; ++x)
            drop(cells_[static_cast<size_t>(y) * cols_ + x]);
}

SpatialGrid::Slot SpatialGrid::insert(const Box& box, unsigned id)
{
    if (!usable(box))
        return kNoSlot;
    Slot slot;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
        boxes_[slot] = box;
        ids_[slot] = id;
    } else {
        slot = static_cast<Slot>(boxes_.size());
        boxes_.push_back(box);
        ids_.push_back(id);
    }
    ++live_;
    // Items beyond the extent pile up in the border cells: size the grid again once as many
    // items came as it was sized for (so the cost spreads over the insertions).
    if (cols_ == 0 || ++sinceLayout_ > std::max<size_t>(1024, live_)) {
        layout();
        return slot;
    }
    place(slot);
    return slot;
}

void SpatialGrid::remove(Slot slot)
{
    if (slot >= boxes_.size() || boxes_[slot].empty())
        return;
    unplace(slot);
    boxes_[slot] = Box{};
    free_.push_back(slot);
    --live_;
}

template <class Test> void SpatialGrid::visitCells(const Cells& c, Test&& test) const
{
    for (Slot slot : large_)
        test(slot);
    // An item in several cells is tested only from the first cell it shares with the query.
    for (int y = c.y0; y <= c.y1; ++y)
        for (int x = c.x0; x <= c.x1; ++x)
            for (Slot slot : cells_[static_cast<size_t>(y) * cols_ + x]) {
                const Box& b = boxes_[slot];
                if (std::max(c.x0, cellX(b.minX)) == x && std::max(c.y0, cellY(b.minY)) == y)
                    test(slot);
            }
}

void SpatialGrid::query(Point p, double margin, const std::function<void(unsigned)>& visit) const
{
    if (cols_ == 0 || !std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(margin))
        return;
    const Box around{p.x - margin, p.y - margin, p.x + margin, p.y + margin};
    visitCells(cellsOf(around), [&](Slot slot) {
        if (boxes_[slot].contains(p, margin))
            visit(ids_[slot]);
    });
}

void SpatialGrid::query(const Box& window, const std::function<void(unsigned)>& visit) const
{
    if (cols_ == 0 || !usable(window))
        return;
    visitCells(cellsOf(window), [&](Slot slot) {
        const Box& b = boxes_[slot];
        if (b.minX <= window.maxX && b.maxX >= window.minX && b.minY <= window.maxY && b.maxY >= window.minY)
            visit(ids_[slot]);
    });
}

double SpatialGrid::coverage(const Box& window) const
{
    if (cols_ == 0 || !usable(window))
        return 0;
    const Cells c = cellsOf(window);
    return static_cast<double>(c.x1 - c.x0 + 1) * (c.y1 - c.y0 + 1) / (static_cast<double>(cols_) * rows_);
}

} // namespace grvocx

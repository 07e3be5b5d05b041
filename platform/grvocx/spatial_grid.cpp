#include "grvocx/spatial_grid.h"

#include "grvocx/parallel.h"

#include <algorithm>
#include <atomic>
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
    // Room for as many again by half: the first items inserted after the build move none.
    const size_t room = items.size() + items.size() / 2;
    boxes_.reserve(room);
    ids_.reserve(room);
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

void SpatialGrid::build(std::vector<Box> boxes, std::stop_token stop)
{
    clear();
    boxes_ = std::move(boxes);
    // An item's id is its slot: no list of ids until one is inserted with another.
    for (Slot slot = 0; slot < boxes_.size(); ++slot) {
        if (usable(boxes_[slot]))
            ++live_;
        else
            boxes_[slot] = Box{}; // kept out, like a removed item
    }
    if (!layout(stop))
        clear();
}

// The median of the longer sides of a sample of the live items' boxes.
double SpatialGrid::typicalSide() const
{
    constexpr size_t kSample = 1024;
    std::vector<double> sides;
    sides.reserve(kSample + 1);
    const size_t stride = std::max<size_t>(1, boxes_.size() / kSample);
    for (size_t slot = 0; slot < boxes_.size(); slot += stride)
        if (const Box& b = boxes_[slot]; !b.empty())
            sides.push_back(std::max(b.maxX - b.minX, b.maxY - b.minY));
    if (sides.empty())
        return 0;
    auto middle = sides.begin() + static_cast<long>(sides.size() / 2);
    std::nth_element(sides.begin(), middle, sides.end());
    return *middle;
}

bool SpatialGrid::isLarge(const Cells& c) const
{
    return static_cast<long>(c.x1 - c.x0 + 1) * (c.y1 - c.y0 + 1) > kLargeCells;
}

// Sizes the cells for the live items (about one item a cell) and packs every item into them:
// one pass counts the items of each cell, the next puts them in place.
bool SpatialGrid::layout(const std::stop_token& stop)
{
    extent_ = Box{};
    for (const Box& b : boxes_)
        extent_.merge(b);
    start_.clear();
    packedCount_.clear();
    packed_.clear();
    added_.clear();
    large_.clear();
    cols_ = rows_ = 0;
    sinceLayout_ = 0;
    if (live_ == 0)
        return true;
    const double w = extent_.maxX - extent_.minX, h = extent_.maxY - extent_.minY;
    const double side = std::sqrt(static_cast<double>(live_));
    // About one item a cell, but never smaller than a typical item: items denser than their
    // size would otherwise each lie in dozens of cells, or in none but the list of large ones
    // that every query tests.
    cell_ = std::max({w, h, 1e-9}) / std::max(1.0, side);
    cell_ = std::max(cell_, typicalSide());
    cols_ = std::clamp(static_cast<int>(w / cell_) + 1, 1, 4096);
    rows_ = std::clamp(static_cast<int>(h / cell_) + 1, 1, 4096);
    cell_ = std::max(w / cols_, h / rows_) * (1 + 1e-12) + 1e-12;
    const size_t cells = static_cast<size_t>(cols_) * rows_;
    // Each item's cells are worked out once, in slices side by side; the passes below then read
    // them, a quarter of a box each, instead of working them out again on every thread. Large
    // items are listed here, in slot order, and left out of the cells like removed ones.
    std::vector<Span> spans(boxes_.size());
    {
        std::vector<std::vector<Slot>> largeBySlice(threadsFor(boxes_.size()));
        inSlices(boxes_.size(), [&](size_t first, size_t last, size_t t) {
            for (size_t slot = first; slot < last; ++slot) {
                if (slot % 65536 == 0 && stop.stop_requested())
                    return;
                Span& s = spans[slot];
                if (boxes_[slot].empty()) {
                    s = kNoSpan;
                    continue;
                }
                const Cells c = cellsOf(boxes_[slot]);
                if (isLarge(c)) {
                    largeBySlice[t].push_back(static_cast<Slot>(slot));
                    s = kNoSpan;
                    continue;
                }
                s = {static_cast<uint16_t>(c.x0), static_cast<uint16_t>(c.x1), static_cast<uint16_t>(c.y0),
                     static_cast<uint16_t>(c.y1)};
            }
        });
        if (stop.stop_requested())
            return false;
        for (const auto& slice : largeBySlice)
            large_.insert(large_.end(), slice.begin(), slice.end());
    }
    // On several threads for a large grid, each with its own band of rows of cells: every
    // thread goes through all the items in slot order and takes those reaching into its rows,
    // so no two threads touch one cell and each cell lists its items in slot order, as one
    // thread alone lists them.
    const size_t threads = std::min<size_t>(threadsFor(boxes_.size()), static_cast<size_t>(rows_));
    auto eachItem = [&](auto&& use) {
        onThreads(threads, [&](size_t t) {
            const int top = static_cast<int>(rows_ * t / threads),
                      end = static_cast<int>(rows_ * (t + 1) / threads);
            for (Slot slot = 0; slot < spans.size(); ++slot) {
                if (slot % 65536 == 0 && stop.stop_requested())
                    return;
                const Span s = spans[slot];
                for (int y = std::max<int>(s.y0, top); y <= std::min<int>(s.y1, end - 1); ++y)
                    for (int x = s.x0; x <= s.x1; ++x)
                        use(static_cast<size_t>(y) * cols_ + x, slot);
            }
        });
    };
    // The counts go where the cells will start (no array of counts beside the starts): cell
    // k's count into start_[k + 1], summed up into the starts; the second pass puts each item
    // at its cell's start and moves the start on, which leaves start_[k] where cell k + 1
    // starts, so the starts are then moved up by one place.
    start_.assign(cells + 1, 0);
    eachItem([&](size_t k, Slot) { ++start_[k + 1]; });
    if (stop.stop_requested())
        return false;
    for (size_t k = 0; k < cells; ++k)
        start_[k + 1] += start_[k];
    packed_.resize(start_[cells]);
    eachItem([&](size_t k, Slot slot) { packed_[start_[k]++] = slot; });
    if (stop.stop_requested())
        return false;
    std::copy_backward(start_.begin(), start_.end() - 2, start_.end() - 1);
    start_[0] = 0;
    return !stop.stop_requested();
}

void SpatialGrid::place(Slot slot)
{
    const Cells c = cellsOf(boxes_[slot]);
    if (isLarge(c)) {
        large_.push_back(slot);
        return;
    }
    for (int y = c.y0; y <= c.y1; ++y)
        for (int x = c.x0; x <= c.x1; ++x)
            added_[static_cast<size_t>(y) * cols_ + x].push_back(slot);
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
    if (isLarge(c)) {
        drop(large_);
        return;
    }
    for (int y = c.y0; y <= c.y1; ++y)
        for (int x = c.x0; x <= c.x1; ++x) {
            const size_t k = static_cast<size_t>(y) * cols_ + x;
            if (packedCount_.empty()) // the first removal since the layout
                for (size_t cell = 0; cell + 1 < start_.size(); ++cell)
                    packedCount_.push_back(start_[cell + 1] - start_[cell]);
            Slot* first = packed_.data() + start_[k];
            Slot* last = first + packedCount_[k];
            Slot* it = std::find(first, last, slot);
            if (it != last) {
                *it = *(last - 1);
                --packedCount_[k];
            } else if (const auto list = added_.find(k); list != added_.end()) {
                drop(list->second);
                if (list->second.empty())
                    added_.erase(list);
            }
        }
}

SpatialGrid::Slot SpatialGrid::insert(const Box& box, unsigned id)
{
    if (!usable(box))
        return kNoSlot;
    Slot slot;
    // While every item's id is its slot, an item whose id is the next slot takes that one: a
    // free slot would make the ids differ and the list of them be written out, one for every
    // item, at the first edit after a large layer was indexed.
    const bool nextSlot = ids_.empty() && id == boxes_.size();
    if (!free_.empty() && !nextSlot) {
        slot = free_.back();
        free_.pop_back();
        boxes_[slot] = box;
    } else {
        slot = static_cast<Slot>(boxes_.size());
        boxes_.push_back(box);
    }
    if (ids_.empty() && id != slot) { // ids were the slots so far: they are written out now
        ids_.resize(boxes_.size());
        for (Slot s = 0; s < ids_.size(); ++s)
            ids_[s] = s;
    }
    if (!ids_.empty()) {
        ids_.resize(boxes_.size());
        ids_[slot] = id;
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

template <class Use> void SpatialGrid::eachAddedIn(const Cells& c, Use&& use) const
{
    if (added_.empty())
        return;
    const size_t cells = static_cast<size_t>(c.x1 - c.x0 + 1) * static_cast<size_t>(c.y1 - c.y0 + 1);
    if (added_.size() < cells) {
        for (const auto& [k, list] : added_) {
            const int x = static_cast<int>(k % static_cast<size_t>(cols_)),
                      y = static_cast<int>(k / static_cast<size_t>(cols_));
            if (x >= c.x0 && x <= c.x1 && y >= c.y0 && y <= c.y1)
                use(x, y, list);
        }
        return;
    }
    for (int y = c.y0; y <= c.y1; ++y)
        for (int x = c.x0; x <= c.x1; ++x)
            if (const auto list = added_.find(static_cast<size_t>(y) * cols_ + x); list != added_.end())
                use(x, y, list->second);
}

template <class Test> void SpatialGrid::eachLarge(Test&& test) const
{
    // Every query tests them, their boxes scattered by slot: the first query after a large
    // layer was read finds none of them in the cache, so each is asked of memory a few items
    // ahead of its test rather than waited for one by one.
    constexpr size_t kAhead = 8;
    for (size_t i = 0; i < large_.size(); ++i) {
        if (i + kAhead < large_.size())
            __builtin_prefetch(&boxes_[large_[i + kAhead]]);
        test(large_[i]);
    }
}

template <class Test> void SpatialGrid::visitCells(const Cells& c, Test&& test) const
{
    eachLarge(test);
    // An item in several cells is tested only from the first cell it shares with the query.
    auto visit = [&](Slot slot, int x, int y) {
        const Box& b = boxes_[slot];
        if (std::max(c.x0, cellX(b.minX)) == x && std::max(c.y0, cellY(b.minY)) == y)
            test(slot);
    };
    for (int y = c.y0; y <= c.y1; ++y)
        for (int x = c.x0; x <= c.x1; ++x) {
            const size_t k = static_cast<size_t>(y) * cols_ + x;
            const Slot* first = packed_.data() + start_[k];
            const uint32_t count = packedCount_.empty() ? start_[k + 1] - start_[k] : packedCount_[k];
            // Boxes lie in the order of their slots, scattered against the cell's: each is
            // asked of memory a few items ahead of its test.
            constexpr uint32_t kAhead = 8;
            for (uint32_t i = 0; i < count; ++i) {
                if (i + kAhead < count)
                    __builtin_prefetch(&boxes_[first[i + kAhead]]);
                visit(first[i], x, y);
            }
        }
    eachAddedIn(c, [&](int x, int y, const std::vector<Slot>& list) {
        for (Slot slot : list)
            visit(slot, x, y);
    });
}

void SpatialGrid::query(Point p, double margin, const std::function<void(unsigned)>& visit) const
{
    if (cols_ == 0 || !std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(margin))
        return;
    const Box around{p.x - margin, p.y - margin, p.x + margin, p.y + margin};
    visitCells(cellsOf(around), [&](Slot slot) {
        if (boxes_[slot].contains(p, margin))
            visit(idOf(slot));
    });
}

void SpatialGrid::query(const Box& window, const std::function<void(unsigned)>& visit) const
{
    if (cols_ == 0 || !usable(window))
        return;
    visitCells(cellsOf(window), [&](Slot slot) {
        const Box& b = boxes_[slot];
        if (b.minX <= window.maxX && b.maxX >= window.minX && b.minY <= window.maxY && b.maxY >= window.minY)
            visit(idOf(slot));
    });
}

void SpatialGrid::collect(const Box& window, std::vector<unsigned>& ids) const
{
    if (cols_ == 0 || !usable(window))
        return;
    auto take = [&](Slot slot) {
        const Box& b = boxes_[slot];
        if (b.minX <= window.maxX && b.maxX >= window.minX && b.minY <= window.maxY && b.maxY >= window.minY)
            ids.push_back(idOf(slot));
    };
    eachLarge(take);
    const Cells c = cellsOf(window);
    for (int y = c.y0; y <= c.y1; ++y)
        for (int x = c.x0; x <= c.x1; ++x) {
            const size_t k = static_cast<size_t>(y) * cols_ + x;
            const Slot* first = packed_.data() + start_[k];
            const uint32_t count = packedCount_.empty() ? start_[k + 1] - start_[k] : packedCount_[k];
            // A cell with cells of the window on all four sides lies inside the window, and so
            // meets every item placed in it (the cell of an item and of the window's edges are
            // found by the same sums): its items are taken without a look at their boxes.
            if (x > c.x0 && x < c.x1 && y > c.y0 && y < c.y1) {
                for (uint32_t i = 0; i < count; ++i)
                    ids.push_back(idOf(first[i]));
                continue;
            }
            constexpr uint32_t kAhead = 8;
            for (uint32_t i = 0; i < count; ++i) {
                if (i + kAhead < count)
                    __builtin_prefetch(&boxes_[first[i + kAhead]]);
                take(first[i]);
            }
        }
    eachAddedIn(c, [&](int x, int y, const std::vector<Slot>& list) {
        const bool inside = x > c.x0 && x < c.x1 && y > c.y0 && y < c.y1;
        for (Slot slot : list)
            if (inside)
                ids.push_back(idOf(slot));
            else
                take(slot);
    });
}

void SpatialGrid::scan(const Box& window, const std::function<void(unsigned)>& visit) const
{
    for (Slot slot = 0; slot < boxes_.size(); ++slot) {
        const Box& b = boxes_[slot];
        if (!b.empty() && b.minX <= window.maxX && b.maxX >= window.minX && b.minY <= window.maxY &&
            b.maxY >= window.minY)
            visit(idOf(slot));
    }
}

double SpatialGrid::coverage(const Box& window) const
{
    if (cols_ == 0 || !usable(window))
        return 0;
    const Cells c = cellsOf(window);
    return static_cast<double>(c.x1 - c.x0 + 1) * (c.y1 - c.y0 + 1) / (static_cast<double>(cols_) * rows_);
}

} // namespace grvocx

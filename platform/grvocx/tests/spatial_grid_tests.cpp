// The spatial grid (its query, collect and scan) against a plain scan over the same boxes,
// while items come and go and land outside the extent the grid was sized for.
#include "grvocx/spatial_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <random>
#include <stop_token>

namespace grvocx::test
{
namespace
{

bool meets(const Box& a, const Box& b)
{
    return a.minX <= b.maxX && a.maxX >= b.minX && a.minY <= b.maxY && a.maxY >= b.minY;
}

// What collect gives, sorted and each once.
std::vector<unsigned> distinct(std::vector<unsigned> ids)
{
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

// Built from items with their ids, or from boxes that are their own ids (positions).
class grvocxSpatialGrid : public ::testing::TestWithParam<bool>
{
};

TEST_P(grvocxSpatialGrid, FindsWhatAScanFindsWhileItemsComeAndGo)
{
    const bool byPosition = GetParam();
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> inside(0, 100), size(0, 3), beyond(-300, 400);
    auto box = [&](bool far) {
        const double x = far ? beyond(rng) : inside(rng), y = far ? beyond(rng) : inside(rng);
        const double big = rng() % 50 == 0 ? 80 : 0; // some span most of the grid
        return Box{x, y, x + size(rng) + big, y + size(rng)};
    };
    std::map<unsigned, std::pair<Box, SpatialGrid::Slot>> live; // id -> box, slot
    std::vector<std::pair<Box, unsigned>> first;
    for (unsigned id = 0; id < 500; ++id)
        first.push_back({box(false), id});
    first.push_back({Box{}, 500});             // empty: kept out
    first.push_back({Box{0, 0, NAN, 1}, 501}); // not finite: kept out
    SpatialGrid grid;
    std::vector<SpatialGrid::Slot> slots;
    if (byPosition) {
        std::vector<Box> boxes;
        for (const auto& [b, id] : first)
            boxes.push_back(b);
        grid.build(boxes);
        for (unsigned id = 0; id < 500; ++id)
            slots.push_back(id);
    } else {
        slots = grid.build(first);
        ASSERT_EQ(slots.size(), first.size());
        EXPECT_EQ(slots[500], SpatialGrid::kNoSlot);
        EXPECT_EQ(slots[501], SpatialGrid::kNoSlot);
    }
    EXPECT_EQ(grid.size(), 500u) << "the empty and the endless box kept out";
    for (unsigned id = 0; id < 500; ++id)
        live[id] = {first[id].first, slots[id]};

    unsigned next = 1000;
    for (int round = 0; round < 3000; ++round) {
        // Mostly inserts beyond the extent and removals: the grid has to size itself again.
        if (rng() % 3 != 0 || live.empty()) {
            const Box b = box(rng() % 2 == 0);
            live[next] = {b, grid.insert(b, next)};
            ++next;
        } else {
            auto it = std::next(live.begin(), static_cast<long>(rng() % live.size()));
            grid.remove(it->second.second);
            live.erase(it);
        }
        if (round % 100 != 0)
            continue;
        ASSERT_EQ(grid.size(), live.size());
        for (int q = 0; q < 20; ++q) {
            const Box window = box(rng() % 2 == 0);
            const Point p{window.minX, window.minY};
            std::vector<unsigned> byGrid, byScan, pointByGrid, pointByScan, byWalk, collected;
            grid.query(window, [&](unsigned id) { byGrid.push_back(id); });
            grid.scan(window, [&](unsigned id) { byWalk.push_back(id); });
            grid.collect(window, collected);
            grid.query(p, 0.5, [&](unsigned id) { pointByGrid.push_back(id); });
            for (const auto& [id, item] : live) {
                if (meets(item.first, window))
                    byScan.push_back(id);
                if (item.first.contains(p, 0.5))
                    pointByScan.push_back(id);
            }
            std::sort(byGrid.begin(), byGrid.end());
            std::sort(byWalk.begin(), byWalk.end());
            ASSERT_EQ(byWalk, byScan) << "round " << round;
            std::sort(pointByGrid.begin(), pointByGrid.end());
            ASSERT_EQ(byGrid, byScan) << "round " << round; // each item once
            ASSERT_EQ(pointByGrid, pointByScan) << "round " << round;
            ASSERT_EQ(distinct(collected), byScan) << "round " << round;
        }
    }
}

// A grid of many items is laid out by several threads: it still finds what a scan finds, each
// item once, and a cell lists its items in their order (a small window's finds among the items
// in cells come in it; the few spanning many cells, and so listed apart, come first).
TEST(grvocxSpatialGridLarge, ALayoutOnSeveralThreadsFindsWhatAScanFindsInOrder)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> at(0, 1000), size(0, 4);
    std::vector<Box> boxes;
    auto spansMany = [](const Box& b) { return b.maxX - b.minX > 100; };
    for (int i = 0; i < 150000; ++i) {
        const double x = at(rng), y = at(rng);
        const double wide = i % 1000 == 999 ? 300 : 0;
        boxes.push_back({x, y, x + size(rng) + wide, y + size(rng)});
    }
    boxes[70000] = Box{}; // a hole, as a removed item leaves
    SpatialGrid grid;
    grid.build(boxes);
    for (int q = 0; q < 200; ++q) {
        const double x = at(rng), y = at(rng), side = q % 10 == 0 ? 40 : 0.01;
        const Box window{x, y, x + side, y + side};
        std::vector<unsigned> byGrid, byScan, collected;
        grid.query(window, [&](unsigned id) { byGrid.push_back(id); });
        grid.collect(window, collected);
        for (unsigned id = 0; id < boxes.size(); ++id)
            if (meets(boxes[id], window))
                byScan.push_back(id);
        if (side < 1) {
            std::vector<unsigned> inCells;
            std::copy_if(byGrid.begin(), byGrid.end(), std::back_inserter(inCells),
                         [&](unsigned id) { return !spansMany(boxes[id]); });
            EXPECT_TRUE(std::is_sorted(inCells.begin(), inCells.end())) << "query " << q;
        }
        std::sort(byGrid.begin(), byGrid.end());
        ASSERT_EQ(byGrid, byScan) << "query " << q;
        ASSERT_EQ(distinct(collected), byScan) << "query " << q; // the cells inside taken whole
    }
}

// Items inserted after a build by position come with the slot they get as their id (as a
// renderer's items do), until one comes with another id, here into a freed slot: every item is
// found by the id it was given, before and after.
TEST(grvocxSpatialGridIds, ItemsInsertedWithTheirSlotsOrOtherIdsAreFoundByTheirIds)
{
    std::map<unsigned, Box> live;
    std::vector<Box> boxes;
    for (unsigned i = 0; i < 100; ++i)
        boxes.push_back(live[i] = Box{i * 1.0, 0, i + 0.5, 1});
    SpatialGrid grid;
    grid.build(boxes);
    auto expectFound = [&](const char* when) {
        std::vector<unsigned> all, expected;
        grid.query(Box{-1000, -1000, 1000, 1000}, [&](unsigned id) { all.push_back(id); });
        for (const auto& [id, box] : live) {
            expected.push_back(id);
            std::vector<unsigned> at;
            grid.query(Point{box.minX + 0.25, box.minY + 0.25}, 0,
                       [&](unsigned found) { at.push_back(found); });
            EXPECT_EQ(at, std::vector<unsigned>{id}) << when;
        }
        std::sort(all.begin(), all.end());
        EXPECT_EQ(all, expected) << when;
    };
    for (unsigned id = 100; id < 110; ++id)
        EXPECT_EQ(grid.insert(live[id] = Box{id * 1.0, 2, id + 0.5, 3}, id), id);
    expectFound("ids that are their slots");
    grid.remove(5);
    live.erase(5);
    EXPECT_EQ(grid.insert(live[777] = Box{5, 5, 5.5, 6}, 777), 5u) << "the freed slot taken again";
    EXPECT_EQ(grid.insert(live[111] = Box{300, 0, 300.5, 1}, 111), 110u);
    expectFound("ids of their own");
}

TEST(grvocxSpatialGridLarge, ABuildAskedToStopLeavesAnEmptyGridThatCanBeBuiltAgain)
{
    std::vector<Box> boxes;
    for (int i = 0; i < 100000; ++i)
        boxes.push_back({i * 0.01, 0, i * 0.01 + 0.5, 1});
    std::stop_source closing;
    closing.request_stop();
    SpatialGrid grid;
    grid.build(boxes, closing.get_token());
    size_t found = 0;
    grid.query(Box{0, 0, 1000, 1}, [&](unsigned) { ++found; });
    EXPECT_EQ(found, 0u);
    grid.build(boxes);
    grid.query(Box{0, 0, 1000, 1}, [&](unsigned) { ++found; });
    EXPECT_EQ(found, boxes.size());
}

INSTANTIATE_TEST_SUITE_P(Builds, grvocxSpatialGrid, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "ByPosition" : "ByItem"; });

} // namespace
} // namespace grvocx::test

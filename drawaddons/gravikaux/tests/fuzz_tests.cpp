// Random polygons and polylines through the cut: every answer is a result code, never a crash
// or a hang, and a done cut keeps the polygon's area.
#include "gravikaux/polygon_cut.h"
#include "gravikaux/tests/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace gravikaux
{
namespace
{

constexpr unsigned kSeed = 20240611;
constexpr int kRounds = 3000;

std::vector<NttVertex> randomPoints(std::mt19937& rng, int count, double spread)
{
    std::uniform_real_distribution<double> coord(-spread, spread);
    std::uniform_int_distribution<int> grid(-4, 4);
    std::vector<NttVertex> pts;
    for (int i = 0; i < count; ++i) {
        // Half the points on a coarse grid, so that lines meet vertices and edges exactly.
        if (rng() % 2)
            pts.push_back({coord(rng), coord(rng)});
        else
            pts.push_back({grid(rng) * spread / 4, grid(rng) * spread / 4});
    }
    return pts;
}

// A star-shaped ring around the origin: always simple.
std::vector<NttVertex> starRing(std::mt19937& rng, int count)
{
    std::uniform_real_distribution<double> radius(2, 10);
    std::vector<NttVertex> ring;
    for (int i = 0; i < count; ++i) {
        const double a = 2 * M_PI * i / count;
        const double r = radius(rng);
        ring.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return ring;
}

// simple: a ring that does not cross itself, with a hole well inside it.
NttRecordPtr randomPolygon(std::mt19937& rng, bool& simple)
{
    const int shape = rng() % 4;
    simple = shape == 0;
    std::vector<NttVertex> vertices;
    std::vector<NttContour> table;
    auto add = [&](const std::vector<NttVertex>& ring, int16_t kind) {
        table.push_back({static_cast<int32_t>(vertices.size()), static_cast<int32_t>(ring.size()), kind});
        vertices.insert(vertices.end(), ring.begin(), ring.end());
    };
    if (shape == 0) { // simple, sometimes with a hole
        add(starRing(rng, 3 + rng() % 12), kContourOuter);
        if (rng() % 2)
            add({{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}, kContourHole);
    } else if (shape == 1) { // anything, self-intersections included
        add(randomPoints(rng, 1 + rng() % 10, 10), kContourOuter);
    } else if (shape == 2) { // degenerate: repeated or collinear vertices
        add({{0, 0}, {5, 0}, {5, 0}, {10, 0}}, kContourOuter);
    } else { // a damaged contour table
        add(randomPoints(rng, 4, 10), kContourOuter);
        table.push_back(
            {static_cast<int32_t>(rng() % 8) - 2, static_cast<int32_t>(rng() % 10), kContourHole});
    }
    return makePolygonRecord(std::move(vertices), std::move(table));
}

TEST(GravikauxFuzz, PcCutOnRandomPolygonsAndPolylines)
{
    std::mt19937 rng(kSeed);
    CMolvexCtrl ctrl;
    int done = 0;
    for (int round = 0; round < kRounds; ++round) {
        bool simple = false;
        auto polygon = randomPolygon(rng, simple);
        auto line = makePolylineRecord(randomPoints(rng, rng() % 6, 14));
        NttRecord *r1 = nullptr, *r2 = nullptr;
        const int32_t result = ctrl.PCCut(polygon.get(), line.get(), r1, r2);
        ASSERT_TRUE(result == 0 || result == 1 || result == -1 || result == -2) << "round " << round;
        if (result != 0) {
            ASSERT_EQ(r1, nullptr);
            ASSERT_EQ(r2, nullptr);
            continue;
        }
        ++done;
        ASSERT_NE(r1, nullptr);
        ASSERT_NE(r2, nullptr);
        if (simple) {
            // Two pieces of a valid polygon make up the polygon.
            const double whole = testing::areaOf(polygon.get());
            EXPECT_NEAR(testing::areaOf(r1) + testing::areaOf(r2), whole, 1e-4 * (1 + whole))
                << "round " << round;
        }
        ctrl.PCFree(r1);
        ctrl.PCFree(r2);
    }
    EXPECT_GT(done, kRounds / 50); // the generator does reach real cuts
}

TEST(GravikauxFuzz, CutPolygonByPolylineWithRandomReferencePoints)
{
    std::mt19937 rng(kSeed + 1);
    std::uniform_real_distribution<double> coord(-12, 12);
    for (int round = 0; round < kRounds; ++round) {
        bool simple = false;
        auto polygon = randomPolygon(rng, simple);
        auto line = makePolylineRecord(randomPoints(rng, rng() % 6, 14));
        NttRecordPtr first, second;
        const int result =
            CutPolygonByPolyline(polygon.get(), line.get(), coord(rng), coord(rng), first, second);
        ASSERT_TRUE(result == 0 || result == 1);
        ASSERT_EQ(first != nullptr, result == 0);
        ASSERT_EQ(second != nullptr, result == 0);
    }
}

} // namespace
} // namespace gravikaux

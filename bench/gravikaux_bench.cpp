// Dividing a room with many vertices (a round room drawn as a ring of 10,000 to 40,000 points)
// by a straight cut across it, as the plan's room division asks the split control with the
// tolerance it sets (0.001):
//  - PCCut as a whole: the cut into two rings, the validity of both, the combination with
//    the room into the two pieces handed out;
//  - each part alone: the cut, the validity check of one piece, the combination.
// Counters: vertices of the room, and pieces of each kind handed out (1 each when nothing
// without area is left over). Every row runs beside its floor in the same iterations (the same
// ring divided by a plain loop and by Clipper called directly, see gravikaux_floor.h; for the
// combination, Clipper's four boolean operations, quadratic in the outline both rings share)
// and prints median_ms, floor_ms and ratio.
#include "gravikaux_floor.h"
#include "paired_timing.h"

#include "gravikaux/molvex_ctrl.h"
#include "gravikaux/polygon_cut.h"
#include "gravikaux/polygon_services.h"

#include <benchmark/benchmark.h>

#include <cmath>

using namespace gravikaux;

namespace
{

constexpr double kRoomTolerance = 0.001;

NttRecordPtr roundRoom(int vertices)
{
    std::vector<NttVertex> ring;
    for (int i = 0; i < vertices; ++i) {
        const double a = 2 * M_PI * i / vertices;
        ring.push_back({10 * std::cos(a), 10 * std::sin(a)});
    }
    return makePolygonRecord(std::move(ring), {{0, vertices, kContourOuter}});
}

const bench::FloorPoint kCutFrom{0.1234567, -11}, kCutTo{0.3345, 11.1};

NttRecordPtr cutLine()
{
    return makePolylineRecord({{kCutFrom.x, kCutFrom.y}, {kCutTo.x, kCutTo.y}});
}

// The ring of a polygon record's first contour, as the floor takes it.
bench::FloorRing ringOf(const NttRecord* record)
{
    const NttPolygon& p = *record->polygon();
    const NttContour& c = p.contours.front();
    bench::FloorRing ring;
    for (int32_t i = 0; i < c.count; ++i)
        ring.push_back({p.vertices[c.start + i].x, p.vertices[c.start + i].y});
    return ring;
}

void BM_PCCut(benchmark::State& state)
{
    const auto room = roundRoom(static_cast<int>(state.range(0)));
    const auto line = cutLine();
    CMolvexCtrl ctrl;
    ctrl.SetTolerance(kRoomTolerance);
    const bench::FloorRing ring = ringOf(room.get());
    size_t inside = 0, outside = 0, floorIslands = 0;
    bench::Paired paired;
    for (auto _ : state) {
        paired.run(
            state,
            [&] {
                NttRecord *a = nullptr, *b = nullptr;
                if (ctrl.PCCut(room.get(), line.get(), a, b) != 0)
                    state.SkipWithError("the cut failed");
                inside = a ? a->polygon()->contours.size() : 0;
                outside = b ? b->polygon()->contours.size() : 0;
                ctrl.PCFree(a);
                ctrl.PCFree(b);
            },
            [&] { floorIslands = bench::divideRing(ring, kCutFrom, kCutTo); });
    }
    if (floorIslands == 0)
        state.SkipWithError("the floor's cut failed");
    paired.report(state);
    state.counters["vertices"] = static_cast<double>(state.range(0));
    state.counters["inside_islands"] = static_cast<double>(inside);
    state.counters["outside_islands"] = static_cast<double>(outside);
}
BENCHMARK(BM_PCCut)->Arg(10000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_CutOnly(benchmark::State& state)
{
    const auto room = roundRoom(static_cast<int>(state.range(0)));
    const auto line = cutLine();
    const bench::FloorRing ring = ringOf(room.get());
    bench::Paired paired;
    for (auto _ : state) {
        paired.run(
            state,
            [&] {
                NttRecordPtr first, second;
                benchmark::DoNotOptimize(CutPolygonByPolyline(room.get(), line.get(), 0, 0, first, second));
            },
            [&] {
                bench::FloorRing left, right;
                benchmark::DoNotOptimize(bench::cutRingByLine(ring, kCutFrom, kCutTo, left, right));
            });
    }
    paired.report(state);
}
BENCHMARK(BM_CutOnly)->Arg(40000)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_CheckPiece(benchmark::State& state)
{
    const auto room = roundRoom(static_cast<int>(state.range(0)));
    NttRecordPtr first, second;
    CutPolygonByPolyline(room.get(), cutLine().get(), 0, 0, first, second);
    const bench::FloorRing piece = ringOf(first.get());
    bench::Paired paired;
    for (auto _ : state) {
        paired.run(
            state, [&] { benchmark::DoNotOptimize(CheckPolygon(kRoomTolerance, first.get())); },
            [&] { benchmark::DoNotOptimize(bench::ringIsValid(piece, kRoomTolerance)); });
    }
    paired.report(state);
}
BENCHMARK(BM_CheckPiece)->Arg(40000)->Unit(benchmark::kMillisecond)->UseManualTime();

// The floor is Clipper called directly on the same two rings, once for each of the four results
// a combination hands out: base ∩ cutter, base − cutter, cutter − base and the merged outline.
void BM_Combine(benchmark::State& state)
{
    const auto room = roundRoom(static_cast<int>(state.range(0)));
    NttRecordPtr first, second;
    CutPolygonByPolyline(room.get(), cutLine().get(), 0, 0, first, second);
    const ClipperLib::Path piece = bench::toClipperPath(ringOf(first.get()));
    const ClipperLib::Path whole = bench::toClipperPath(ringOf(room.get()));
    bench::Paired paired;
    for (auto _ : state)
        paired.run(
            state, [&] { benchmark::DoNotOptimize(Combine(kRoomTolerance, first.get(), room.get())); },
            [&] {
                size_t islands = 0;
                islands += bench::clipperIslands(ClipperLib::ctIntersection, whole, piece).size();
                islands += bench::clipperIslands(ClipperLib::ctDifference, whole, piece).size();
                islands += bench::clipperIslands(ClipperLib::ctDifference, piece, whole).size();
                islands += bench::clipperIslands(ClipperLib::ctUnion, whole, piece).size();
                benchmark::DoNotOptimize(islands);
            });
    paired.report(state);
}
BENCHMARK(BM_Combine)->Arg(40000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

} // namespace

BENCHMARK_MAIN();

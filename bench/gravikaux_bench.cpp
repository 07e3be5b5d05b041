// Dividing a room with many vertices (a round room drawn as a ring of 10,000 to 40,000 points)
// by a straight cut across it, as the plan's room division asks the split control with the
// tolerance it sets (0.001):
//  - PCCut as a whole: the cut into two rings, the validity of both, the combination with
//    the room into the two pieces handed out;
//  - each part alone: the cut, the validity check of one piece, the combination.
// Counters: vertices of the room, and pieces of each kind handed out (1 each when nothing
// without area is left over).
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

NttRecordPtr cutLine()
{
    return makePolylineRecord({{0.1234567, -11}, {0.3345, 11.1}});
}

void BM_PCCut(benchmark::State& state)
{
    const auto room = roundRoom(static_cast<int>(state.range(0)));
    const auto line = cutLine();
    CMolvexCtrl ctrl;
    ctrl.SetTolerance(kRoomTolerance);
    size_t inside = 0, outside = 0;
    for (auto _ : state) {
        NttRecord *a = nullptr, *b = nullptr;
        if (ctrl.PCCut(room.get(), line.get(), a, b) != 0)
            state.SkipWithError("the cut failed");
        inside = a ? a->polygon()->contours.size() : 0;
        outside = b ? b->polygon()->contours.size() : 0;
        ctrl.PCFree(a);
        ctrl.PCFree(b);
    }
    state.counters["vertices"] = static_cast<double>(state.range(0));
    state.counters["inside_islands"] = static_cast<double>(inside);
    state.counters["outside_islands"] = static_cast<double>(outside);
}
BENCHMARK(BM_PCCut)->Arg(10000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);

void BM_CutOnly(benchmark::State& state)
{
    const auto room = roundRoom(static_cast<int>(state.range(0)));
    const auto line = cutLine();
    for (auto _ : state) {
        NttRecordPtr first, second;
        benchmark::DoNotOptimize(CutPolygonByPolyline(room.get(), line.get(), 0, 0, first, second));
    }
}
BENCHMARK(BM_CutOnly)->Arg(40000)->Unit(benchmark::kMillisecond);

void BM_CheckPiece(benchmark::State& state)
{
    const auto room = roundRoom(static_cast<int>(state.range(0)));
    NttRecordPtr first, second;
    CutPolygonByPolyline(room.get(), cutLine().get(), 0, 0, first, second);
    for (auto _ : state)
        benchmark::DoNotOptimize(CheckPolygon(kRoomTolerance, first.get()));
}
BENCHMARK(BM_CheckPiece)->Arg(40000)->Unit(benchmark::kMillisecond);

void BM_Combine(benchmark::State& state)
{
    const auto room = roundRoom(static_cast<int>(state.range(0)));
    NttRecordPtr first, second;
    CutPolygonByPolyline(room.get(), cutLine().get(), 0, 0, first, second);
    for (auto _ : state)
        benchmark::DoNotOptimize(Combine(kRoomTolerance, first.get(), room.get()));
}
BENCHMARK(BM_Combine)->Arg(40000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

// A save of 1 KB through the one writer of users' files (platform/userfile) into a folder of
// 100,000 other files, beside the same save into an empty folder (empty_ms, ratio_to_empty:
// what the files beside it cost, which should be nothing) and beside its floor, the same bytes
// written in place and synced (floor_ms, ratio). The three run in turn in every iteration.
#include "bench_folder.h"
#include "paired_timing.h"

#include "userfile/user_file_writer.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

constexpr int kBeside = 100000;

// `count` small files, as a projects folder of many layers holds.
void fill(const fs::path& folder, int count)
{
    fs::create_directories(folder);
    for (int i = 0; i < count; ++i) {
        const int fd = ::open((folder / ("layer" + std::to_string(i) + ".dbf")).c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 || ::write(fd, "x", 1) != 1 || ::close(fd) != 0)
            throw std::runtime_error("cannot fill " + folder.string());
    }
}

// The floor: the same bytes written over the file in place, then synced.
void writeInPlace(const fs::path& target, const std::string& bytes)
{
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size()) || ::fsync(fd) != 0 ||
        ::close(fd) != 0)
        throw std::runtime_error("cannot write " + target.string());
}

void BM_SaveBesideManyFiles(benchmark::State& state)
{
    const BenchFolder top("user_file_bench");
    const fs::path crowded = top.path / "crowded";
    const fs::path empty = top.path / "empty";
    const fs::path plain = top.path / "plain";
    fill(crowded, kBeside);
    fs::create_directories(empty);
    fs::create_directories(plain);
    const std::string bytes(1024, 'b');
    std::vector<double> crowdedTimes, emptyTimes, floorTimes;
    for (auto _ : state) {
        const double inCrowded = bench::secondsOnReleasedHeap(
            [&] { userfile::WriteUserFile(crowded / "plan.dxf", bytes.data(), bytes.size()); });
        const double inEmpty = bench::secondsOnReleasedHeap(
            [&] { userfile::WriteUserFile(empty / "plan.dxf", bytes.data(), bytes.size()); });
        const double inPlace = bench::secondsOnReleasedHeap([&] { writeInPlace(plain / "plan.dxf", bytes); });
        crowdedTimes.push_back(inCrowded);
        emptyTimes.push_back(inEmpty);
        floorTimes.push_back(inPlace);
        state.SetIterationTime(inCrowded);
    }
    const double c = bench::median(crowdedTimes), e = bench::median(emptyTimes),
                 f = bench::median(floorTimes);
    state.counters["median_ms"] = c * 1e3;
    state.counters["empty_ms"] = e * 1e3;
    state.counters["floor_ms"] = f * 1e3;
    state.counters["ratio_to_empty"] = e > 0 ? c / e : 0;
    state.counters["ratio"] = f > 0 ? c / f : 0;
}
BENCHMARK(BM_SaveBesideManyFiles)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace

BENCHMARK_MAIN();

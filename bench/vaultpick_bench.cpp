// The support library's hot paths: every failing library call makes an error object and
// sets it as the thread's error, and the file dialog matches names against patterns. Each
// beside its floor (vaultpick_floor.h): the same error kept as a plain counted struct in a
// thread_local pointer, and the same match by the C library's fnmatch.
#include "vaultpick_floor.h"

#include "cs/cs_error.h"
#include "cs/cs_module.h"
#include "cs/cs_text.h"

#include <benchmark/benchmark.h>

#include <fnmatch.h>

#include <string>

namespace
{
// The application object the thread-state operations reach.
class BenchApplication : public CSModule
{
  public:
    std::u16string GetResourcePrefix() const override { return u"vaultpick_res_"; }
};
BenchApplication application;

const std::u16string noMessage;

void NewError(benchmark::State& state)
{
    bench::PairedBatches paired;
    const auto program = [] {
        CSErrorRef error = cs::NewError(cs::FileNotFound, {}, u"");
        benchmark::DoNotOptimize(error.get());
    };
    const auto floor = [] {
        bench::PlainError* error = bench::newPlainError(cs::FileNotFound, nullptr, noMessage);
        benchmark::DoNotOptimize(error);
        bench::releasePlainError(error);
    };
    for (auto _ : state)
        paired.run(state, program, floor);
    paired.report(state);
}
BENCHMARK(NewError)->UseManualTime()->Iterations(bench::batchesPerRun);

void SetThreadError(benchmark::State& state)
{
    const CSErrorRef error = cs::NewError(cs::FileNotFound, {}, u"");
    bench::PlainError* plain = bench::newPlainError(cs::FileNotFound, nullptr, noMessage);
    bench::PairedBatches paired;
    const auto program = [&] {
        benchmark::DoNotOptimize(cs::SetThreadError(error));
        benchmark::DoNotOptimize(cs::ClearThreadError());
    };
    const auto floor = [&] {
        bench::setPlainThreadError(plain);
        benchmark::DoNotOptimize(bench::plainThreadError);
        bench::setPlainThreadError(nullptr);
        benchmark::DoNotOptimize(bench::plainThreadError);
    };
    for (auto _ : state)
        paired.run(state, program, floor);
    paired.report(state);
    bench::releasePlainError(plain);
}
BENCHMARK(SetThreadError)->UseManualTime()->Iterations(bench::batchesPerRun);

// No error beneath (inner code 0): the thread's error is cleared, then the new one set.
void SetNewError(benchmark::State& state)
{
    bench::PairedBatches paired;
    const auto program = [] { benchmark::DoNotOptimize(cs::SetNewError(cs::EndOfFile, 0, u"")); };
    const auto floor = [] {
        bench::setPlainThreadError(nullptr);
        bench::PlainError* error = bench::newPlainError(cs::EndOfFile, nullptr, noMessage);
        bench::setPlainThreadError(error);
        bench::releasePlainError(error);
        benchmark::DoNotOptimize(bench::plainThreadError);
    };
    for (auto _ : state)
        paired.run(state, program, floor);
    paired.report(state);
    bench::setPlainThreadError(nullptr);
}
BENCHMARK(SetNewError)->UseManualTime()->Iterations(bench::batchesPerRun);

// 200 characters against 20 stars that almost match: the worst case of a backtracking
// matcher. The floor matches the same characters (one byte each) with fnmatch, folding
// case when the program does.
void WildcardTwentyStars(benchmark::State& state)
{
    const std::u16string text(200, u'a');
    std::u16string pattern;
    for (int i = 0; i < 20; ++i)
        pattern += u"*a";
    pattern += u"b";
    const std::string plainText(text.begin(), text.end());
    const std::string plainPattern(pattern.begin(), pattern.end());
    const bool caseSensitive = state.range(0) != 0;
    bench::Paired paired;
    for (auto _ : state)
        paired.run(
            state,
            [&] {
                benchmark::DoNotOptimize(cs::WildcardMatch(text.c_str(), pattern.c_str(), caseSensitive));
            },
            [&] {
                benchmark::DoNotOptimize(
                    fnmatch(plainPattern.c_str(), plainText.c_str(), caseSensitive ? 0 : FNM_CASEFOLD));
            });
    paired.reportPairRatios(state);
}
BENCHMARK(WildcardTwentyStars)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();

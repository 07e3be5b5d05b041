// The support library's hot paths: every failing library call makes an error object and
// sets it as the thread's error, and the file dialog matches names against patterns.
#include "cs_error.h"
#include "cs_module.h"
#include "cs_text.h"

#include <benchmark/benchmark.h>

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

void NewError(benchmark::State& state)
{
    for (auto _ : state) {
        CSErrorRef error = cs::NewError(cs::FileNotFound, {}, u"");
        benchmark::DoNotOptimize(error.get());
    }
}
BENCHMARK(NewError);

void SetThreadError(benchmark::State& state)
{
    const CSErrorRef error = cs::NewError(cs::FileNotFound, {}, u"");
    for (auto _ : state) {
        benchmark::DoNotOptimize(cs::SetThreadError(error));
        benchmark::DoNotOptimize(cs::ClearThreadError());
    }
}
BENCHMARK(SetThreadError);

void SetNewError(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(cs::SetNewError(cs::EndOfFile, 0, u""));
}
BENCHMARK(SetNewError);

// 200 characters against 20 stars that almost match: the worst case of a backtracking
// matcher.
void WildcardTwentyStars(benchmark::State& state)
{
    const std::u16string text(200, u'a');
    std::u16string pattern;
    for (int i = 0; i < 20; ++i)
        pattern += u"*a";
    pattern += u"b";
    for (auto _ : state)
        benchmark::DoNotOptimize(cs::WildcardMatch(text.c_str(), pattern.c_str(), state.range(0) != 0));
}
BENCHMARK(WildcardTwentyStars)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();

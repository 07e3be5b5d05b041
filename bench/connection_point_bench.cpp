// A connection point with 100,000 sinks connected: a batch of Advise and Unadvise of one more
// sink, beside the same batch on a point with none. A connection's cost is not to grow with
// the sinks beside it: the ratio stays near 1.
#include "paired_timing.h"

#include "com/connection_point.h"
#include "com/runtime.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <vector>

namespace
{

constexpr IID eventsIid = com::Guid("3E1B7A52-6C0D-4F19-8B2E-5A9D0C7E4F61");
constexpr int sinksBeside = 100'000;
constexpr int connectionsPerRun = 1'000;

class Owner final : public com::BasicConnectionPointContainerImpl<com::ObjectRoot>
{
  public:
    Owner() : point(AddConnectionPoint(eventsIid)) {}
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        *object = iid == IUnknown::iid || iid == IConnectionPointContainer::iid
                      ? static_cast<IConnectionPointContainer*>(this)
                      : nullptr;
        if (!*object)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ULONG(++count_); }
    ULONG Release() override { return ULONG(--count_); }
    com::BasicConnectionPoint<com::ObjectRoot>& point;

  private:
    std::atomic<long> count_{1};
};

class Sink final : public IUnknown
{
  public:
    HRESULT QueryInterface(REFIID, void** object) override
    {
        *object = this;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ULONG(++count_); }
    ULONG Release() override { return ULONG(--count_); }

  private:
    std::atomic<long> count_{1};
};

void connectAndDisconnect(IConnectionPoint& point, Sink& sink)
{
    for (int i = 0; i < connectionsPerRun; ++i) {
        DWORD cookie = 0;
        if (point.Advise(&sink, &cookie) != S_OK || point.Unadvise(cookie) != S_OK)
            std::abort();
    }
}

void BM_AdviseAmong100000Sinks(benchmark::State& state)
{
    // The sinks outlive the points, which let go of them when they go.
    std::vector<Sink> beside(sinksBeside);
    Sink sink;
    Owner crowded, empty;
    for (Sink& sink : beside) {
        DWORD cookie = 0;
        if (crowded.point.Advise(&sink, &cookie) != S_OK)
            std::abort();
    }
    bench::Paired paired;
    for (auto _ : state)
        paired.run(
            state, [&] { connectAndDisconnect(crowded.point, sink); },
            [&] { connectAndDisconnect(empty.point, sink); });
    paired.report(state);
}
BENCHMARK(BM_AdviseAmong100000Sinks)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

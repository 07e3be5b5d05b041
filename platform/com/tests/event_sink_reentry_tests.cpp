// An event sink whose source calls it back while the sink connects or disconnects: a source
// may fire an event from inside its point's Advise or Unadvise, and the handler may connect the
// sink elsewhere: the sink is held by one source at most, and by none once it ends. Every case
// runs under a watchdog.
#include "counted_client.h"

#include "com/events.h"
#include "com/ptr.h"

#include "testmain/watchdog.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <utility>

namespace
{

struct IProbeSourceEvents : IUnknown {
    static constexpr IID iid = com::Guid("{3E8C1B27-6A4D-4F90-8B25-0D7E9C1A5F36}");
};

// A source with one point for IProbeSourceEvents that runs `onAdvise` after it has taken a
// sink, and `onUnadvise` before it lets one go, each once.
class FiringSource final : public comtest::CountedClient<IConnectionPointContainer, IConnectionPoint>
{
  public:
    HRESULT EnumConnectionPoints(IEnumConnectionPoints**) override { return E_NOTIMPL; }
    HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) override
    {
        if (iid != IProbeSourceEvents::iid)
            return CONNECT_E_NOCONNECTION;
        *point = this;
        AddRef();
        return S_OK;
    }
    HRESULT GetConnectionInterface(IID* iid) override
    {
        *iid = IProbeSourceEvents::iid;
        return S_OK;
    }
    HRESULT GetConnectionPointContainer(IConnectionPointContainer** container) override
    {
        *container = this;
        AddRef();
        return S_OK;
    }
    HRESULT Advise(IUnknown* sink, DWORD* cookie) override
    {
        sink->AddRef();
        *cookie = next_++;
        sinks[*cookie] = sink;
        if (auto fire = std::exchange(onAdvise, nullptr))
            fire(sink);
        return S_OK;
    }
    HRESULT Unadvise(DWORD cookie) override
    {
        const auto found = sinks.find(cookie);
        if (found == sinks.end())
            return CONNECT_E_NOCONNECTION;
        if (auto fire = std::exchange(onUnadvise, nullptr))
            fire(found->second);
        // The event's handler may have unadvised it meanwhile.
        const auto still = sinks.find(cookie);
        if (still == sinks.end())
            return S_OK;
        IUnknown* gone = still->second;
        sinks.erase(still);
        gone->Release();
        return S_OK;
    }
    HRESULT EnumConnections(IEnumConnections**) override { return E_NOTIMPL; }

    std::function<void(IUnknown*sink)> onAdvise, onUnadvise;
    std::map<DWORD, IUnknown*> sinks;

  private:
    DWORD next_ = 1;
};

void Fire(IUnknown* sink, DISPID id)
{
    CComPtr<IDispatch> dispatch;
    ASSERT_EQ(sink->QueryInterface(IDispatch::iid, dispatch.out()), S_OK);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    dispatch->Invoke(id, IID{}, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr);
}

// The handler connects the sink to a second source while the first one is still inside the
// sink's Advise or Unadvise. The sink is held by one source at most, knows which, and when it
// ends neither source holds it.
TEST(eventSinkReentry, ConnectingFromAnEventFiredInsideAdviseOrUnadviseLeavesOneConnectionItKnows)
{
    struct Case {
        const char* name;
        bool duringUnadvise;
    };
    for (const Case& c : {Case{"Advise", false}, Case{"Unadvise", true}}) {
        SCOPED_TRACE(c.name);
        const testmain::Watchdog watchdog("an event sink connecting from its own event");
        FiringSource first, second;
        {
            com::EventSink sink(IProbeSourceEvents::iid);
            sink.On(1, [&](DISPPARAMS&) { return sink.Advise(second.Unknown()); });
            auto fire = [](IUnknown* target) { Fire(target, 1); };
            if (c.duringUnadvise) {
                ASSERT_EQ(sink.Advise(first.Unknown()), S_OK);
                first.onUnadvise = fire;
                sink.Unadvise();
            } else {
                first.onAdvise = fire;
                sink.Advise(first.Unknown());
            }
            const size_t holding = first.sinks.size() + second.sinks.size();
            EXPECT_LE(holding, 1u) << "held by both sources at once";
            EXPECT_EQ(sink.Connected(), holding == 1) << "the sink does not know the connection it has";
        }
        EXPECT_TRUE(first.sinks.empty()) << "the first source still holds the ended sink";
        EXPECT_TRUE(second.sinks.empty()) << "the second source still holds the ended sink";
        for (FiringSource* source : {&first, &second})
            for (auto& [cookie, held] : source->sinks)
                held->Release();
    }
}

} // namespace

// Connection points and firing as a sloppy late-bound sink answers them: a QueryInterface that
// says S_OK and hands back no pointer.
#include "hostile_client.h"

#include "com/events.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{

constexpr IID eventsIid = com::Guid("6A0D1C5E-3B0F-4E2A-9A51-7C2F4D9B1E01");

// An object firing one outgoing interface.
class Owner : public com::BasicConnectionPointContainerImpl<com::ObjectRoot>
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

// A sink that answers S_OK with no pointer when asked for `nullFor`, and itself otherwise.
struct Sink : IDispatch {
    explicit Sink(const IID& nullFor) : nullFor_(nullFor) {}
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        *object = iid == nullFor_ ? nullptr : static_cast<IDispatch*>(this);
        if (*object)
            AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ULONG(++count_); }
    ULONG Release() override { return ULONG(--count_); }
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        ++calls;
        return S_OK;
    }
    int calls = 0;

  private:
    IID nullFor_;
    std::atomic<long> count_{1};
};

} // namespace

// A sink that answers the point's interface, or IDispatch, with S_OK and a null pointer.
// Sound: Advise refuses a sink it gets no pointer of (or holds none), and firing skips a sink
// that gives no IDispatch. Faults: Advise connects a null sink, which EnumConnections and every
// firing walk then hand out (a control's property-change walk calls through it); FireEvent
// calls Invoke through the null pointer (SEGV).
TEST(HostileSink, ASinkAnsweringSuccessWithNoPointerIsNeverCalledThrough)
{
    struct Case {
        const char* name;
        IID nullFor;
    } cases[] = {
        {"null for the point's interface", eventsIid},
        {"null for IDispatch", IDispatch::iid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hostile::Watchdog watchdog;
        Owner owner;
        Sink sink(c.nullFor);
        DWORD cookie = 0;
        const HRESULT advised = owner.point.Advise(&sink, &cookie);
        if (SUCCEEDED(advised)) {
            for (const auto& connected : owner.point.Sinks())
                EXPECT_NE(connected.get(), nullptr) << "a connection holds no sink";
            EXPECT_EQ(com::FireEvent(owner.point, 1), S_OK);
            owner.point.Unadvise(cookie);
        } else {
            EXPECT_EQ(advised, CONNECT_E_CANNOTCONNECT);
        }
    }
}

namespace
{

// A source that says S_OK with no pointer when asked for its container (`noContainer`) or,
// as a container, for the connection point.
struct HollowSource : IConnectionPointContainer {
    explicit HollowSource(bool noContainer) : noContainer_(noContainer) {}
    HRESULT QueryInterface(REFIID, void** object) override
    {
        *object = noContainer_ ? nullptr : static_cast<IConnectionPointContainer*>(this);
        if (*object)
            AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ULONG(++count_); }
    ULONG Release() override { return ULONG(--count_); }
    HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) override
    {
        *points = nullptr;
        return E_NOTIMPL;
    }
    HRESULT FindConnectionPoint(REFIID, IConnectionPoint** point) override
    {
        *point = nullptr;
        return S_OK;
    }

  private:
    bool noContainer_;
    std::atomic<long> count_{1};
};

} // namespace

// Our own sink connecting to a source that answers success with nothing to connect to.
// Sound: Advise fails with its own error and the sink stays unconnected. Fault: it calls
// through the null container or point (SEGV).
TEST(HostileSink, OurSinkRefusesASourceThatAnswersSuccessWithNoPointer)
{
    struct Case {
        const char* name;
        bool noContainer;
        HRESULT expected;
    } cases[] = {
        {"no container", true, E_NOINTERFACE},
        {"no connection point", false, CONNECT_E_NOCONNECTION},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HollowSource source(c.noContainer);
        com::EventSink sink(eventsIid);
        EXPECT_EQ(sink.Advise(&source), c.expected);
        EXPECT_FALSE(sink.Connected());
    }
}

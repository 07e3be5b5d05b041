// Clients that come back into the object calling them: a connection point's sinks whose AddRef
// advises or unadvises while the point copies its list, and an error object shared between two
// threads. Every case runs under a watchdog: a thread blocked for good ends the program.
#include "call_out_probe.h"

#include "com/connection_point.h"
#include "com/data_transfer.h"
#include "com/dispatch.h"
#include "com/drag_drop.h"
#include "com/error_info.h"
#include "com/module.h"
#include "com/object.h"
#include "com/ptr.h"
#include "com/runtime.h"

#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace
{

struct IProbeEvents : IUnknown {
    static constexpr IID iid = com::Guid("{6A0F3C51-2B7E-4D0A-9E11-5C3B8D2F4A70}");
};

// A sink that counts its references (one is the test's) and, once armed, runs a step of the
// client's inside its next AddRef.
class ReenteringSink final : public IProbeEvents
{
  public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = iid == IUnknown::iid || iid == IProbeEvents::iid ? this : nullptr;
        if (!*object)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override
    {
        const ULONG count = ULONG(++refs);
        if (auto step = std::exchange(onAddRef, nullptr))
            step();
        return count;
    }
    ULONG Release() override { return ULONG(--refs); }

    std::function<void()> onAddRef;
    std::atomic<long> refs{1};
};

class EventSource : public com::ObjectRoot, public com::BasicConnectionPointContainerImpl<com::ObjectRoot>
{
  public:
    EventSource() : point(AddConnectionPoint(IProbeEvents::iid)) {}
    void* FindInterface(REFIID iid) { return com::FindIn<EventSource, IConnectionPointContainer>(this, iid); }

    com::BasicConnectionPoint<com::ObjectRoot>& point;
};

using Point = com::BasicConnectionPoint<com::ObjectRoot>;

// How the point copies its sinks: for firing, and for EnumConnections. Each copy is an AddRef,
// which is the sink's code.
struct CopyOfSinks {
    const char* name;
    // The sinks the copy holds.
    std::vector<IUnknown*> (*copy)(Point& point);
};
const CopyOfSinks copies[] = {
    {"Sinks",
     [](Point& point) {
         std::vector<IUnknown*> held;
         for (const CComPtr<IUnknown>& sink : point.Sinks())
             held.push_back(sink.get());
         return held;
     }},
    {"EnumConnections",
     [](Point& point) {
         CComPtr<IEnumConnections> connections;
         EXPECT_EQ(point.EnumConnections(&connections), S_OK);
         std::vector<IUnknown*> held;
         CONNECTDATA item{};
         while (connections && connections->Next(1, &item, nullptr) == S_OK) {
             held.push_back(item.pUnk);
             if (item.pUnk)
                 item.pUnk->Release();
         }
         return held;
     }},
};

// What the first sink's AddRef does to the same point; `extra` holds the sinks it connects.
struct Reentry {
    const char* name;
    void (*step)(Point& point, const std::vector<DWORD>& cookies,
                 std::vector<std::unique_ptr<ReenteringSink>>& extra);
};
const Reentry reentries[] = {
    {"AdvisesSixteenMore",
     [](Point& point, const std::vector<DWORD>&, std::vector<std::unique_ptr<ReenteringSink>>& extra) {
         for (int i = 0; i < 16; ++i) {
             extra.push_back(std::make_unique<ReenteringSink>());
             DWORD cookie = 0;
             point.Advise(extra.back().get(), &cookie);
         }
     }},
    {"UnadvisesItself", [](Point& point, const std::vector<DWORD>& cookies,
                           std::vector<std::unique_ptr<ReenteringSink>>&) { point.Unadvise(cookies[0]); }},
    {"UnadvisesEveryOther",
     [](Point& point, const std::vector<DWORD>& cookies, std::vector<std::unique_ptr<ReenteringSink>>&) {
         for (size_t i = 1; i < cookies.size(); ++i)
             point.Unadvise(cookies[i]);
     }},
};

class connectionPointReentry : public testing::TestWithParam<std::tuple<size_t, size_t>>
{
};

} // namespace

// A sink's AddRef may advise or unadvise on the point that is copying its list. The copy is of
// the sinks connected when it began, and no reference is lost or left over.
TEST_P(connectionPointReentry, SinkAddRefThatChangesTheConnectionsDoesNotBreakTheCopy)
{
    const CopyOfSinks& copy = copies[std::get<0>(GetParam())];
    const Reentry& reentry = reentries[std::get<1>(GetParam())];
    const std::string name = std::string(copy.name) + " " + reentry.name;
    probe::Watchdog watchdog(name.c_str());
    com::Object<EventSource>* made = nullptr;
    ASSERT_EQ(com::Object<EventSource>::Make(&made), S_OK);
    CComPtr<IConnectionPointContainer> source;
    ASSERT_EQ(made->QueryInterface(IConnectionPointContainer::iid, source.out()), S_OK);
    Point& point = made->point;

    std::vector<std::unique_ptr<ReenteringSink>> sinks, extra;
    std::vector<DWORD> cookies;
    for (int i = 0; i < 4; ++i) {
        sinks.push_back(std::make_unique<ReenteringSink>());
        DWORD cookie = 0;
        ASSERT_EQ(point.Advise(sinks.back().get(), &cookie), S_OK);
        cookies.push_back(cookie);
    }
    sinks[0]->onAddRef = [&] { reentry.step(point, cookies, extra); };
    std::vector<IUnknown*> expected;
    for (const auto& sink : sinks)
        expected.push_back(sink.get());
    EXPECT_EQ(copy.copy(point), expected);

    source.Release(); // the point goes with its source, releasing what is still connected
    for (const auto& sink : sinks)
        EXPECT_EQ(sink->refs, 1);
    for (const auto& sink : extra)
        EXPECT_EQ(sink->refs, 1);
}

INSTANTIATE_TEST_SUITE_P(, connectionPointReentry,
                         testing::Combine(testing::Range<size_t>(0, std::size(copies)),
                                          testing::Range<size_t>(0, std::size(reentries))),
                         [](const auto& info) {
                             return std::string(copies[std::get<0>(info.param)].name) + "_" +
                                    reentries[std::get<1>(info.param)].name;
                         });

// Over generated connections: each sink's AddRef, the first time it runs, advises new sinks or
// unadvises one of the first sinks (itself too). The copy taken meanwhile is of the sinks
// connected when it began; afterwards the point holds those not unadvised followed by those
// advised, in order; and once the point goes every sink has the test's reference alone.
RC_GTEST_PROP(connectionPointSinks, ChangesMadeFromSinksAddRefLandAfterTheCopy, ())
{
    const size_t count = *rc::gen::inRange<size_t>(1, 9);
    // Per sink: how many it advises, and which first sink it unadvises (`count`: none).
    const auto actions = *rc::gen::container<std::vector<std::pair<int, size_t>>>(
        count, rc::gen::pair(rc::gen::inRange(0, 4), rc::gen::inRange<size_t>(0, count + 1)));
    const CopyOfSinks& copy = copies[*rc::gen::inRange<size_t>(0, std::size(copies))];

    com::Object<EventSource>* made = nullptr;
    RC_ASSERT(com::Object<EventSource>::Make(&made) == S_OK);
    CComPtr<IConnectionPointContainer> source;
    RC_ASSERT(made->QueryInterface(IConnectionPointContainer::iid, source.out()) == S_OK);
    Point& point = made->point;

    std::vector<std::unique_ptr<ReenteringSink>> sinks, extra;
    std::vector<DWORD> cookies;
    for (size_t i = 0; i < count; ++i) {
        sinks.push_back(std::make_unique<ReenteringSink>());
        DWORD cookie = 0;
        RC_ASSERT(point.Advise(sinks.back().get(), &cookie) == S_OK);
        cookies.push_back(cookie);
    }
    std::vector<IUnknown*> before, after, added;
    std::vector<bool> unadvised(count, false);
    for (size_t i = 0; i < count; ++i) {
        before.push_back(sinks[i].get());
        const auto [advises, target] = actions[i];
        sinks[i]->onAddRef = [&point, &cookies, &extra, advises = advises, target = target] {
            for (int a = 0; a < advises; ++a) {
                extra.push_back(std::make_unique<ReenteringSink>());
                DWORD cookie = 0;
                point.Advise(extra.back().get(), &cookie);
            }
            if (target < cookies.size())
                point.Unadvise(cookies[target]);
        };
        if (target < count)
            unadvised[target] = true;
    }
    RC_ASSERT(copy.copy(point) == before);

    for (size_t i = 0; i < count; ++i)
        if (!unadvised[i])
            after.push_back(sinks[i].get());
    for (const auto& sink : extra)
        after.push_back(sink.get());
    RC_ASSERT(copies[0].copy(point) == after);

    source.Release();
    for (const auto& sink : sinks)
        RC_ASSERT(sink->refs == 1);
    for (const auto& sink : extra)
        RC_ASSERT(sink->refs == 1);
}

// One error object handed to two threads: one keeps setting its texts while the other reads
// them. Each read is a whole text that was set, never freed memory.
TEST(errorObjectSharedBetweenThreads, ReadsWhileAnotherThreadSetsGiveWholeTexts)
{
    probe::Watchdog watchdog("error object shared between threads");
    CComPtr<ICreateErrorInfo> writer;
    ASSERT_EQ(CreateErrorInfo(&writer), S_OK);
    CComPtr<IErrorInfo> reader;
    ASSERT_EQ(writer.QueryInterface(reader), S_OK);
    const std::u16string texts[] = {u"first description of a failure, long enough to be heap allocated",
                                    u"second"};
    writer->SetDescription(const_cast<LPOLESTR>(texts[0].c_str()));
    std::atomic<bool> stop{false};
    std::thread setter([&] {
        for (int i = 0; i < 20000; ++i)
            writer->SetDescription(const_cast<LPOLESTR>(texts[i % 2].c_str()));
        stop = true;
    });
    long wrong = 0;
    while (!stop) {
        BSTR text = nullptr;
        reader->GetDescription(&text);
        const std::u16string read(text ? text : u"", SysStringLen(text));
        wrong += read != texts[0] && read != texts[1];
        SysFreeString(text);
    }
    setter.join();
    EXPECT_EQ(wrong, 0);
}

namespace
{
// A client's class factory that counts its references and, in each of its calls, runs the
// runtime's class table and external locks on this thread and on a second one.
class PokingFactory final : public probe::Probe<IClassFactory>
{
  public:
    using Probe::Probe;
    HRESULT CreateInstance(IUnknown*, REFIID, void** object) override
    {
        out_();
        if (object)
            *object = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT LockServer(BOOL) override
    {
        out_();
        return S_OK;
    }
};

const CLSID pokedClass = com::Guid("{2C4B7E90-1D3F-4A65-8B21-7E0C9D5A3F14}");
const CLSID otherClass = com::Guid("{2C4B7E90-1D3F-4A65-8B21-7E0C9D5A3F15}");
const CLSID passingClass = com::Guid("{2C4B7E90-1D3F-4A65-8B21-7E0C9D5A3F16}");
} // namespace

// Every runtime member that runs a client's factory (registration, look-up, creation, revoking,
// external locks): the factory's QueryInterface, AddRef, Release and members come back into the
// class table and the external locks, on this thread and on a second one. No thread waits, no
// call runs under a lock, and the counts balance.
TEST(classFactoryReentry, FactoryThatUsesTheClassTableFromASecondThreadNeverWaits)
{
    CoInitialize(nullptr);
    probe::CallOut quiet;
    PokingFactory other(quiet), passing(quiet);
    DWORD otherCookie = 0;
    ASSERT_EQ(CoRegisterClassObject(otherClass, other.unknown(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                    &otherCookie),
              S_OK);

    probe::CallOut out;
    out.poke = [&] {
        CoInitialize(nullptr);
        CComPtr<IClassFactory> found;
        CoGetClassObject(otherClass, CLSCTX_INPROC_SERVER, nullptr, IClassFactory::iid, found.out());
        DWORD cookie = 0;
        if (SUCCEEDED(CoRegisterClassObject(passingClass, passing.unknown(), CLSCTX_INPROC_SERVER,
                                            REGCLS_MULTIPLEUSE, &cookie)))
            CoRevokeClassObject(cookie);
        CoLockObjectExternal(passing.unknown(), TRUE, FALSE);
        CoLockObjectExternal(passing.unknown(), FALSE, FALSE);
    };
    PokingFactory factory(out);
    struct Step {
        const char* name;
        std::function<void(DWORD& cookie)> run;
    };
    const Step steps[] = {
        {"CoRegisterClassObject",
         [&](DWORD& cookie) {
             EXPECT_EQ(CoRegisterClassObject(pokedClass, factory.unknown(), CLSCTX_INPROC_SERVER,
                                             REGCLS_MULTIPLEUSE, &cookie),
                       S_OK);
         }},
        {"CoGetClassObject",
         [&](DWORD&) {
             CComPtr<IClassFactory> found;
             EXPECT_EQ(
                 CoGetClassObject(pokedClass, CLSCTX_INPROC_SERVER, nullptr, IClassFactory::iid, found.out()),
                 S_OK);
         }},
        {"CoCreateInstance",
         [&](DWORD&) {
             CComPtr<IUnknown> made;
             EXPECT_EQ(CoCreateInstance(pokedClass, nullptr, CLSCTX_INPROC_SERVER, IUnknown::iid, made.out()),
                       E_NOINTERFACE);
         }},
        {"CoLockObjectExternal",
         [&](DWORD&) {
             EXPECT_EQ(CoLockObjectExternal(factory.unknown(), TRUE, FALSE), S_OK);
             EXPECT_EQ(CoLockObjectExternal(factory.unknown(), FALSE, FALSE), S_OK);
         }},
        {"CoRevokeClassObject", [&](DWORD& cookie) { EXPECT_EQ(CoRevokeClassObject(cookie), S_OK); }},
    };
    DWORD cookie = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const std::string name = std::string("a client's factory poking the class table during ") + step.name;
        probe::Watchdog watchdog(name.c_str());
        const long before = out.calls;
        step.run(cookie);
        EXPECT_GT(out.calls, before) << "the factory's code did not run";
    }
    EXPECT_EQ(out.underLock, 0);
    EXPECT_EQ(factory.refs, 1);
    EXPECT_EQ(passing.refs, 1);
    EXPECT_EQ(CoRevokeClassObject(otherCookie), S_OK);
    EXPECT_EQ(other.refs, 1);
}

// An enumerator handed out by a free-threaded object is used by two threads at once without
// marshaling: each Next hands out a whole item of the list or reports the end, never memory past
// the list.
TEST(enumeratorSharedBetweenThreads, NextOnTwoThreadsStaysInsideTheList)
{
    probe::Watchdog watchdog("an enumerator shared between threads");
    using Enum = com::Enumerator<IEnumFORMATETC, com::CopyFormatEtc, com::ObjectRoot>;
    auto items = std::make_shared<Enum::Items>();
    items->items.push_back(FORMATETC{CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL});
    items->items.shrink_to_fit();
    CComPtr<IEnumFORMATETC> shared;
    ASSERT_EQ(Enum::Make(items, &shared), S_OK);
    std::atomic<long> wrong{0};
    auto use = [&] {
        for (int i = 0; i < 1000000; ++i) {
            shared->Reset();
            FORMATETC item{};
            ULONG fetched = 0;
            if (shared->Next(1, &item, &fetched) == S_OK && item.cfFormat != CF_TEXT)
                ++wrong;
        }
    };
    std::thread other(use);
    use();
    other.join();
    EXPECT_EQ(wrong, 0);
}

namespace
{
HRESULT NoInstance(IUnknown*, REFIID, void** object)
{
    *object = nullptr;
    return E_NOINTERFACE;
}
HRESULT NoRegistration(BOOL)
{
    return S_OK;
}
} // namespace

// A module hands out its cached class factory while another thread ends it (a library told to
// shut down while a late client still asks for a class): the factory asked for is never one that
// the ending has already freed.
TEST(moduleClassObjects, GetClassObjectWhileTermRunsOnAnotherThreadUsesNoFreedFactory)
{
    probe::Watchdog watchdog("a module's class objects asked for while it ends");
    static const CLSID cls = com::Guid("{2C4B7E90-1D3F-4A65-8B21-7E0C9D5A3F17}");
    com::ObjectMapRow map[] = {
        {&cls, NoRegistration, com::CachedFactory::Make, NoInstance, nullptr, 0, com::NoDescription,
         com::NoCategories, com::NoObjectMain},
        {nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr},
    };
    com::ModuleBase module;
    module.Init(map, nullptr, nullptr);
    std::atomic<bool> stop{false};
    std::thread ending([&] {
        while (!stop)
            module.Term();
    });
    long answered = 0;
    for (int i = 0; i < 200000; ++i) {
        CComPtr<IClassFactory> factory;
        answered += module.GetClassObject(cls, IClassFactory::iid, factory.out()) == S_OK;
    }
    stop = true;
    ending.join();
    module.Term();
    EXPECT_EQ(answered, 200000);
}

// Texts a late-bound client hands over as numbers, at the edges of what the exact reading
// meets: exponents past 64 bits, halfway cases at each type's limits, and long digit strings
// (read whole within the watchdog).
TEST(hostileNumberText, EdgeTextsConvertExactlyOrOverflow)
{
    probe::Watchdog watchdog("number texts at the edges");
    const std::u16string longFraction = u"0." + std::u16string(2'000'000, u'0') + u"1";
    const std::u16string longWhole = u"1" + std::u16string(2'000'000, u'0') + u"e-2000000";
    struct Case {
        std::u16string text;
        VARTYPE type;
        HRESULT hr;
        double value; // the result read back as a double, when S_OK
    };
    const Case cases[] = {
        {u"1e9223372036854775807", VT_R8, DISP_E_OVERFLOW, 0},
        {u"1e9223372036854775808", VT_R8, DISP_E_OVERFLOW, 0},
        {u"1e99999999999999999999", VT_I4, DISP_E_OVERFLOW, 0},
        {u"1e-9223372036854775808", VT_R8, S_OK, 0},
        {u"1e-99999999999999999999", VT_R8, S_OK, 0},
        {u"0e99999999999999999999", VT_I4, S_OK, 0},
        {u"100000000000000000000000000000e-29", VT_I4, S_OK, 1},
        {u"25e-1", VT_I4, S_OK, 2},
        {u"-25e-1", VT_I4, S_OK, -2},
        {u"2147483647.5", VT_I4, DISP_E_OVERFLOW, 0},
        {u"2147483646.5", VT_I4, S_OK, 2147483646},
        {u"-2147483648.5", VT_I4, S_OK, -2147483648.0},
        {u"4294967295.5", VT_UI4, DISP_E_OVERFLOW, 0},
        {u"-0.5", VT_UI4, S_OK, 0},
        {u"-0.50000000000000000001", VT_UI4, DISP_E_OVERFLOW, 0},
        {u"922337203685477.58075", VT_CY, DISP_E_OVERFLOW, 0},
        {u"3.40282356779733661637539395458142568448e38", VT_R4, DISP_E_OVERFLOW, 0},
        {u"3.4028235677973366e38", VT_R4, S_OK, 3.4028234663852886e38},
        {u"1.7976931348623158e308", VT_R8, S_OK, 1.7976931348623157e308},
        {u"1.7976931348623159e308", VT_R8, DISP_E_OVERFLOW, 0},
        {u"2.4703282292062328e-324", VT_R8, S_OK, 4.9406564584124654e-324},
        {u"2.4703282292062327e-324", VT_R8, S_OK, 0},
        {longFraction, VT_I4, S_OK, 0},
        {longWhole, VT_I4, S_OK, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(com::ToUtf8(c.text.substr(0, 60)) + " as type " + std::to_string(c.type));
        CComVariant text;
        text.vt = VT_BSTR;
        text.bstrVal = SysAllocStringLen(c.text.data(), UINT(c.text.size()));
        VARIANT converted;
        VariantInit(&converted);
        EXPECT_EQ(VariantChangeType(&converted, &text, 0, c.type), c.hr);
        if (c.hr == S_OK) {
            VARIANT asDouble;
            VariantInit(&asDouble);
            ASSERT_EQ(VariantChangeType(&asDouble, &converted, 0, VT_R8), S_OK);
            EXPECT_EQ(asDouble.dblVal, c.value);
        }
        VariantClear(&converted);
    }
}

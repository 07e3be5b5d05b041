// The runtime holds no lock while a client's object runs: generated runs of class
// registrations, class lookups, data-change connections and external locks over probes that call back into
// the runtime from inside each of their calls, on this thread and on a second one.
#include "call_out_probe.h"
#include "counted_client.h"
#include "server_fixture.h"

#include "com/data_transfer.h"
#include "com/drag_drop.h"

#include <rapidcheck.h>

#include <functional>
#include <map>
#include <vector>

namespace
{

class comCallOut : public SampleServer
{
};

const CLSID aliases[] = {com::Guid("{6A0B0E10-0000-4000-8000-000000000001}"),
                         com::Guid("{6A0B0E10-0000-4000-8000-000000000002}")};

class ProbeSink : public probe::Probe<IAdviseSink>
{
  public:
    using Probe::Probe;
    void OnDataChange(FORMATETC*, STGMEDIUM*) override { out_(); }
    void OnViewChange(DWORD, LONG) override {}
    void OnRename(IUnknown*) override {}
    void OnSave() override {}
    void OnClose() override {}
};

class ProbeFactory : public probe::Probe<IClassFactory>
{
  public:
    ProbeFactory(probe::CallOut& out, ProbeSink& product) : Probe(out), product_(product) {}
    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override
    {
        out_();
        return outer ? CLASS_E_NOAGGREGATION : product_.QueryInterface(iid, object);
    }
    HRESULT LockServer(BOOL) override { return S_OK; }

  private:
    ProbeSink& product_;
};

enum class Step {
    Register,
    Revoke,
    GetClassObject,
    Create,
    Advise,
    Unadvise,
    Enumerate,
    Send,
    LockExternal,
    UnlockExternal
};

} // namespace

// Counts balance, no call of a probe runs under a lock, and no second thread waits.
TEST_F(comCallOut, NoLockIsHeldWhileAClientsObjectRuns)
{
    const probe::Watchdog watchdog("the runtime called a client's object while holding its lock");
    const long before = com::CalloutsUnderLock();
    const bool held = rc::check([] {
        probe::CallOut out, quiet;
        ProbeSink bystander(quiet), product(out), sinks[] = {ProbeSink(out), ProbeSink(out)};
        ProbeFactory factories[] = {ProbeFactory(out, product), ProbeFactory(out, product)};
        CComPtr<IDataAdviseHolder> holder;
        RC_ASSERT(CreateDataAdviseHolder(&holder) == S_OK);
        // Each lock of the runtime taken from inside the probe.
        out.poke = [&] {
            CoRevokeClassObject(0xFFFFFFFF);
            holder->Unadvise(0xFFFFFFFF);
            CoLockObjectExternal(bystander.unknown(), TRUE, FALSE);
            CoLockObjectExternal(bystander.unknown(), FALSE, FALSE);
        };
        std::vector<DWORD> cookies, connections;
        int externalLocks[2] = {};
        const auto steps = *rc::gen::container<std::vector<std::pair<Step, int>>>(
            *rc::gen::inRange(1, 16),
            rc::gen::pair(rc::gen::element(Step::Register, Step::Revoke, Step::GetClassObject, Step::Create,
                                           Step::Advise, Step::Unadvise, Step::Enumerate, Step::Send,
                                           Step::LockExternal, Step::UnlockExternal),
                          rc::gen::inRange(0, 2)));
        for (const auto& [step, which] : steps) {
            FORMATETC format{CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
            switch (step) {
            case Step::Register: {
                DWORD cookie = 0;
                RC_ASSERT(CoRegisterClassObject(aliases[which], factories[which].unknown(),
                                                CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie) == S_OK);
                cookies.push_back(cookie);
                break;
            }
            case Step::Revoke:
                if (!cookies.empty()) {
                    RC_ASSERT(CoRevokeClassObject(cookies.back()) == S_OK);
                    cookies.pop_back();
                }
                break;
            case Step::GetClassObject: {
                CComPtr<IClassFactory> factory;
                CoGetClassObject(aliases[which], CLSCTX_INPROC_SERVER, nullptr, IClassFactory::iid,
                                 factory.out());
                break;
            }
            case Step::Create: {
                CComPtr<IAdviseSink> made;
                CoCreateInstance(aliases[which], nullptr, CLSCTX_INPROC_SERVER, IAdviseSink::iid, made.out());
                break;
            }
            case Step::Advise: {
                DWORD connection = 0;
                RC_ASSERT(holder->Advise(nullptr, &format, 0, &sinks[which], &connection) == S_OK);
                connections.push_back(connection);
                break;
            }
            case Step::Unadvise:
                if (!connections.empty()) {
                    RC_ASSERT(holder->Unadvise(connections.back()) == S_OK);
                    connections.pop_back();
                }
                break;
            case Step::Enumerate: {
                CComPtr<IEnumSTATDATA> listed;
                RC_ASSERT(holder->EnumAdvise(&listed) == S_OK);
                for (STATDATA item{}; listed->Next(1, &item, nullptr) == S_OK;)
                    item.pAdvSink->Release();
                break;
            }
            case Step::Send:
                RC_ASSERT(holder->SendOnDataChange(nullptr, 0, 0) == S_OK);
                break;
            case Step::LockExternal:
                RC_ASSERT(CoLockObjectExternal(sinks[which].unknown(), TRUE, FALSE) == S_OK);
                ++externalLocks[which];
                break;
            case Step::UnlockExternal:
                if (externalLocks[which] > 0) {
                    RC_ASSERT(CoLockObjectExternal(sinks[which].unknown(), FALSE, FALSE) == S_OK);
                    --externalLocks[which];
                }
                break;
            }
        }
        for (DWORD cookie : cookies)
            RC_ASSERT(CoRevokeClassObject(cookie) == S_OK);
        for (DWORD connection : connections)
            RC_ASSERT(holder->Unadvise(connection) == S_OK);
        for (int which : {0, 1})
            for (; externalLocks[which] > 0; --externalLocks[which])
                RC_ASSERT(CoLockObjectExternal(sinks[which].unknown(), FALSE, FALSE) == S_OK);
        out.poke = [] {};
        holder = nullptr;
        RC_ASSERT(out.underLock.load() == 0L);
        RC_ASSERT(product.refs.load() == 1L);
        for (const auto* p : {&sinks[0], &sinks[1]})
            RC_ASSERT(p->refs.load() == 1L);
        for (const auto* p : {&factories[0], &factories[1]})
            RC_ASSERT(p->refs.load() == 1L);
    });
    EXPECT_TRUE(held);
    EXPECT_EQ(com::CalloutsUnderLock(), before);
}

namespace
{
// An event sink that, from inside each of its calls (QueryInterface, AddRef, Release and the
// event), runs `inside` once: a call back into the connection point it is connected to. A
// point belongs to one thread, so that call is made on this one.
class ReentrantSink final : public comtest::CountedClient<ISampleEvents>
{
  public:
    HRESULT OnFired(LONG) override
    {
        reenter();
        ++fired;
        return S_OK;
    }
    std::function<void()> inside = [] {};
    int fired = 0;

  private:
    void Entered(const char*) override { reenter(); }
    void reenter()
    {
        if (busy_)
            return;
        busy_ = true;
        inside();
        busy_ = false;
    }
    bool busy_ = false;
};
} // namespace

// Sinks that connect and disconnect others from inside every call the point makes into them,
// whatever room the point's list has left: each member of the point works on a list no sink's
// code changes under it, every sink is told of each event once, and every count comes back.
TEST_F(comCallOut, AConnectionPointsSinksMayConnectAndDisconnectFromInside)
{
    for (size_t connected = 1; connected <= 5; ++connected) {
        SCOPED_TRACE(connected);
        CComPtr<ISampleCounter> counter = makeCounter();
        CComPtr<IConnectionPointContainer> container;
        ASSERT_EQ(counter.QueryInterface(container), S_OK);
        CComPtr<IConnectionPoint> point;
        ASSERT_EQ(container->FindConnectionPoint(ISampleEvents::iid, &point), S_OK);
        std::vector<ReentrantSink> sinks(connected);
        ReentrantSink bystander;
        std::vector<DWORD> cookies(connected);
        for (size_t i = 0; i < connected; ++i)
            ASSERT_EQ(point->Advise(&sinks[i], &cookies[i]), S_OK);
        // Armed once the list is as full as the sinks made it.
        for (ReentrantSink& sink : sinks)
            sink.inside = [&] {
                DWORD cookie = 0;
                if (point->Advise(&bystander, &cookie) == S_OK)
                    point->Unadvise(cookie);
            };
        ASSERT_EQ(counter->Fire(1), S_OK);
        CComPtr<IEnumConnections> listed;
        ASSERT_EQ(point->EnumConnections(&listed), S_OK);
        std::vector<CONNECTDATA> data(connected + 1);
        ULONG fetched = 0;
        EXPECT_EQ(listed->Next(ULONG(data.size()), data.data(), &fetched), S_FALSE);
        EXPECT_EQ(fetched, connected);
        for (ULONG i = 0; i < fetched; ++i)
            data[i].pUnk->Release();
        listed.Release();
        for (DWORD cookie : cookies)
            EXPECT_EQ(point->Unadvise(cookie), S_OK);
        for (const ReentrantSink& sink : sinks) {
            EXPECT_EQ(sink.fired, 1);
            EXPECT_EQ(sink.refs, 1);
        }
        EXPECT_EQ(bystander.fired, 0);
        EXPECT_EQ(bystander.refs, 1);
    }
}

namespace
{
// A sink that owns a reference to the object it is connected to (as a sink often holds its
// source) and lets it go from inside the first call that object makes into it.
class OwningSink final : public comtest::CountedClient<IAdviseSink, ISampleEvents>
{
  public:
    void OnDataChange(FORMATETC*, STGMEDIUM*) override { letGo(); }
    void OnViewChange(DWORD, LONG) override {}
    void OnRename(IUnknown*) override {}
    void OnSave() override {}
    void OnClose() override {}
    HRESULT OnFired(LONG) override
    {
        letGo();
        return S_OK;
    }
    // Takes over the caller's reference.
    void own(IUnknown* object) { owned_ = object; }
    void letGo()
    {
        if (IUnknown* object = std::exchange(owned_, nullptr))
            object->Release();
    }

  private:
    void Entered(const char*) override { letGo(); }

    IUnknown* owned_ = nullptr;
};
} // namespace

// Each member of a data-change holder and of a connection point, called on an object whose
// last reference a sink owns and drops from inside the first call made into it: the member
// ends on a live object, and the sink's count comes back.
TEST_F(comCallOut, AnObjectASinkOwnsOutlivesEachOfItsMembers)
{
    FORMATETC format{CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    struct Case {
        const char* member;
        bool connectFirst; // else the member connects the sink
        std::function<void(IDataAdviseHolder*, IConnectionPoint*, OwningSink&, DWORD&)> call;
    } cases[] = {
        {"data-change Advise", false,
         [&](IDataAdviseHolder* holder, IConnectionPoint*, OwningSink& sink, DWORD& connection) {
             EXPECT_EQ(holder->Advise(nullptr, &format, 0, &sink, &connection), S_OK);
         }},
        {"data-change Unadvise", true,
         [](IDataAdviseHolder* holder, IConnectionPoint*, OwningSink&, DWORD& connection) {
             EXPECT_EQ(holder->Unadvise(connection), S_OK);
         }},
        {"data-change EnumAdvise", true,
         [](IDataAdviseHolder* holder, IConnectionPoint*, OwningSink&, DWORD&) {
             CComPtr<IEnumSTATDATA> listed;
             EXPECT_EQ(holder->EnumAdvise(&listed), S_OK);
         }},
        {"data-change SendOnDataChange", true,
         [](IDataAdviseHolder* holder, IConnectionPoint*, OwningSink&, DWORD&) {
             EXPECT_EQ(holder->SendOnDataChange(nullptr, 0, 0), S_OK);
         }},
        {"connection point Advise", false,
         [](IDataAdviseHolder*, IConnectionPoint* point, OwningSink& sink, DWORD& cookie) {
             EXPECT_EQ(point->Advise(static_cast<ISampleEvents*>(&sink), &cookie), S_OK);
         }},
        {"connection point Unadvise", true,
         [](IDataAdviseHolder*, IConnectionPoint* point, OwningSink&, DWORD& cookie) {
             EXPECT_EQ(point->Unadvise(cookie), S_OK);
         }},
        {"connection point EnumConnections", true,
         [](IDataAdviseHolder*, IConnectionPoint* point, OwningSink&, DWORD&) {
             CComPtr<IEnumConnections> listed;
             EXPECT_EQ(point->EnumConnections(&listed), S_OK);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        OwningSink sink;
        const bool onPoint = std::string(c.member).find("connection point") == 0;
        CComPtr<IDataAdviseHolder> holder;
        CComPtr<ISampleCounter> counter;
        CComPtr<IConnectionPoint> point;
        IUnknown* owned = nullptr;
        if (onPoint) {
            counter = makeCounter();
            CComPtr<IConnectionPointContainer> container;
            ASSERT_EQ(counter.QueryInterface(container), S_OK);
            ASSERT_EQ(container->FindConnectionPoint(ISampleEvents::iid, &point), S_OK);
            owned = point.get();
        } else {
            ASSERT_EQ(CreateDataAdviseHolder(&holder), S_OK);
            owned = holder.get();
        }
        DWORD connection = 0;
        if (c.connectFirst) {
            if (onPoint)
                ASSERT_EQ(point->Advise(static_cast<ISampleEvents*>(&sink), &connection), S_OK);
            else
                ASSERT_EQ(holder->Advise(nullptr, &format, 0, &sink, &connection), S_OK);
        }
        // From here the sink owns the only reference to the object.
        IDataAdviseHolder* const rawHolder = holder.Detach();
        IConnectionPoint* const rawPoint = point.Detach();
        counter.Release();
        sink.own(owned);
        c.call(rawHolder, rawPoint, sink, connection);
        // An object the member left alive goes with the sink's reference, and lets the sink go.
        sink.letGo();
        EXPECT_EQ(sink.refs, 1);
    }
}

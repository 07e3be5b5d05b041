// The runtime holds no lock while a client's object runs: generated runs of class
// registrations, class lookups, data-change connections and external locks over probes that call back into
// the runtime from inside each of their calls, on this thread and on a second one.
#include "call_out_probe.h"
#include "server_fixture.h"

#include "com/data_transfer.h"
#include "com/drag_drop.h"

#include <rapidcheck.h>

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

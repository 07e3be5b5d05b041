// Clients' objects that check the lock rule from inside: each counts its references and, in
// every QueryInterface, AddRef and Release (and member), runs a poke (a call that takes the
// locks of the objects under test) on this thread and on a second thread, and waits for it.
// A call made while the thread holds any lock fails the test at once (lock_rule.h); one made
// holding a CalloutMutex is counted too. A lock the count cannot see, held by the caller,
// makes the second thread wait: the watchdog ends the program, saying so.
#pragma once

#include "lock_rule.h"

#include "com/callout_lock.h"
#include "com/interfaces.h"
#include "testmain/watchdog.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>

namespace probe
{

using Watchdog = testmain::Watchdog;

// What every probe does inside each of its calls.
class CallOut
{
  public:
    // The call that takes the locks under test; run on this thread and on a second one.
    std::function<void()> poke = [] {};
    // Calls made while this thread held a CalloutMutex.
    std::atomic<long> underLock{0};
    std::atomic<long> calls{0};

    // `what` names the probe's call.
    void operator()(const char* what = "member")
    {
        lockrule::ClientCodeRuns(what);
        if (com::CalloutLockHeld())
            ++underLock;
        // A poke's own calls into the probes do not poke again.
        if (poking())
            return;
        ++calls;
        poking() = true;
        poke();
        std::thread other([this] {
            poking() = true;
            poke();
        });
        other.join();
        poking() = false;
    }

  private:
    static bool& poking()
    {
        static thread_local bool flag = false;
        return flag;
    }
};

// An object of the interfaces I... that counts its references (one is the test's) and is never
// freed by its Release.
template <class First, class... More> class Probe : public First, public More...
{
  public:
    explicit Probe(CallOut& out) : out_(out) {}
    virtual ~Probe() = default;

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        out_("QueryInterface");
        if (!object)
            return E_POINTER;
        *object = find<First, More...>(iid);
        if (!*object)
            return E_NOINTERFACE;
        ++refs;
        return S_OK;
    }
    ULONG AddRef() override
    {
        out_("AddRef");
        return ULONG(++refs);
    }
    ULONG Release() override
    {
        out_("Release");
        return ULONG(--refs);
    }
    IUnknown* unknown() { return static_cast<First*>(this); }

    std::atomic<long> refs{1};

  protected:
    CallOut& out_;

  private:
    template <class I, class... Rest> void* find(REFIID iid)
    {
        if (iid == I::iid || iid == IUnknown::iid)
            return static_cast<I*>(this);
        if constexpr (sizeof...(Rest) > 0)
            return find<Rest...>(iid);
        else
            return nullptr;
    }
};

} // namespace probe

// A late-bound client's object that comes back into its caller from inside its own AddRef,
// QueryInterface or last Release, and a watchdog for probes that may block. Each of its calls
// fails the test when it runs while the thread holds a lock (lock_rule.h).
#pragma once

#include "lock_rule.h"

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
#include <utility>

namespace hostile
{

using Watchdog = testmain::Watchdog;

// A client's object whose hooks run once each, from inside its own AddRef, QueryInterface or
// last Release; it touches its own members after a hook, as any object's code does.
class Hostile : public IDispatch
{
  public:
    std::function<void()> onAddRef, onQueryInterface, onLastRelease;

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        lockrule::ClientCodeRuns("QueryInterface");
        if (!object)
            return E_POINTER;
        *object = nullptr;
        fire(onQueryInterface);
        ++queries_; // its own member, after the hook: the caller must still hold it
        if (iid != IUnknown::iid && iid != IDispatch::iid)
            return E_NOINTERFACE;
        *object = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override
    {
        lockrule::ClientCodeRuns("AddRef");
        fire(onAddRef);
        return ULONG(++count_);
    }
    ULONG Release() override
    {
        lockrule::ClientCodeRuns("Release");
        const long left = --count_;
        if (left == 0) {
            fire(onLastRelease);
            delete this;
        }
        return ULONG(left);
    }
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }
    long count() const { return count_; }

  private:
    virtual ~Hostile() = default;
    static void fire(std::function<void()>& hook)
    {
        if (auto run = std::exchange(hook, nullptr))
            run();
    }
    std::atomic<long> count_{0};
    long queries_ = 0;
};

} // namespace hostile

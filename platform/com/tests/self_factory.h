// A test double that lives on the test's stack and is its own class factory, so that it
// can be registered for a class id; its references are not counted. Like every client of the
// tests, it fails the test when its code runs under a lock (lock_rule.h).
#pragma once

#include "lock_rule.h"

#include "com/interfaces.h"

template <class I> class SelfFactory : public I, public IClassFactory
{
  public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        lockrule::ClientCodeRuns("QueryInterface");
        if (iid == IUnknown::iid || iid == I::iid)
            *object = static_cast<I*>(this);
        else if (iid == IClassFactory::iid)
            *object = static_cast<IClassFactory*>(this);
        else
            return *object = nullptr, E_NOINTERFACE;
        return S_OK;
    }
    ULONG AddRef() override
    {
        lockrule::ClientCodeRuns("AddRef");
        return 2;
    }
    ULONG Release() override
    {
        lockrule::ClientCodeRuns("Release");
        return 1;
    }
    HRESULT CreateInstance(IUnknown*, REFIID iid, void** object) override
    {
        return QueryInterface(iid, object);
    }
    HRESULT LockServer(BOOL) override { return S_OK; }
};

// A test double that lives on the test's stack and is its own class factory, so that it
// can be registered for a class id; its references are not counted.
#pragma once

#include "com/interfaces.h"

template <class I> class SelfFactory : public I, public IClassFactory
{
  public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (iid == IUnknown::iid || iid == I::iid)
            *object = static_cast<I*>(this);
        else if (iid == IClassFactory::iid)
            *object = static_cast<IClassFactory*>(this);
        else
            return *object = nullptr, E_NOINTERFACE;
        return S_OK;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT CreateInstance(IUnknown*, REFIID iid, void** object) override
    {
        return QueryInterface(iid, object);
    }
    HRESULT LockServer(BOOL) override { return S_OK; }
};

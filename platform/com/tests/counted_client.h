// A client's object for tests that need one and care only for what its members do: it answers
// QueryInterface for IUnknown and each interface it is made of, and counts its references
// without ever freeing itself (it lives on the test's stack or in its fixture, and the test reads
// `refs` to see that what it was handed let it go again). A test derives from it and
// writes the members of its interfaces; one that comes back into its caller from inside its
// QueryInterface, AddRef and Release writes `Entered`, which each of them runs first. An object
// whose QueryInterface, AddRef or Release must do more (free itself, fail) writes its own.
#pragma once

#include "com/interfaces.h"

namespace comtest
{

template <class First, class... Rest> class CountedClient : public First, public Rest...
{
  public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        Entered("QueryInterface");
        if (!object)
            return E_POINTER;
        *object = Find(iid);
        if (!*object)
            return E_NOINTERFACE;
        ++refs;
        return S_OK;
    }
    ULONG AddRef() override
    {
        Entered("AddRef");
        return ++refs;
    }
    ULONG Release() override
    {
        Entered("Release");
        return --refs;
    }

    IUnknown* Unknown() { return static_cast<First*>(this); }

    ULONG refs = 1;

  protected:
    // `what` names the call: "QueryInterface", "AddRef" or "Release".
    virtual void Entered(const char* what) {}

  private:
    void* Find(REFIID iid)
    {
        if (iid == IUnknown::iid)
            return Unknown();
        void* found = nullptr;
        (void)((iid == First::iid && (found = static_cast<First*>(this))) ||
               ((iid == Rest::iid && (found = static_cast<Rest*>(this))) || ...));
        return found;
    }
};

} // namespace comtest

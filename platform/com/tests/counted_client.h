// A client's object for tests that need one and care only for what its members do: it answers
// QueryInterface for IUnknown and each interface it is made of, and counts its references
// without ever freeing itself (it lives on the test's stack or in its fixture, and the test reads
// `refs` to see that what it was handed let it go again). A test derives from it and
// writes the members of its interfaces; one that comes back into its caller from inside its
// QueryInterface, AddRef and Release writes `Entered`, which each of them runs first. An object
// made with `new` that the code under test may outlive is a `FreeingClient` below.
#pragma once

#include "com/interfaces.h"
#include "com/object.h"

#include <atomic>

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

// A client's object made with `new` that frees itself at its last Release, as a client's
// objects do: the code under test holds the only references, and a test that let go of its own
// cannot read a count on it. Its count starts at one, the creator's, unless the object says
// otherwise (one handed over with no reference yet starts at none). Its QueryInterface answers
// what `Find` finds, through AddRef; a test whose object answers more (IDispatch of a dual
// interface, a wrapped object's interfaces) writes `Find`, and one that answers wrongly on purpose
// writes QueryInterface over this one. `LastRelease` runs at the last Release before the object
// goes, and the count may be touched from any thread.
template <class First, class... Rest> class FreeingClient : public First, public Rest...
{
  public:
    virtual ~FreeingClient() = default;
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        Entered("QueryInterface");
        if (!object)
            return E_POINTER;
        *object = Find(iid);
        if (!*object)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override
    {
        Entered("AddRef");
        return ++refs_;
    }
    ULONG Release() override
    {
        Entered("Release");
        const ULONG left = --refs_;
        if (left == 0) {
            LastRelease();
            delete this;
        }
        return left;
    }

  protected:
    explicit FreeingClient(ULONG refs = 1) : refs_(refs) {}
    // `what` names the call: "QueryInterface", "AddRef" or "Release".
    virtual void Entered(const char* what) {}
    virtual void LastRelease() {}
    virtual void* Find(REFIID iid) { return com::FindIn<FreeingClient, First, Rest...>(this, iid); }

  private:
    std::atomic<ULONG> refs_;
};

} // namespace comtest

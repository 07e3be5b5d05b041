// A member of an object of ours whose work runs a client's code (the client's QueryInterface,
// AddRef, Release or members: a unit's Do, a sink's event, a target's Write) runs that work
// through CallingClients, which keeps the member's contract whatever the client does:
// - the object is held for the whole call: a client's code may drop the last other reference
//   to it (a unit that owns its manager, a sink that owns its source, a value that owns its
//   bag), and the member goes on and ends on an object that is still whole;
// - a member that succeeds leaves no error information behind: what a client's code set
//   meanwhile in a call that did not fail the member is cleared, last, after the object's
//   own reference is let go (its Release may let clients' objects go, and run their code).
//   A member that fails keeps whatever describes its failure.
#pragma once

#include "com/error_info.h"
#include "com/interfaces.h"

#include <utility>

namespace com
{

namespace detail
{
// One reference to an object, for as long as this lives.
class HeldForTheCall
{
  public:
    explicit HeldForTheCall(IUnknown* object) : object_(object) { object_->AddRef(); }
    ~HeldForTheCall() { object_->Release(); }
    HeldForTheCall(const HeldForTheCall&) = delete;
    HeldForTheCall& operator=(const HeldForTheCall&) = delete;

  private:
    IUnknown* object_;
};
} // namespace detail

// Runs `member` (returning the member's HRESULT) on `self`, one of the object's interfaces.
template <class Member> HRESULT CallingClients(IUnknown* self, Member&& member)
{
    HRESULT hr;
    {
        const detail::HeldForTheCall held(self);
        hr = std::forward<Member>(member)();
    }
    if (SUCCEEDED(hr))
        SetErrorInfo(0, nullptr);
    return hr;
}

} // namespace com

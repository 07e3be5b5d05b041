// The four object members shared by the model's classes: Clone makes a new object of the
// same class and copies into it; CopyTo and Equals answer at once for the object itself
// and otherwise run the class's copy-or-compare step; ClassName is not offered.
#pragma once

#include "qzx_interfaces.h"

#include "com/client_calls.h"
#include "com/dispatch.h"
#include "com/object.h"
#include "com/ptr.h"

#include <utility>

namespace datadef
{

enum class Step { Copy = 0, Compare = 1 };

using com::SameObject;

// A new instance of `T` with one reference, as interface `I`.
template <class T, class I> HRESULT MakeObject(I** result)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    com::Object<T>* made = nullptr;
    if (const HRESULT hr = com::Object<T>::Make(&made); FAILED(hr))
        return hr;
    return made->QueryInterface(I::iid, reinterpret_cast<void**>(result));
}

// `Derived` supplies `HRESULT CopyOrCompare(IDispatch* other, bool deep, VARIANT_BOOL* equal, Step step)`.
template <class Derived, class I, const com::dispatch::InterfaceTable& Table>
class Cloneable : public com::DispatchImpl<I, Table>
{
  public:
    HRESULT Clone(VARIANT_BOOL deep, IDispatch** copy) override
    {
        if (!copy)
            return E_POINTER;
        *copy = nullptr;
        return Calling([&] {
            CComPtr<IDispatch> made;
            if (const HRESULT hr = MakeObject<Derived>(&made); FAILED(hr))
                return hr;
            if (const HRESULT hr = CopyTo(made, deep); FAILED(hr))
                return hr;
            *copy = made.Detach();
            return S_OK;
        });
    }
    // The other object is a client's: telling it apart from this one already runs its code.
    HRESULT CopyTo(IDispatch* other, VARIANT_BOOL deep) override
    {
        return Calling([&] {
            if (other && SameObject(static_cast<I*>(this), other))
                return S_OK;
            VARIANT_BOOL unused = VARIANT_FALSE;
            return self()->CopyOrCompare(other, (deep & 0xFFFF) != 0, &unused, Step::Copy);
        });
    }
    HRESULT Equals(IDispatch* other, VARIANT_BOOL* equal) override
    {
        return Calling([&] {
            if (other && SameObject(static_cast<I*>(this), other)) {
                if (!equal)
                    return E_POINTER;
                *equal = VARIANT_TRUE;
                return S_OK;
            }
            return self()->CopyOrCompare(other, false, equal, Step::Compare);
        });
    }
    HRESULT get_ClassName(BSTR* name) override
    {
        if (name)
            *name = nullptr;
        return E_NOTIMPL;
    }

  protected:
    // Runs a member whose work calls a client's object: the object is held for the call, and
    // a member that succeeds leaves no error the client set (com::CallingClients).
    template <class Member> HRESULT Calling(Member&& member)
    {
        return com::CallingClients(static_cast<I*>(this), std::forward<Member>(member));
    }

    // The compare step of the leaf classes: distinct objects are never equal. Copying
    // checks the other object and leaves the class's own copy to the caller.
    static HRESULT LeafStep(IDispatch* other, VARIANT_BOOL* equal, Step step)
    {
        if (!other)
            return E_POINTER;
        if (step == Step::Compare) {
            if (!equal)
                return E_POINTER;
            *equal = VARIANT_FALSE;
        }
        return S_OK;
    }

  private:
    Derived* self() { return static_cast<Derived*>(this); }
};

} // namespace datadef

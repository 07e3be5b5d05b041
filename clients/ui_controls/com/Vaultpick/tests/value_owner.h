// A caller's value that holds an object owning that very value, as a late-bound caller's
// argument block may: the object's last Release records the text the value then holds and
// frees the value. A member that writes into the value after letting its object go writes
// into freed memory.
#pragma once

#include "com/bstr.h"
#include "com/interfaces.h"
#include "com/variant.h"

#include <string>

class ValueOwner final : public IUnknown
{
  public:
    explicit ValueOwner(std::u16string& found) : found_(found)
    {
        VariantInit(value);
        value->vt = VT_UNKNOWN;
        value->punkVal = this;
    }
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        *object = iid == IUnknown::iid ? this : nullptr;
        return *object ? (++refs_, S_OK) : E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override
    {
        if (--refs_)
            return refs_;
        if (value->vt == VT_BSTR)
            found_.assign(value->bstrVal, SysStringLen(value->bstrVal));
        VARIANT* const owned = value;
        delete this;
        VariantClear(owned);
        delete owned;
        return 0;
    }
    VARIANT* const value = new VARIANT;

  private:
    ULONG refs_ = 1; // the value's
    std::u16string& found_;
};

/*
 * Stores the check box's flags, captions and value behind one recursive lock, and tells the owner
 * each time a value is put. Puts of text copy the caller's BSTR before taking the lock, so a
 * failed copy returns early and keeps the old text.
 */
#include "vaultpick_child_control.h"

#include "com/variant.h"

namespace
{
using Guard = std::lock_guard<std::recursive_mutex>;

// A copy of `text` into `out`; a text that could not be copied is an allocation failure.
HRESULT CopyText(const CComBSTR& text, BSTR* out)
{
    *out = text.Copy();
    // A null source copies to null and succeeds; only a non-null text with a null copy is a
    // failure.
    return *out || !text ? S_OK : E_OUTOFMEMORY;
}

// A whole copy of a BSTR, null for null.
BSTR Duplicate(BSTR text)
{
    // Copies by length, so embedded nulls and the full length survive.
    return text ? SysAllocStringLen(text, SysStringLen(text)) : nullptr;
}
} // namespace

void CVaultpickChildControl::SetOwner(IControlContainer* owner, LONG controlId)
{
    // Taken under the lock so put_Value sees the owner and the id together.
    Guard guard(lock_);
    owner_ = owner;
    controlId_ = controlId;
}

HRESULT CVaultpickChildControl::GetFlag(const VARIANT_BOOL& field, VARIANT_BOOL* out) const
{
    if (!out)
        return E_POINTER;
    Guard guard(lock_);
    *out = field;
    return S_OK;
}

HRESULT CVaultpickChildControl::PutFlag(VARIANT_BOOL& field, VARIANT_BOOL value)
{
    Guard guard(lock_);
    field = value;
    return S_OK;
}

HRESULT CVaultpickChildControl::get_Caption(BSTR* caption)
{
    if (!caption)
        return E_POINTER;
    Guard guard(lock_);
    return CopyText(caption_, caption);
}

HRESULT CVaultpickChildControl::put_Caption(BSTR caption)
{
    const BSTR copy = Duplicate(caption);
    if (caption && !copy)
        return E_OUTOFMEMORY;
    Guard guard(lock_);
    // Attach takes ownership of the copy made outside the lock.
    caption_.Attach(copy);
    return S_OK;
}

HRESULT CVaultpickChildControl::get_Value(VARIANT* value)
{
    if (!value)
        return E_POINTER;
    // Initialized before the copy so VariantCopy never clears uninitialized memory.
    VariantInit(value);
    Guard guard(lock_);
    return VariantCopy(value, &value_);
}

HRESULT CVaultpickChildControl::put_Value(VARIANT value)
{
    Guard guard(lock_);
    if (const HRESULT hr = VariantCopy(&value_, &value); FAILED(hr))
        return hr;
    // The owner is notified while the lock is held; the recursive mutex lets the owner call back
    // into this object on the same thread.
    if (owner_)
        owner_->OnChildValueChanged(controlId_);
    return S_OK;
}

HRESULT CVaultpickChildControl::get_Caption2(LONG pageID, BSTR* caption)
{
    if (!caption)
        return E_POINTER;
    Guard guard(lock_);
    const auto found = pageCaptions_.find(pageID);
    // A page without its own caption gives S_FALSE and leaves *caption unset.
    if (found == pageCaptions_.end())
        return S_FALSE;
    return CopyText(found->second, caption);
}

HRESULT CVaultpickChildControl::put_Caption2(LONG pageID, BSTR caption)
{
    const BSTR copy = Duplicate(caption);
    if (caption && !copy)
        return E_OUTOFMEMORY;
    Guard guard(lock_);
    // operator[] creates the page's entry on the first put; a null caption still makes an entry,
    // which later reads back as null with S_OK.
    pageCaptions_[pageID].Attach(copy);
    return S_OK;
}

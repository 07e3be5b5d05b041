#pragma once
// A control's font put by value: the control keeps a copy, so that later changes the caller
// makes to its own font object do not reach the control.
#include "com/client_query.h"
#include "com/font.h"
#include "com/ptr.h"

// A null font gives a null copy and S_OK; a font that cannot be copied (one that answers
// success for IFont with no interface among them), its failure and no copy. The font's own
// code runs: the caller holds its control's guard around the copy.
inline HRESULT CopyFontDisp(IFontDisp* font, IFontDisp** copy)
{
    if (!copy)
        return E_POINTER;
    *copy = nullptr;
    if (!font)
        return S_OK;
    CComPtr<IFont> original, clone;
    HRESULT hr = com::QueryClient(font, original);
    if (SUCCEEDED(hr))
        hr = original->Clone(&clone);
    if (SUCCEEDED(hr) && !clone)
        hr = E_FAIL;
    if (SUCCEEDED(hr))
        hr = com::QueryClient(clone.get(), IFontDisp::iid, reinterpret_cast<void**>(copy));
    return hr;
}

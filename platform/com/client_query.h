// Asking a client's object for one of its interfaces. A client may answer success and hand
// back no pointer; such an answer is a failure of the client's, and no caller may call
// through what it gave.
#pragma once

#include "com/ptr.h"

namespace com
{

// The client's answer for `iid` in `result`: E_NOINTERFACE, with `result` null, when it
// says success and gives no pointer.
inline HRESULT QueryClient(IUnknown* object, REFIID iid, void** result)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    if (!object)
        return E_POINTER;
    const HRESULT hr = object->QueryInterface(iid, result);
    if (FAILED(hr)) {
        *result = nullptr;
        return hr;
    }
    return *result ? hr : E_NOINTERFACE;
}

template <class Q> HRESULT QueryClient(IUnknown* object, CComPtr<Q>& result)
{
    return QueryClient(object, Q::iid, result.out());
}

} // namespace com

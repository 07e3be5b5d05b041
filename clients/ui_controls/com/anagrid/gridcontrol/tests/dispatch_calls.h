// Late-bound calls as clients make them: arguments in declared order, a member's own
// failure returned as its HRESULT (the scode of DISP_E_EXCEPTION).
#pragma once

#include "com/ptr.h"

#include <algorithm>
#include <vector>

inline HRESULT Invoke(IDispatch* object, DISPID id, WORD flags, std::vector<VARIANT> arguments,
                      VARIANT* result = nullptr)
{
    std::reverse(arguments.begin(), arguments.end());
    DISPID named = DISPID_PROPERTYPUT;
    const bool put = flags == DISPATCH_PROPERTYPUT;
    DISPPARAMS params{arguments.data(), put ? &named : nullptr, UINT(arguments.size()), put ? 1u : 0u};
    EXCEPINFO exception{};
    UINT argumentError = 0;
    const HRESULT hr = object->Invoke(id, GUID_NULL, 0, flags, &params, result, &exception, &argumentError);
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrHelpFile);
    return hr == DISP_E_EXCEPTION ? exception.scode : hr;
}

inline VARIANT Long(LONG n)
{
    VARIANT v{};
    v.vt = VT_I4;
    v.lVal = n;
    return v;
}
inline VARIANT Bool(bool b)
{
    VARIANT v{};
    v.vt = VT_BOOL;
    v.boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}
// A borrowed text.
inline VARIANT Text(BSTR s)
{
    VARIANT v{};
    v.vt = VT_BSTR;
    v.bstrVal = s;
    return v;
}
inline VARIANT Object(IDispatch* object)
{
    VARIANT v{};
    v.vt = VT_DISPATCH;
    v.pdispVal = object;
    return v;
}

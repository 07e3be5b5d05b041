// A late-bound call as clients make it: arguments in declared order (a put passes its value
// as the named DISPID_PROPERTYPUT argument), and a member's own failure returned as its
// HRESULT (the scode of DISP_E_EXCEPTION).
#pragma once

#include "com/bstr.h"
#include "com/interfaces.h"

#include <algorithm>
#include <vector>

inline HRESULT InvokeByDispid(IDispatch* object, DISPID id, WORD flags, std::vector<VARIANT> arguments,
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

// Late-bound calls as clients make them (dispatch_call.h) with the argument values the
// tests pass.
#pragma once

#include "com/tests/dispatch_call.h"

#include "com/ptr.h"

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
inline VARIANT Short(SHORT n)
{
    VARIANT v{};
    v.vt = VT_I2;
    v.iVal = n;
    return v;
}
inline VARIANT Date(double d)
{
    VARIANT v{};
    v.vt = VT_DATE;
    v.date = d;
    return v;
}
inline VARIANT Missing()
{
    VARIANT v{};
    v.vt = VT_ERROR;
    v.scode = DISP_E_PARAMNOTFOUND;
    return v;
}

// Plain values of each type a VARIANT holds, made the one way a test needs them: nothing to
// free, so that a table of cases can hold them by value. A dispatch object is the caller's, not
// added to.
#pragma once

#include "com/interfaces.h"
#include "com/variant.h"

#include <cstdint>

namespace comtest
{

inline VARIANT typed(VARTYPE type, int64_t n)
{
    VARIANT v{};
    v.vt = type;
    v.llVal = n; // the low bytes are the narrower types' (little-endian)
    return v;
}

inline VARIANT integer(LONG n)
{
    VARIANT v{};
    v.vt = VT_I4;
    v.lVal = n;
    return v;
}

inline VARIANT wholeNumber(LONGLONG n)
{
    return typed(VT_I8, n);
}

inline VARIANT unsignedWholeNumber(ULONGLONG n)
{
    VARIANT v{};
    v.vt = VT_UI8;
    v.ullVal = n;
    return v;
}

inline VARIANT real(double d)
{
    VARIANT v{};
    v.vt = VT_R8;
    v.dblVal = d;
    return v;
}

inline VARIANT single(float f)
{
    VARIANT v{};
    v.vt = VT_R4;
    v.fltVal = f;
    return v;
}

inline VARIANT boolean(bool b)
{
    VARIANT v{};
    v.vt = VT_BOOL;
    v.boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}

inline VARIANT currency(int64_t tenThousandths)
{
    VARIANT v{};
    v.vt = VT_CY;
    v.cyVal.int64 = tenThousandths;
    return v;
}

inline VARIANT date(DATE d)
{
    VARIANT v{};
    v.vt = VT_DATE;
    v.date = d;
    return v;
}

// `magnitude` with the point `scale` places from its right.
inline VARIANT decimal(ULONGLONG magnitude, BYTE scale, bool negative = false)
{
    VARIANT v{};
    DECIMAL& d = reinterpret_cast<DECIMAL&>(v);
    d.Lo64 = magnitude;
    d.scale = scale;
    d.sign = negative ? 0x80 : 0;
    v.vt = VT_DECIMAL;
    return v;
}

inline VARIANT object(IDispatch* object)
{
    VARIANT v{};
    v.vt = VT_DISPATCH;
    v.pdispVal = object;
    return v;
}

// A text the caller keeps and frees.
inline VARIANT text(BSTR s)
{
    VARIANT v{};
    v.vt = VT_BSTR;
    v.bstrVal = s;
    return v;
}

// An optional argument left out, as a late-bound caller passes it.
inline VARIANT missing()
{
    VARIANT v{};
    v.vt = VT_ERROR;
    v.scode = DISP_E_PARAMNOTFOUND;
    return v;
}

} // namespace comtest

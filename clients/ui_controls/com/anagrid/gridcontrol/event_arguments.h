// The VARIANTs an Anagrid control raises its events with, and the interface arguments its
// dispatch tables hand to members: each of the type the contract declares.
#pragma once

#include "com/client_query.h"
#include "com/ptr.h"

#include <cstring>

namespace gridcontrol
{

// An argument of the event's declared type: a value, or a reference to the caller's variable.
template <class T> VARIANT TypedArgument(VARTYPE type, T value)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = type;
    std::memcpy(&v.llVal, &value, sizeof value);
    return v;
}
inline VARIANT IntArgument(int value)
{
    return TypedArgument(VT_INT, value);
}
inline VARIANT BoolArgument(bool value)
{
    return TypedArgument(VT_BOOL, value ? VARIANT_TRUE : VARIANT_FALSE);
}
inline VARIANT ShortArgument(short value)
{
    return TypedArgument(VT_I2, value);
}
inline VARIANT LongArgument(int value)
{
    return TypedArgument(VT_I4, LONG(value));
}
template <class T> VARIANT ReferenceArgument(VARTYPE type, T& variable)
{
    return TypedArgument(VARTYPE(VT_BYREF | type), static_cast<void*>(&variable));
}

// An interface argument as the interface the member takes: null stays null, an object
// without the interface (or one answering success with no pointer) is a type mismatch.
template <class I> HRESULT AsInterface(VARIANT& v, CComPtr<I>& out)
{
    if (v.punkVal && FAILED(com::QueryClient(v.punkVal, out)))
        return DISP_E_TYPEMISMATCH;
    return S_OK;
}

} // namespace gridcontrol

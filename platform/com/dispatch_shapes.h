// The parameter lists most members of the type tables share (see dispatch.h), defined once:
// a member without parameters, a property's get and put of one type, and a font property.
// The names are those late-bound callers may use for named arguments.
//
//     {u"BackColor", DISPID_BACKCOLOR, PropGet, shapes::get<VT_I4>, ...},
//     {u"BackColor", DISPID_BACKCOLOR, PropPut, shapes::put<VT_I4>, ...},
#pragma once

#include "com/dispatch.h"

#include <span>

namespace com::dispatch::shapes
{

inline constexpr std::span<const Param> none{};

// The value of a property get comes back as the retval "pVal".
template <VARTYPE Type> inline constexpr Param get[1] = {{u"pVal", Type, Out | Retval}};

// A property put takes the new value as "newVal".
template <VARTYPE Type> inline constexpr Param put[1] = {{u"newVal", Type, In}};

inline constexpr Param fontGet[1] = {{u"ppFont", VT_DISPATCH, Out | Retval}};
inline constexpr Param fontPut[1] = {{u"pFont", VT_DISPATCH, In}};

} // namespace com::dispatch::shapes

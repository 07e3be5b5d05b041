// Late-bound calls by dispatch identifier, the way a client drives an automation server it
// knows only by its dispids. Failures are thrown as _com_error carrying the server's code.
#pragma once

#include "com/ptr.h"

#include <initializer_list>

namespace automation
{

// An optional argument left out.
VARIANT Missing();

// Arguments are given in declared order.
CComVariant Get(IDispatch* object, DISPID id, std::initializer_list<VARIANT> arguments = {});
void Put(IDispatch* object, DISPID id, const VARIANT& value);
CComVariant Call(IDispatch* object, DISPID id, std::initializer_list<VARIANT> arguments = {});

// The object a result refers to, or none.
CComPtr<IDispatch> ObjectOf(const CComVariant& result);

} // namespace automation

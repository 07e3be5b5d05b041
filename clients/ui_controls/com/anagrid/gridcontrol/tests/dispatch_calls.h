// Late-bound calls as clients make them (dispatch_call.h) with the argument values the
// tests pass.
#pragma once

#include "com/tests/dispatch_call.h"
#include "com/tests/variant_values.h"

#include "com/ptr.h"

// The grid tests' names for the values they pass most.
inline constexpr auto& Long = comtest::integer;
inline constexpr auto& Bool = comtest::boolean;
inline constexpr auto& Text = comtest::text;
inline constexpr auto& Object = comtest::object;
inline constexpr auto& Date = comtest::date;
inline constexpr auto& Missing = comtest::missing;
inline VARIANT Short(SHORT n)
{
    return comtest::typed(VT_I2, n);
}

// Optional arguments of the grid control and its descriptor objects: a VARIANT whose
// default applies when it is missing (VT_EMPTY, VT_NULL or VT_ERROR). A boolean one takes
// only VT_BOOL and an integer one only VT_I2 or VT_I4: any other type is E_INVALIDARG, so a
// client that passes the wrong kind of value hears so instead of getting a guess.
#pragma once

#include "com/variant.h"

namespace gridcontrol
{

bool IsMissingArgument(const VARIANT& value);
HRESULT OptionalBool(const VARIANT& value, bool defaultValue, bool* result);
HRESULT OptionalLong(const VARIANT& value, LONG defaultValue, LONG* result);

} // namespace gridcontrol

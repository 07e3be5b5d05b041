/*
 * Reads optional VARIANT arguments, using the default when the argument is missing and refusing
 * other types.
 */
#include "optional_arguments.h"

namespace gridcontrol
{

bool IsMissingArgument(const VARIANT& value)
{
    // Any VT_ERROR counts as missing, whatever its error code.
    return value.vt == VT_EMPTY || value.vt == VT_NULL || value.vt == VT_ERROR;
}

HRESULT OptionalBool(const VARIANT& value, bool defaultValue, bool* result)
{
    if (IsMissingArgument(value))
        *result = defaultValue;
    else if (value.vt == VT_BOOL)
        *result = value.boolVal != VARIANT_FALSE;
    else
        return E_INVALIDARG;
    return S_OK;
}

HRESULT OptionalLong(const VARIANT& value, LONG defaultValue, LONG* result)
{
    if (IsMissingArgument(value))
        *result = defaultValue;
    else if (value.vt == VT_I2)
        *result = value.iVal;
    else if (value.vt == VT_I4)
        *result = value.lVal;
    else
        return E_INVALIDARG;
    return S_OK;
}

} // namespace gridcontrol

/*
 * Turns the values a source hands out that the grid cannot show (64-bit integers, byte arrays and
 * errors) into BSTR text, in place. MakeShownValue does the conversion through replaceWithText,
 * and IsShownAsItIs lists the same four types. IsCopiedAsItIs lets 64-bit integers and errors
 * through as well, so MakeCopiedValue converts only byte arrays.
 */
#include "shown_value.h"

#include "com/bstr.h"
#include "com/safearray.h"
#include "com/variant.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace valuegridcontrol
{
namespace
{
HRESULT replaceWithText(VARIANT* value, const std::string& text)
{
    // Each char is widened on its own to a UTF-16 unit, which holds because every text passed here
    // is ASCII: digits, literals and %08X output.
    const std::u16string wide(text.begin(), text.end());
    // Allocating before VariantClear means an out-of-memory failure leaves `value` as it was.
    BSTR made = SysAllocStringLen(wide.data(), UINT(wide.size()));
    if (!made)
        return E_OUTOFMEMORY;
    VariantClear(value);
    value->vt = VT_BSTR;
    value->bstrVal = made;
    return S_OK;
}
} // namespace

HRESULT MakeShownValue(VARIANT* value)
{
    switch (value->vt) {
    case VT_I8:
        return replaceWithText(value, std::to_string(value->llVal));
    case VT_UI8:
        return replaceWithText(value, std::to_string(value->ullVal));
    case VT_ARRAY | VT_UI1: {
        // These starting bounds give a count of 0 if the bound calls fail; bounds 0..15 give 15 -
        // 0 + 1 = 16 bytes, summed in 64 bits so extreme bounds cannot overflow.
        LONG lower = 0, upper = -1;
        SafeArrayGetLBound(value->parray, 1, &lower);
        SafeArrayGetUBound(value->parray, 1, &upper);
        return replaceWithText(value, "(binary, " + std::to_string(int64_t(upper) - lower + 1) + " bytes)");
    }
    case VT_ERROR: {
        char text[32];
        // The longest output is 9 + 8 + 1 characters plus the terminator, well inside 32.
        std::snprintf(text, sizeof text, "(error 0x%08X)", unsigned(value->scode));
        return replaceWithText(value, text);
    }
    default:
        return S_OK;
    }
}

bool IsShownAsItIs(const VARIANT& value)
{
    switch (value.vt) {
    case VT_I8:
    case VT_UI8:
    case VT_ARRAY | VT_UI1:
    case VT_ERROR:
        return false;
    default:
        return true;
    }
}

bool IsCopiedAsItIs(const VARIANT& value)
{
    // Only VT_ARRAY|VT_UI1 comes out false, so that is all a copy converts.
    return value.vt == VT_I8 || value.vt == VT_UI8 || value.vt == VT_ERROR || IsShownAsItIs(value);
}

HRESULT MakeCopiedValue(VARIANT* value)
{
    return IsCopiedAsItIs(*value) ? S_OK : MakeShownValue(value);
}

} // namespace valuegridcontrol

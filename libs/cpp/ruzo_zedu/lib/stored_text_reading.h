// How a settings key's typed getters read a value: from the text the key saves it as. The
// registry keeps that text and XML keeps the value (and so the text), so a value reads the
// same before and after either gives it back; an object or an empty value is saved as an empty
// text. Numbers are read exactly and rounded once (half to even), as every conversion of text
// to a number is.
#pragma once

#include "com/types.h"
#include "com/variant.h"

#include <string_view>

namespace settings_key
{
// True for "Yes", "True", "-1", "1" and any number but zero; false for "No", "False", "0" and
// an empty text. DISP_E_TYPEMISMATCH for any other text.
HRESULT BoolOfStoredText(std::u16string_view text, VARIANT_BOOL& out);
// A number rounded to a whole one; the Boolean words as -1 and 0; an empty text as 0.
// DISP_E_OVERFLOW past the signed 32-bit range (4294967295 is no -1), DISP_E_TYPEMISMATCH for
// any other text.
HRESULT LongOfStoredText(std::u16string_view text, LONG& out);
// The nearest double; the Boolean words as -1 and 0; an empty text as 0.
HRESULT DoubleOfStoredText(std::u16string_view text, double& out);
// A Boolean handed to the key: a text as BoolOfStoredText reads it (what the key reads back as
// a Boolean, it takes as one), any other value as VariantChangeType makes it a Boolean.
HRESULT BoolOfArgument(const VARIANT& given, VARIANT_BOOL& out);
} // namespace settings_key

// A number's text read exactly, and that exact number in each numeric type, rounded once
// from its digits. Every conversion of text to a number goes through here: read first as a
// double and rounded again, "1.4999999999999999999" would become 2 and 9007199254740993 an
// even neighbour.
#pragma once

#include "com/variant.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace com
{
// The number digits × 10^exponent: its digits as written, leading zeros dropped (zero has
// none); trailing zeros of a fraction are kept, so that a decimal keeps the places written,
// zero's too ("0.00" has the exponent -2).
struct ExactNumber {
    bool negative = false;
    std::string digits;
    int64_t exponent = 0;

    bool IsZero() const;
};

// Neutral number text: blanks (space, tab) around it, one sign, digits with at most one
// decimal point, an optional exponent ("e" or "E", a sign, digits). None for any other text.
std::optional<ExactNumber> ReadNumberText(std::u16string_view text);

// The number as `type`: VT_I1 to VT_UI8, VT_INT and VT_UINT rounded as `rounding` says;
// VT_CY rounded half to even; VT_DECIMAL to the places written, at most 28 and what 96 bits
// keep, half to even; VT_R4 and VT_R8 to the nearest, a number too small for them becoming
// zero; VT_BOOL true for any number but zero. DISP_E_OVERFLOW when the rounded number does
// not fit, DISP_E_BADVARTYPE for another type. `out` is written only on success and owns
// nothing.
HRESULT ExactNumberToVariant(const ExactNumber& number, VARTYPE type, VARIANT& out,
                             WholeRounding rounding = WholeRounding::HalfEven);
} // namespace com

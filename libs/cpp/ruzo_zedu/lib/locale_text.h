// Numbers and dates in a locale's own form, through ICU. LCIDs are resolved by the
// runtime's locale table (0 and the defaults stand for the user's locale); a locale the
// table does not know fails with E_INVALIDARG.
#pragma once

#include "com/types.h"

#include <string>
#include <string_view>

namespace locale_text
{
// Grouped digits with the locale's two default decimals (1234 in en-US: "1,234.00").
// A number whose grouped form is wider than a cell shows (127 characters) answers
// kNumberTooWide; callers show it in its plain form.
constexpr HRESULT kNumberTooWide = HRESULT(0x8007007AL); // the buffer is too small
HRESULT FormatNumber(LCID locale, double value, std::u16string& out);
// The same form for a whole number given by its decimal digits (an optional '-' first): every
// digit is kept, also of a 64-bit number a double would round.
HRESULT FormatWholeNumber(LCID locale, std::string_view digits, std::u16string& out);
// The neutral text of a number with "." replaced by the locale's decimal separator.
HRESULT LocalizeDecimalPoint(LCID locale, const std::u16string& neutral, std::u16string& out);
// The date as the locale's short numeric date, the time as its medium time (seconds shown).
HRESULT FormatDate(LCID locale, DATE value, std::u16string& out);
HRESULT FormatTime(LCID locale, DATE value, std::u16string& out);
// The separators of the locale's numbers and the sizes of its digit groups (the one nearest
// the separator, and those before it), as ICU gives them.
struct NumberSymbols {
    std::u16string decimal;
    std::u16string grouping;
    int primaryGroup = 3;
    int secondaryGroup = 3;
};
HRESULT GetNumberSymbols(LCID locale, NumberSymbols& out);
// A whole text as a number of that locale (grouping allowed); DISP_E_TYPEMISMATCH when
// it is no number.
HRESULT ParseNumber(LCID locale, const std::u16string& text, double& out);
// A whole text as a date, a date and time, or a time of that locale; DISP_E_TYPEMISMATCH
// when it is none of these.
HRESULT ParseDate(LCID locale, const std::u16string& text, DATE& out);
} // namespace locale_text

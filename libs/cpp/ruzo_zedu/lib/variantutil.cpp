#include "variantutil.h"

#include "locale_text.h"
#include "ole_date.h"
#include "res_module.h"

#include "com/number_text.h"
#include "com/utf.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <locale.h>
#include <stdlib.h>

namespace
{
constexpr LCID neutralNumbers = 2057; // English (United Kingdom): decimal point, no grouping
constexpr DECIMAL noDecimal{};

using uint128 = unsigned __int128;

std::u16string ascii(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

// Stored settings must load back equal: the fewest digits that read back as the number.
std::u16string realText(double value)
{
    return com::RealText(value, true);
}

std::u16string currencyText(const CY& value)
{
    return com::CurrencyText(value.int64);
}

uint128 decimalMagnitude(const DECIMAL& d)
{
    return (uint128(d.Hi32) << 64) | d.Lo64;
}

std::u16string decimalText(const DECIMAL& d)
{
    uint128 magnitude = decimalMagnitude(d);
    std::string digits;
    do {
        digits.insert(digits.begin(), char('0' + int(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude);
    if (d.scale) {
        if (digits.size() <= d.scale)
            digits.insert(0, d.scale - digits.size() + 1, '0');
        digits.insert(digits.size() - d.scale, ".");
        digits.erase(digits.find_last_not_of('0') + 1);
        if (digits.back() == '.')
            digits.pop_back();
    }
    const bool negative = (d.sign & 0x80) && digits != "0";
    return ascii(negative ? "-" + digits : digits);
}

// A decimal or currency value as the nearest double: the runtime's conversion rounds its
// exact digits once, where dividing by a power of ten would round twice.
double nearestDouble(const VARIANT& exact)
{
    VARIANT real;
    VariantInit(&real);
    if (SUCCEEDED(VariantChangeType(&real, &exact, 0, VT_R8)))
        return real.dblVal;
    return 0;
}

double decimalToDouble(const DECIMAL& d)
{
    if (d.scale > 28) {
        // No decimal has such a scale; the conversion refuses it, so keep the plain quotient.
        const double value = double(decimalMagnitude(d)) / std::pow(10.0, d.scale);
        return (d.sign & 0x80) ? -value : value;
    }
    VARIANT v;
    DECIMAL signOnly = d; // this library reads only the sign's top bit
    signOnly.sign = (d.sign & 0x80) ? 0x80 : 0;
    std::memcpy(&v, &signOnly, sizeof signOnly);
    v.vt = VT_DECIMAL;
    return nearestDouble(v);
}

std::u16string trimmed(std::u16string_view text)
{
    const size_t first = text.find_first_not_of(u" \t");
    if (first == std::u16string_view::npos)
        return {};
    return std::u16string(text.substr(first, text.find_last_not_of(u" \t") - first + 1));
}

// Whether the text at `at` is the locale's grouping separator; a plain space stands for a
// grouping separator that is a no-break space, which is what a user types for it.
size_t groupingAt(std::u16string_view text, size_t at, const std::u16string& grouping)
{
    if (text.substr(at, grouping.size()) == grouping)
        return grouping.size();
    const bool spaceLike = grouping == u"\u00A0" || grouping == u"\u202F";
    return spaceLike && at < text.size() && text[at] == u' ' ? 1 : 0;
}

// A locale's number text as neutral text: the grouping separators between well-formed groups
// of the whole part dropped (the group before the decimal separator of the locale's primary
// size, those before it of its secondary size, the first of one to that many digits), its
// decimal separator a point, an exponent kept. None for malformed grouping or another form.
std::optional<std::u16string> neutralNumberText(std::u16string_view whole,
                                                const locale_text::NumberSymbols& symbols)
{
    const std::u16string body = trimmed(whole);
    if (body.empty())
        return std::nullopt;
    const std::u16string_view text = body;
    std::u16string neutral;
    size_t at = 0;
    if (text[0] == u'-' || text[0] == u'+')
        neutral += text[at++];
    std::vector<size_t> groups{0};
    for (; at < text.size(); ++at) {
        if (text[at] >= u'0' && text[at] <= u'9') {
            neutral += text[at];
            ++groups.back();
        } else if (const size_t length = groupingAt(text, at, symbols.grouping)) {
            groups.push_back(0);
            at += length - 1;
        } else {
            break;
        }
    }
    if (groups.size() > 1) {
        const auto size = [&](size_t index) {
            return size_t(index + 1 == groups.size() ? symbols.primaryGroup : symbols.secondaryGroup);
        };
        if (groups.front() == 0 || groups.front() > size(0))
            return std::nullopt;
        for (size_t index = 1; index < groups.size(); ++index)
            if (groups[index] != size(index))
                return std::nullopt;
    }
    if (text.substr(at, symbols.decimal.size()) == symbols.decimal) {
        neutral += u'.';
        at += symbols.decimal.size();
    }
    // The fraction and an exponent: ReadNumberText judges their form.
    for (; at < text.size(); ++at) {
        if (text[at] == u'.' || text[at] == u',' || text[at] == symbols.grouping[0])
            return std::nullopt;
        neutral += text[at];
    }
    return neutral;
}

// The number a text holds, exactly: neutral text, or a locale's own (its decimal separator,
// its grouping), read as neutral digits so that it is rounded once, as neutral text is.
HRESULT readExactNumber(std::u16string_view text, LCID locale, com::ExactNumber& out)
{
    std::optional<std::u16string> neutral(text);
    if (locale != 0) {
        locale_text::NumberSymbols symbols;
        if (const HRESULT hr = locale_text::GetNumberSymbols(locale, symbols); FAILED(hr))
            return hr;
        neutral = neutralNumberText(text, symbols);
    }
    const std::optional<com::ExactNumber> number = neutral ? com::ReadNumberText(*neutral) : std::nullopt;
    if (!number)
        return DISP_E_TYPEMISMATCH;
    out = *number;
    return S_OK;
}

// The library's word for true or false in that language; false when it cannot be loaded.
bool booleanWord(LCID locale, bool value, BSTR* out)
{
    return LoadStringToBSTR(locale, value ? IDS_VARIANT_TRUE : IDS_VARIANT_FALSE, out);
}

bool equalsIgnoringCase(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= u'A' && x <= u'Z')
            x = char16_t(x - u'A' + u'a');
        if (y >= u'A' && y <= u'Z')
            y = char16_t(y - u'A' + u'a');
        if (x != y)
            return false;
    }
    return true;
}

void copyInto(const std::u16string& text, OLECHAR* buffer, int length)
{
    const size_t count = std::min(text.size(), size_t(length - 1));
    text.copy(buffer, count);
    buffer[count] = 0;
}

std::u16string neutralDate(const SYSTEMTIME& t)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%d-%u-%uT%u:%u:%u.%u", int(t.wYear), unsigned(t.wMonth),
                  unsigned(t.wDay), unsigned(t.wHour), unsigned(t.wMinute), unsigned(t.wSecond),
                  unsigned(t.wMilliseconds));
    return ascii(buffer);
}

HRESULT localeDate(DATE date, const SYSTEMTIME& t, LCID locale, LONG datePart, std::u16string& text)
{
    if (datePart != VARIANT_TIME_ONLY && !(t.wYear == 0 && t.wMonth == 0 && t.wDay == 0))
        if (const HRESULT hr = locale_text::FormatDate(locale, date, text); FAILED(hr))
            return hr;
    if (datePart != VARIANT_DATE_ONLY && !(t.wHour == 0 && t.wMinute == 0 && t.wSecond == 0)) {
        std::u16string time;
        if (const HRESULT hr = locale_text::FormatTime(locale, date, time); FAILED(hr))
            return hr;
        text += (text.empty() ? u"" : u" ") + time;
    }
    return S_OK;
}

// The text of a value that is not VT_EMPTY; `written` false leaves the buffer as it is.
HRESULT valueText(const VARIANT& v, LCID locale, LONG datePart, std::u16string& text, bool& written)
{
    written = true;
    auto number = [&](double value, const std::u16string& neutral) -> HRESULT {
        if (locale == 0) {
            text = neutral;
            return S_OK;
        }
        // Too wide for the grouped form (1E+93 and up): the plain form, with the locale's
        // decimal point, rather than no text at all.
        if (const HRESULT hr = locale_text::FormatNumber(locale, value, text);
            hr != locale_text::kNumberTooWide)
            return hr;
        return locale_text::LocalizeDecimalPoint(locale, neutral, text);
    };
    // 64-bit whole numbers are formatted from their digits: a double would round them past 2^53.
    auto wholeNumber = [&](const std::string& digits) -> HRESULT {
        text = ascii(digits);
        return locale == 0 ? S_OK : locale_text::FormatWholeNumber(locale, digits, text);
    };
    switch (v.vt) {
    case VT_I1:
        return number(v.cVal, ascii(std::to_string(int(v.cVal))));
    case VT_I2:
        return number(v.iVal, ascii(std::to_string(v.iVal)));
    case VT_I4:
        return number(v.lVal, ascii(std::to_string(v.lVal)));
    case VT_INT:
        return number(v.intVal, ascii(std::to_string(v.intVal)));
    case VT_I8:
        return wholeNumber(std::to_string(v.llVal));
    case VT_UI1:
        return number(v.bVal, ascii(std::to_string(unsigned(v.bVal))));
    case VT_UI2:
        return number(v.uiVal, ascii(std::to_string(v.uiVal)));
    case VT_UI4:
        return number(v.ulVal, ascii(std::to_string(v.ulVal)));
    case VT_UINT:
        return number(v.uintVal, ascii(std::to_string(v.uintVal)));
    case VT_UI8:
        return wholeNumber(std::to_string(v.ullVal));
    case VT_R4:
        return number(v.fltVal, realText(v.fltVal));
    case VT_R8:
        return number(v.dblVal, realText(v.dblVal));
    case VT_DECIMAL: {
        const DECIMAL& d = reinterpret_cast<const DECIMAL&>(v);
        return number(decimalToDouble(d), decimalText(d));
    }
    case VT_CY:
        text = currencyText(v.cyVal);
        return locale == 0 ? S_OK : locale_text::LocalizeDecimalPoint(locale, currencyText(v.cyVal), text);
    case VT_DATE: {
        SYSTEMTIME t{};
        if (!VariantTimeToSystemTime(v.date, &t))
            return DISP_E_TYPEMISMATCH;
        if (locale == 0) {
            text = neutralDate(t);
            return S_OK;
        }
        return localeDate(v.date, t, locale, datePart, text);
    }
    case VT_BSTR:
        text.assign(v.bstrVal ? v.bstrVal : u"", SysStringLen(v.bstrVal));
        return S_OK;
    case VT_BOOL: {
        if (locale == 0) {
            text = v.boolVal ? u"1" : u"0";
            return S_OK;
        }
        BSTR word = nullptr;
        if (booleanWord(locale, v.boolVal != 0, &word))
            text.assign(word, SysStringLen(word));
        SysFreeString(word);
        return S_OK;
    }
    case VT_NULL:
        written = false;
        return S_OK;
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

HRESULT textToBool(std::u16string_view text, VARIANT& out, LCID locale)
{
    out.vt = VT_BOOL;
    if (locale == 0) {
        if (text == u"1" || text == u"-1" || equalsIgnoringCase(text, u"true") ||
            equalsIgnoringCase(text, u"yes")) {
            out.boolVal = VARIANT_TRUE;
            return S_OK;
        }
        if (text == u"0" || equalsIgnoringCase(text, u"false") || equalsIgnoringCase(text, u"no")) {
            out.boolVal = VARIANT_FALSE;
            return S_OK;
        }
    } else {
        for (bool value : {true, false}) {
            BSTR word = nullptr;
            const bool loaded = booleanWord(locale, value, &word);
            const bool match =
                loaded && equalsIgnoringCase(text, std::u16string_view(word, SysStringLen(word)));
            SysFreeString(word);
            if (match) {
                out.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
                return S_OK;
            }
        }
    }
    com::ExactNumber number;
    if (const HRESULT hr = readExactNumber(text, locale, number); FAILED(hr))
        return hr;
    out.boolVal = number.IsZero() ? VARIANT_FALSE : VARIANT_TRUE;
    return S_OK;
}

HRESULT textToDate(std::u16string_view text, VARIANT& out, LCID locale)
{
    out.vt = VT_DATE;
    if (locale != 0)
        return locale_text::ParseDate(locale, std::u16string(text), out.date);
    const std::string narrow = com::ToUtf8(std::u16string(text));
    int year = 0;
    unsigned month = 0, day = 0, hour = 0, minute = 0, second = 0, ms = 0;
    const int fields = std::sscanf(narrow.c_str(), "%d-%u-%uT%u:%u:%u.%u", &year, &month, &day, &hour,
                                   &minute, &second, &ms);
    if (fields <= 0 || year < 0 || year > 0xFFFF || month > 0xFFFF || day > 0xFFFF || hour > 0xFFFF ||
        minute > 0xFFFF || second > 0xFFFF || ms > 0xFFFF)
        return DISP_E_TYPEMISMATCH;
    const SYSTEMTIME t{WORD(year),   WORD(month),  0,       WORD(day), WORD(hour),
                       WORD(minute), WORD(second), WORD(ms)};
    return SystemTimeToVariantTime(&t, &out.date) ? S_OK : DISP_E_TYPEMISMATCH;
}

// The value read through a pointer, for the conversions to numbers: a flat view that borrows
// what `value` holds (a text, an object), or the number a text is parsed into. It owns nothing
// and is never cleared: clearing the view would release a reference that `value` still holds.
HRESULT numericValue(const VARIANT* value, VARTYPE parsedType, VARIANT& holder, const VARIANT*& v)
{
    VariantInit(&holder);
    VARIANT flat;
    if (const HRESULT hr = VariantDereference(&flat, value); FAILED(hr))
        return hr;
    if (flat.vt != VT_BSTR) {
        holder = flat;
        v = &holder;
        return S_OK;
    }
    if (!flat.bstrVal)
        return E_POINTER;
    const HRESULT hr = XmlTextToVariant(parsedType, flat.bstrVal, &holder, 0);
    v = &holder;
    return hr;
}

// The value converted into `type` by the runtime's one conversion: the numbers a value holds
// (a text parsed as numericValue parses it as `parsedType`) rounded once, refused where they do
// not fit; an empty or null value is zero. `*out` takes the result's `field`, only on success.
template <class T>
HRESULT convertedNumber(const VARIANT* value, VARTYPE parsedType, VARTYPE type, com::WholeRounding rounding,
                        T VARIANT::*field, T* out)
{
    if (!value || !out)
        return E_POINTER;
    VARIANT holder;
    const VARIANT* v = nullptr;
    if (const HRESULT hr = numericValue(value, parsedType, holder, v); FAILED(hr))
        return hr;
    VARIANT zero, converted;
    VariantInit(&zero);
    VariantInit(&converted);
    if (const HRESULT hr = com::ChangeType(&converted, v->vt == VT_NULL ? &zero : v, 0, type, rounding);
        FAILED(hr))
        return hr;
    *out = converted.*field;
    return S_OK;
}

} // namespace

HRESULT VariantDereference(VARIANT* out, const VARIANT* source)
{
    if (!out || !source)
        return E_POINTER;
    if (source->vt == (VT_VARIANT | VT_BYREF)) {
        *out = source->pvarVal ? *source->pvarVal : VARIANT{};
        return S_OK;
    }
    if (!(source->vt & VT_BYREF)) {
        *out = *source;
        return S_OK;
    }
    VARIANT flat{};
    const VARTYPE base = VARTYPE(source->vt & ~VT_BYREF);
    if (!source->byref) {
        *out = flat;
        return S_OK;
    }
    flat.vt = base;
    switch (base) {
    case VT_I1:
    case VT_UI1:
        flat.bVal = *source->pbVal;
        break;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
        flat.iVal = *source->piVal;
        break;
    case VT_I4:
    case VT_UI4:
    case VT_R4:
    case VT_ERROR:
    case VT_INT:
    case VT_UINT:
        flat.lVal = *source->plVal;
        break;
    case VT_BSTR:
        flat.bstrVal = *source->pbstrVal;
        break;
    case VT_DISPATCH:
    case VT_UNKNOWN:
        flat.punkVal = *source->ppunkVal;
        break;
    case VT_R8:
    case VT_CY:
    case VT_DATE:
        flat.llVal = *static_cast<const LONGLONG*>(source->byref);
        break;
    case VT_DECIMAL: {
        // The decimal fills the whole VARIANT, its first word overlaid by the type.
        reinterpret_cast<DECIMAL&>(flat) = *static_cast<const DECIMAL*>(source->byref);
        flat.vt = VT_DECIMAL;
        break;
    }
    case VT_ARRAY:
        flat.parray = *static_cast<SAFEARRAY* const*>(source->byref);
        break;
    default:
        flat = VARIANT{};
        break;
    }
    *out = flat;
    return S_OK;
}

HRESULT VariantToXmlText(const VARIANT* value, OLECHAR* buffer, int length, LCID locale, LONG datePart)
{
    if (!value || !buffer || length <= 0)
        return E_POINTER;
    VARIANT v;
    if (const HRESULT hr = VariantDereference(&v, value); FAILED(hr))
        return hr;
    if (v.vt == VT_EMPTY)
        return E_INVALIDARG;
    std::u16string text;
    bool written = false;
    if (const HRESULT hr = valueText(v, locale, datePart, text, written); FAILED(hr))
        return hr;
    if (written)
        copyInto(text, buffer, length);
    return S_OK;
}

HRESULT VariantToBSTR(const VARIANT* value, BSTR* out, LCID locale, LONG datePart)
{
    if (!value || !out)
        return E_POINTER;
    *out = nullptr;
    VARIANT v;
    if (const HRESULT hr = VariantDereference(&v, value); FAILED(hr))
        return hr;
    if (v.vt == VT_BSTR) {
        if (!v.bstrVal)
            return S_OK;
        *out = SysAllocStringLen(v.bstrVal, SysStringLen(v.bstrVal));
        return *out ? S_OK : E_OUTOFMEMORY;
    }
    if (v.vt == VT_BOOL) {
        if (locale == 0)
            *out = SysAllocString(v.boolVal ? u"1" : u"0");
        else
            booleanWord(locale, v.boolVal != 0, out);
        return *out ? S_OK : E_OUTOFMEMORY;
    }
    OLECHAR buffer[256] = {};
    if (const HRESULT hr = VariantToXmlText(&v, buffer, 256, locale, datePart); FAILED(hr))
        return hr;
    *out = SysAllocString(buffer);
    return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT XmlTextToVariant(VARTYPE wanted, LPCOLESTR text, VARIANT* out, LCID locale)
{
    if (!out)
        return E_POINTER;
    if (wanted == VT_EMPTY) {
        out->vt = VT_EMPTY;
        return S_OK;
    }
    if (wanted == VT_BSTR) {
        out->vt = VT_BSTR;
        out->bstrVal = nullptr;
        if (!text)
            return S_OK;
        out->bstrVal = SysAllocString(text);
        return out->bstrVal ? S_OK : E_OUTOFMEMORY;
    }
    if (!text)
        return E_POINTER;
    const std::u16string_view body(text);
    switch (wanted) {
    case VT_I1:
    case VT_I2:
    case VT_I4:
    case VT_I8:
    case VT_INT:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_UI8:
    case VT_UINT:
    case VT_R4:
    case VT_R8:
    case VT_CY:
    case VT_DECIMAL: {
        // Rounded once from the exact digits, as every conversion of text to a number is.
        com::ExactNumber number;
        if (const HRESULT hr = readExactNumber(body, locale, number); FAILED(hr))
            return hr;
        return com::ExactNumberToVariant(number, wanted, *out);
    }
    case VT_DATE:
        return textToDate(body, *out, locale);
    case VT_BOOL:
        return textToBool(body, *out, locale);
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

HRESULT VariantToLong(const VARIANT* value, LONG* out)
{
    return convertedNumber(value, VT_I4, VT_I4, com::WholeRounding::TowardZero, &VARIANT::lVal, out);
}

HRESULT VariantToDouble(const VARIANT* value, double* out)
{
    return convertedNumber(value, VT_R8, VT_R8, com::WholeRounding::HalfEven, &VARIANT::dblVal, out);
}

HRESULT VariantToBool(const VARIANT* value, VARIANT_BOOL* out)
{
    // True where the number cut toward zero is not zero, judged on its exact value: cut into a
    // byte, a number that does not fit is far from zero.
    char cut = 0;
    const HRESULT hr = convertedNumber(value, VT_BOOL, VT_I1, com::WholeRounding::TowardZero, &VARIANT::cVal,
                                       out ? &cut : nullptr);
    if (FAILED(hr) && hr != DISP_E_OVERFLOW)
        return hr;
    *out = hr == DISP_E_OVERFLOW || cut != 0 ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

#include "com/variant.h"

#include "com/bstr.h"
#include "com/client_query.h"
#include "com/interfaces.h"
#include "com/number_text.h"
#include "com/oledb_convert.h"
#include "com/safearray.h"
#include "com/utf.h"
#include "com/variant_reference.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>

namespace
{

bool isKnown(VARTYPE vt)
{
    const VARTYPE base = vt & VT_TYPEMASK;
    if ((vt & ~(VT_TYPEMASK | VT_BYREF | VT_ARRAY)) != 0)
        return false;
    if (vt & VT_ARRAY)
        return com::PlainElementSize(base) != 0; // arrays of plain values only
    return base <= VT_DECIMAL || (base >= VT_I1 && base <= VT_UINT);
}

using uint128 = unsigned __int128;

// A decimal's 96-bit magnitude, its count of digits after the point and its sign.
struct Decimal {
    uint128 magnitude = 0;
    unsigned scale = 0;
    bool negative = false;
};

// A source value reduced to one of a few kinds, so every conversion is written once.
struct Scalar {
    enum Kind { Empty, Null, Signed, Unsigned, Real, Text, Interface, Error, Currency, Exact } kind = Empty;
    int64_t i = 0;
    uint64_t u = 0;
    double d = 0;
    bool isBool = false;
    std::u16string text;
    IUnknown* unknown = nullptr;
    Decimal decimal;
};

uint128 powerOfTen(unsigned exponent)
{
    uint128 power = 1;
    while (exponent--)
        power *= 10;
    return power;
}

// `magnitude` divided by 10^`exponent`, rounded half to even.
uint128 divideRounded(uint128 magnitude, unsigned exponent)
{
    const uint128 divisor = powerOfTen(exponent);
    uint128 quotient = magnitude / divisor;
    const uint128 rest = magnitude % divisor;
    if (rest * 2 > divisor || (rest * 2 == divisor && quotient % 2 != 0))
        ++quotient;
    return quotient;
}

// A decimal as VT_DECIMAL carries it; E_INVALIDARG for a scale past 28 digits or a sign
// byte other than 0 and 0x80, which no decimal has.
HRESULT readDecimal(const VARIANT& v, Decimal& out)
{
    DECIMAL d;
    std::memcpy(&d, &v, sizeof d);
    if (d.scale > 28 || (d.sign != 0 && d.sign != 0x80))
        return E_INVALIDARG;
    out.magnitude = (uint128(d.Hi32) << 64) | d.Lo64;
    out.scale = d.scale;
    out.negative = d.sign == 0x80 && out.magnitude != 0;
    return S_OK;
}

// A decimal (or currency) as the nearest real number of type T: its exact digits with an
// exponent are read back by from_chars, which rounds correctly once. Dividing a rounded
// magnitude by a rounded power of ten would round twice; a double's division of a magnitude
// below 2^53 by a power of ten up to 10^22 rounds once, both being doubles exactly, and is
// the common case (every currency below 900 billion) at a fraction of the cost.
template <class T> T nearestReal(uint128 magnitude, unsigned scale, bool negative)
{
    if constexpr (std::is_same_v<T, double>) {
        static constexpr double exactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                      1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                      1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        if (magnitude < (uint128(1) << 53) && scale < std::size(exactPowersOfTen)) {
            const double value = double(uint64_t(magnitude)) / exactPowersOfTen[scale];
            return negative ? -value : value;
        }
    }
    char digits[64];
    char* end = digits + sizeof digits;
    char* begin = end;
    *--begin = char('0' + scale % 10);
    *--begin = char('0' + scale / 10);
    *--begin = '-';
    *--begin = 'e';
    do {
        *--begin = char('0' + unsigned(magnitude % 10));
        magnitude /= 10;
    } while (magnitude);
    T value = 0;
    std::from_chars(begin, end, value);
    return negative ? -value : value;
}

// A decimal's exact text: digits, a point only when a nonzero digit follows it.
std::u16string decimalText(const Decimal& d)
{
    std::u16string digits;
    uint128 magnitude = d.magnitude;
    do {
        digits.insert(digits.begin(), char16_t(u'0' + unsigned(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude);
    if (d.scale) {
        if (digits.size() <= d.scale)
            digits.insert(0, d.scale - digits.size() + 1, u'0');
        digits.insert(digits.size() - d.scale, u".");
        digits.erase(digits.find_last_not_of(u'0') + 1);
        if (digits.back() == u'.')
            digits.pop_back();
    }
    return d.negative ? u"-" + digits : digits;
}

HRESULT readScalar(const VARIANT& v, Scalar& s)
{
    switch (v.vt) {
    case VT_EMPTY:
        s.kind = Scalar::Empty;
        return S_OK;
    case VT_NULL:
        s.kind = Scalar::Null;
        return S_OK;
    case VT_I1:
        s.kind = Scalar::Signed;
        s.i = v.cVal;
        return S_OK;
    case VT_I2:
        s.kind = Scalar::Signed;
        s.i = v.iVal;
        return S_OK;
    case VT_I4:
        s.kind = Scalar::Signed;
        s.i = v.lVal;
        return S_OK;
    case VT_INT:
        s.kind = Scalar::Signed;
        s.i = v.intVal;
        return S_OK;
    case VT_I8:
        s.kind = Scalar::Signed;
        s.i = v.llVal;
        return S_OK;
    case VT_BOOL:
        s.kind = Scalar::Signed;
        s.i = v.boolVal ? -1 : 0;
        s.isBool = true;
        return S_OK;
    case VT_UI1:
        s.kind = Scalar::Unsigned;
        s.u = v.bVal;
        return S_OK;
    case VT_UI2:
        s.kind = Scalar::Unsigned;
        s.u = v.uiVal;
        return S_OK;
    case VT_UI4:
        s.kind = Scalar::Unsigned;
        s.u = v.ulVal;
        return S_OK;
    case VT_UINT:
        s.kind = Scalar::Unsigned;
        s.u = v.uintVal;
        return S_OK;
    case VT_UI8:
        s.kind = Scalar::Unsigned;
        s.u = v.ullVal;
        return S_OK;
    case VT_R4:
        s.kind = Scalar::Real;
        s.d = v.fltVal;
        return S_OK;
    case VT_R8:
        s.kind = Scalar::Real;
        s.d = v.dblVal;
        return S_OK;
    case VT_DATE:
        // A date converts to a number as the days since its epoch that it holds.
        s.kind = Scalar::Real;
        s.d = v.date;
        return S_OK;
    case VT_CY:
        s.kind = Scalar::Currency;
        s.i = v.cyVal.int64;
        return S_OK;
    case VT_BSTR:
        s.kind = Scalar::Text;
        s.text.assign(v.bstrVal ? v.bstrVal : u"", SysStringLen(v.bstrVal));
        return S_OK;
    case VT_UNKNOWN:
    case VT_DISPATCH:
        s.kind = Scalar::Interface;
        s.unknown = v.punkVal;
        return S_OK;
    case VT_ERROR:
        s.kind = Scalar::Error;
        s.i = v.scode;
        return S_OK;
    case VT_DECIMAL:
        s.kind = Scalar::Exact;
        return readDecimal(v, s.decimal);
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

bool equalsIgnoringCase(const std::u16string& text, std::u16string_view word)
{
    if (text.size() != word.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c - u'A' + u'a');
        if (c != word[i])
            return false;
    }
    return true;
}

// A currency or decimal source as the nearest real number of type T.
template <class T> T nearestDecimalReal(const Scalar& s)
{
    if (s.kind == Scalar::Currency) {
        const uint64_t magnitude = s.i < 0 ? uint64_t(0) - uint64_t(s.i) : uint64_t(s.i);
        return nearestReal<T>(magnitude, 4, s.i < 0);
    }
    return nearestReal<T>(s.decimal.magnitude, s.decimal.scale, s.decimal.negative);
}

// The source as a real number (for numeric targets).
HRESULT toReal(const Scalar& s, double& out)
{
    switch (s.kind) {
    case Scalar::Empty:
        out = 0;
        return S_OK;
    case Scalar::Signed:
        out = double(s.i);
        return S_OK;
    case Scalar::Unsigned:
        out = double(s.u);
        return S_OK;
    case Scalar::Real:
        out = s.d;
        return S_OK;
    case Scalar::Currency:
    case Scalar::Exact:
        out = nearestDecimalReal<double>(s);
        return S_OK;
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

// Integer targets: exact for integer sources, rounded as `rounding` says for the others.
template <class T> HRESULT toInteger(const Scalar& s, com::WholeRounding rounding, T& out)
{
    const bool halfEven = rounding == com::WholeRounding::HalfEven;
    using Limits = std::numeric_limits<T>;
    if (s.kind == Scalar::Signed) {
        if constexpr (Limits::is_signed) {
            if (s.i < int64_t(Limits::min()) || s.i > int64_t(Limits::max()))
                return DISP_E_OVERFLOW;
        } else if (s.i < 0 || uint64_t(s.i) > uint64_t(Limits::max())) {
            return DISP_E_OVERFLOW;
        }
        out = T(s.i);
        return S_OK;
    }
    if (s.kind == Scalar::Unsigned) {
        if (s.u > uint64_t(Limits::max()))
            return DISP_E_OVERFLOW;
        out = T(s.u);
        return S_OK;
    }
    if (s.kind == Scalar::Currency) {
        // Whole units, without passing through a real number.
        int64_t whole = s.i / 10000;
        const int64_t rest = s.i % 10000;
        if (halfEven && (rest > 5000 || (rest == 5000 && whole % 2 != 0)))
            ++whole;
        else if (halfEven && (rest < -5000 || (rest == -5000 && whole % 2 != 0)))
            --whole;
        Scalar exact;
        exact.kind = Scalar::Signed;
        exact.i = whole;
        return toInteger<T>(exact, rounding, out);
    }
    if (s.kind == Scalar::Exact) {
        // Whole units from the exact digits.
        const uint128 whole = halfEven ? divideRounded(s.decimal.magnitude, s.decimal.scale)
                                       : s.decimal.magnitude / powerOfTen(s.decimal.scale);
        if (whole > uint128(UINT64_MAX))
            return DISP_E_OVERFLOW;
        Scalar exact;
        if (!s.decimal.negative) {
            exact.kind = Scalar::Unsigned;
            exact.u = uint64_t(whole);
        } else if (whole <= uint128(INT64_MAX) + 1) {
            exact.kind = Scalar::Signed;
            exact.i = int64_t(uint64_t(0) - uint64_t(whole));
        } else {
            return DISP_E_OVERFLOW;
        }
        return toInteger<T>(exact, rounding, out);
    }
    double d = 0;
    if (const HRESULT hr = toReal(s, d); FAILED(hr))
        return hr;
    d = halfEven ? std::nearbyint(d) : std::trunc(d);
    // Bounds as exact powers of two, so the 64-bit limits do not round into range.
    const double lower = Limits::is_signed ? double(Limits::min()) : 0.0;
    const double upper = Limits::is_signed ? -double(Limits::min()) : double(Limits::max()) + 1.0;
    if (!(d >= lower && d < upper))
        return DISP_E_OVERFLOW;
    out = T(d);
    return S_OK;
}

std::string_view realChars(double d, bool roundTrip, com::NumberChars& buffer)
{
    char* const begin = buffer.data();
    for (int digits = 15; digits <= 17; ++digits) {
        const auto end =
            std::to_chars(begin, begin + buffer.size(), d, std::chars_format::general, digits).ptr;
        double back = 0;
        if (!roundTrip || digits == 17 ||
            (std::from_chars(begin, end, back).ec == std::errc() && back == d)) {
            for (char* c = begin; c != end; ++c)
                *c = *c == 'e'   ? 'E'
                     : *c == 'n' ? 'N'
                     : *c == 'a' ? 'A'
                     : *c == 'i' ? 'I'
                     : *c == 'f' ? 'F'
                                 : *c;
            return {begin, size_t(end - begin)};
        }
    }
    return {};
}

std::u16string wide(std::string_view ascii)
{
    return std::u16string(ascii.begin(), ascii.end());
}

std::u16string realText(double d, bool roundTrip)
{
    com::NumberChars buffer;
    return wide(realChars(d, roundTrip, buffer));
}

std::string_view currencyChars(int64_t value, com::NumberChars& buffer)
{
    const bool negative = value < 0;
    const uint64_t magnitude = negative ? uint64_t(0) - uint64_t(value) : uint64_t(value);
    char* out = buffer.data();
    if (negative)
        *out++ = '-';
    out = std::to_chars(out, buffer.data() + buffer.size(), magnitude / 10000).ptr;
    if (unsigned fraction = unsigned(magnitude % 10000)) {
        *out++ = '.';
        for (unsigned unit = 1000; fraction; unit /= 10) {
            *out++ = char('0' + fraction / unit);
            fraction %= unit;
        }
    }
    return {buffer.data(), size_t(out - buffer.data())};
}

std::u16string currencyText(int64_t value)
{
    com::NumberChars buffer;
    return wide(currencyChars(value, buffer));
}

// Digits of a value known to fit `width` places, zero-padded.
char* putDigits(char* out, unsigned value, int width)
{
    for (int place = width - 1; place >= 0; --place) {
        out[place] = char('0' + value % 10);
        value /= 10;
    }
    return out + width;
}

// A date as neutral text: "yyyy-MM-dd HH:mm:ss", the date alone at midnight, the time
// alone on day 0 (30 December 1899). A part of a second, rounded once to the millisecond,
// follows the seconds without its trailing zeros ("00:00:01.5"): a text without it would
// name another date. Dates past the years 100 to 9999 have none.
std::optional<std::string_view> dateChars(DATE date, com::NumberChars& buffer)
{
    DBTIMESTAMP stamp{};
    if (!com::oledb::TimestampFromDate(date, &stamp))
        return std::nullopt;
    const bool hasTime = stamp.hour || stamp.minute || stamp.second || stamp.fraction;
    const bool hasDate = std::trunc(date) != 0 || !hasTime;
    char* out = buffer.data();
    if (hasDate) {
        out = putDigits(out, unsigned(stamp.year), 4);
        *out++ = '-';
        out = putDigits(out, stamp.month, 2);
        *out++ = '-';
        out = putDigits(out, stamp.day, 2);
    }
    if (hasTime) {
        if (hasDate)
            *out++ = ' ';
        out = putDigits(out, stamp.hour, 2);
        *out++ = ':';
        out = putDigits(out, stamp.minute, 2);
        *out++ = ':';
        out = putDigits(out, stamp.second, 2);
        if (unsigned milliseconds = unsigned(stamp.fraction / 1000000u)) {
            *out++ = '.';
            for (unsigned unit = 100; milliseconds; unit /= 10) {
                *out++ = char('0' + milliseconds / unit);
                milliseconds %= unit;
            }
        }
    }
    return std::string_view(buffer.data(), size_t(out - buffer.data()));
}

// A real number as currency: its exact value (a 53-bit mantissa times a power of two) times
// 10,000, rounded half to even once. Multiplying as doubles would round before the rounding.
HRESULT realToCurrency(double d, int64_t& out)
{
    if (!std::isfinite(d))
        return DISP_E_OVERFLOW;
    int exponent = 0;
    const double fraction = std::frexp(std::fabs(d), &exponent);
    const uint128 mantissa = uint128(std::ldexp(fraction, 53));
    const int shift = exponent - 53;
    uint128 units = mantissa * 10000;
    if (shift >= 0) {
        if (shift > 63 || (units << shift) >> shift != units)
            return DISP_E_OVERFLOW;
        units <<= shift;
    } else if (-shift >= 128) {
        units = 0;
    } else {
        const uint128 rest = units & ((uint128(1) << -shift) - 1);
        const uint128 half = uint128(1) << (-shift - 1);
        units >>= -shift;
        if (rest > half || (rest == half && units % 2 != 0))
            ++units;
    }
    const uint128 limit = d < 0 ? uint128(1) << 63 : (uint128(1) << 63) - 1;
    if (units > limit)
        return DISP_E_OVERFLOW;
    out = d < 0 ? int64_t(uint64_t(0) - uint64_t(units)) : int64_t(units);
    return S_OK;
}

HRESULT toText(const Scalar& s, USHORT flags, std::u16string& out)
{
    switch (s.kind) {
    case Scalar::Empty:
        out.clear();
        return S_OK;
    case Scalar::Text:
        out = s.text;
        return S_OK;
    case Scalar::Signed:
        if (s.isBool && (flags & VARIANT_ALPHABOOL)) {
            out = s.i ? u"True" : u"False";
            return S_OK;
        }
        out = com::ToUtf16(std::to_string(s.i));
        return S_OK;
    case Scalar::Unsigned:
        out = com::ToUtf16(std::to_string(s.u));
        return S_OK;
    case Scalar::Real:
        out = realText(s.d, false);
        return S_OK;
    case Scalar::Currency:
        out = currencyText(s.i);
        return S_OK;
    case Scalar::Exact:
        out = decimalText(s.decimal);
        return S_OK;
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

// A decimal as currency (ten-thousandths), rounded half to even past the fourth decimal.
HRESULT decimalToCurrency(const Decimal& d, int64_t& out)
{
    const uint128 units =
        d.scale <= 4 ? d.magnitude * powerOfTen(4 - d.scale) : divideRounded(d.magnitude, d.scale - 4);
    const uint128 limit = d.negative ? uint128(1) << 63 : (uint128(1) << 63) - 1;
    if (units > limit)
        return DISP_E_OVERFLOW;
    out = d.negative ? int64_t(uint64_t(0) - uint64_t(units)) : int64_t(units);
    return S_OK;
}

bool isNumberType(VARTYPE type)
{
    return (type >= VT_I2 && type <= VT_CY) || type == VT_BOOL || type == VT_DECIMAL ||
           (type >= VT_I1 && type <= VT_UINT);
}

// A date holds the days of the years 100 to 9999 (a day before the epoch counts back, its
// time of day forward).
HRESULT toDate(double days, DATE& out)
{
    if (!(days > -657435.0 && days < 2958466.0))
        return DISP_E_OVERFLOW;
    out = days;
    return S_OK;
}

// Fixed-width digits of a date's text; false past them or at a character that is no digit.
bool readDigits(std::u16string_view text, size_t& at, size_t width, unsigned& out)
{
    if (text.size() - at < width)
        return false;
    out = 0;
    for (const char16_t c : text.substr(at, width)) {
        if (c < u'0' || c > u'9')
            return false;
        out = out * 10 + unsigned(c - u'0');
    }
    at += width;
    return true;
}

bool readSeparator(std::u16string_view text, size_t& at, char16_t separator)
{
    if (at >= text.size() || text[at] != separator)
        return false;
    ++at;
    return true;
}

// The part of a second dateChars writes after the seconds: a point and one to three digits,
// the milliseconds without their trailing zeros ("5" is 500). None is there when the text
// ends; false for anything else.
bool readMilliseconds(std::u16string_view text, size_t& at, unsigned& out)
{
    out = 0;
    if (at == text.size())
        return true;
    if (!readSeparator(text, at, u'.'))
        return false;
    unsigned unit = 100;
    const size_t first = at;
    for (; at < text.size() && at - first < 3; ++at, unit /= 10) {
        const char16_t c = text[at];
        if (c < u'0' || c > u'9')
            return false;
        out += unsigned(c - u'0') * unit;
    }
    return at > first;
}

// A date's neutral text as dateChars writes it ("yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss" or
// "HH:mm:ss", the time alone on day 0, the seconds with their milliseconds where there are
// any), read back; a number's text is the days it holds.
HRESULT textToDate(std::u16string_view text, DATE& out)
{
    if (const std::optional<com::ExactNumber> number = com::ReadNumberText(text)) {
        VARIANT days;
        if (const HRESULT hr = com::ExactNumberToVariant(*number, VT_R8, days); FAILED(hr))
            return hr;
        return toDate(days.dblVal, out);
    }
    DBTIMESTAMP stamp{};
    stamp.year = 1899;
    stamp.month = 12;
    stamp.day = 30;
    size_t at = 0;
    unsigned year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, milliseconds = 0;
    const bool hasDate = text.size() >= 10 && text[4] == u'-';
    if (hasDate) {
        if (!readDigits(text, at, 4, year) || !readSeparator(text, at, u'-') ||
            !readDigits(text, at, 2, month) || !readSeparator(text, at, u'-') ||
            !readDigits(text, at, 2, day) || year < 100)
            return DISP_E_TYPEMISMATCH;
        stamp.year = SHORT(year);
        stamp.month = USHORT(month);
        stamp.day = USHORT(day);
        if (at != text.size() && !readSeparator(text, at, u' '))
            return DISP_E_TYPEMISMATCH;
    }
    if (!hasDate || at != text.size()) {
        if (!readDigits(text, at, 2, hour) || !readSeparator(text, at, u':') ||
            !readDigits(text, at, 2, minute) || !readSeparator(text, at, u':') ||
            !readDigits(text, at, 2, second) || !readMilliseconds(text, at, milliseconds))
            return DISP_E_TYPEMISMATCH;
        stamp.hour = USHORT(hour);
        stamp.minute = USHORT(minute);
        stamp.second = USHORT(second);
        stamp.fraction = milliseconds * 1000000u;
    }
    if (at != text.size() || !com::oledb::DateFromTimestamp(stamp, &out))
        return DISP_E_TYPEMISMATCH;
    return S_OK;
}

// A number as a decimal, through its text: the exact digits of an integer, currency or
// decimal; for a real (a date too), the 15 significant digits its text shows, all that the
// runtime's conversions promise of a double, not the digits of its binary approximation.
// The one exact conversion then rounds that to what 96 bits and 28 places keep.
HRESULT toDecimal(const Scalar& s, VARIANT& out)
{
    std::u16string text;
    switch (s.kind) {
    case Scalar::Empty:
        text = u"0";
        break;
    case Scalar::Signed:
    case Scalar::Unsigned:
    case Scalar::Currency:
    case Scalar::Exact:
        if (const HRESULT hr = toText(s, 0, text); FAILED(hr))
            return hr;
        break;
    case Scalar::Real: {
        if (!std::isfinite(s.d))
            return DISP_E_OVERFLOW;
        text = realText(s.d, false);
        break;
    }
    default:
        return DISP_E_TYPEMISMATCH;
    }
    const std::optional<com::ExactNumber> number = com::ReadNumberText(text);
    if (!number)
        return DISP_E_TYPEMISMATCH;
    return com::ExactNumberToVariant(*number, VT_DECIMAL, out);
}

HRESULT convert(const Scalar& s, USHORT flags, VARTYPE type, com::WholeRounding rounding, VARIANT& out);

// Text to a number: the words true and false as a Boolean is, any other text read exactly and
// rounded once into the type.
HRESULT textToNumber(const Scalar& s, USHORT flags, VARTYPE type, com::WholeRounding rounding, VARIANT& out)
{
    for (const bool word : {true, false})
        if (equalsIgnoringCase(s.text, word ? u"true" : u"false")) {
            Scalar boolean;
            boolean.kind = Scalar::Signed;
            boolean.i = word ? -1 : 0;
            boolean.isBool = true;
            return convert(boolean, flags, type, rounding, out);
        }
    const std::optional<com::ExactNumber> number = com::ReadNumberText(s.text);
    if (!number)
        return DISP_E_TYPEMISMATCH;
    return com::ExactNumberToVariant(*number, type, out, rounding);
}

HRESULT convert(const Scalar& s, USHORT flags, VARTYPE type, com::WholeRounding rounding, VARIANT& out)
{
    VariantInit(&out);
    if (s.kind == Scalar::Text && isNumberType(type))
        return textToNumber(s, flags, type, rounding, out);
    if (type == VT_DECIMAL)
        return toDecimal(s, out);
    HRESULT hr = S_OK;
    switch (type) {
    case VT_DATE: {
        if (s.kind == Scalar::Text) {
            hr = textToDate(s.text, out.date);
            break;
        }
        double days = 0;
        hr = toReal(s, days);
        if (SUCCEEDED(hr))
            hr = toDate(days, out.date);
        break;
    }
    case VT_EMPTY:
        return S_OK;
    case VT_NULL:
        if (s.kind != Scalar::Null)
            return DISP_E_TYPEMISMATCH;
        break;
    case VT_I1:
        hr = toInteger(s, rounding, out.cVal);
        break;
    case VT_UI1:
        hr = toInteger(s, rounding, out.bVal);
        break;
    case VT_I2:
        hr = toInteger(s, rounding, out.iVal);
        break;
    case VT_UI2:
        hr = toInteger(s, rounding, out.uiVal);
        break;
    case VT_I4:
        hr = toInteger(s, rounding, out.lVal);
        break;
    case VT_UI4:
        hr = toInteger(s, rounding, out.ulVal);
        break;
    case VT_INT:
        hr = toInteger(s, rounding, out.intVal);
        break;
    case VT_UINT:
        hr = toInteger(s, rounding, out.uintVal);
        break;
    case VT_I8:
        hr = toInteger(s, rounding, out.llVal);
        break;
    case VT_UI8:
        hr = toInteger(s, rounding, out.ullVal);
        break;
    case VT_R8:
        hr = toReal(s, out.dblVal);
        break;
    case VT_R4: {
        if (s.kind == Scalar::Currency || s.kind == Scalar::Exact) {
            // Straight to the nearest float: through a double would round twice.
            out.fltVal = nearestDecimalReal<float>(s);
            break;
        }
        // Integers too: past 2^53 a double rounds them before the float does, and a number
        // just past a float's halfway point would become one on it.
        if (s.kind == Scalar::Signed) {
            out.fltVal = float(s.i);
            break;
        }
        if (s.kind == Scalar::Unsigned) {
            out.fltVal = float(s.u);
            break;
        }
        // Rounded as IEEE rounds into a float: a double below the rounding bound (FLT_MAX and
        // half its last step) becomes FLT_MAX; only one at or past it overflows.
        double d = 0;
        hr = toReal(s, d);
        out.fltVal = float(d);
        if (SUCCEEDED(hr) && std::isinf(out.fltVal))
            hr = DISP_E_OVERFLOW;
        break;
    }
    case VT_CY: {
        double d = 0;
        if (s.kind == Scalar::Currency) {
            out.cyVal.int64 = s.i;
            break;
        }
        if (s.kind == Scalar::Exact) {
            hr = decimalToCurrency(s.decimal, out.cyVal.int64);
            break;
        }
        if (s.kind == Scalar::Signed) {
            // Whole units exactly: as a double, a product past 2^53 would lose its last digits.
            if (__builtin_mul_overflow(s.i, int64_t(10000), &out.cyVal.int64))
                hr = DISP_E_OVERFLOW;
            break;
        }
        if (s.kind == Scalar::Unsigned) {
            if (s.u > uint64_t(INT64_MAX) / 10000)
                hr = DISP_E_OVERFLOW;
            else
                out.cyVal.int64 = int64_t(s.u) * 10000;
            break;
        }
        hr = toReal(s, d);
        if (SUCCEEDED(hr))
            hr = realToCurrency(d, out.cyVal.int64);
        break;
    }
    case VT_BOOL: {
        double d = 0;
        hr = toReal(s, d);
        out.boolVal = d != 0 ? VARIANT_TRUE : VARIANT_FALSE;
        break;
    }
    case VT_BSTR: {
        std::u16string text;
        hr = toText(s, flags, text);
        if (SUCCEEDED(hr)) {
            out.bstrVal = SysAllocStringLen(text.data(), UINT(text.size()));
            if (!out.bstrVal)
                return E_OUTOFMEMORY;
        }
        break;
    }
    case VT_UNKNOWN:
    case VT_DISPATCH: {
        if (s.kind != Scalar::Interface)
            return DISP_E_TYPEMISMATCH;
        void* object = nullptr;
        if (s.unknown)
            hr = com::QueryClient(s.unknown, type == VT_DISPATCH ? IDispatch::iid : IUnknown::iid, &object);
        if (FAILED(hr))
            return DISP_E_TYPEMISMATCH;
        out.punkVal = static_cast<IUnknown*>(object);
        break;
    }
    case VT_ERROR:
        if (s.kind != Scalar::Error)
            return DISP_E_TYPEMISMATCH;
        out.scode = SCODE(s.i);
        break;
    default:
        return DISP_E_BADVARTYPE;
    }
    if (FAILED(hr)) {
        VariantInit(&out);
        return hr;
    }
    if (s.kind == Scalar::Null && type != VT_NULL)
        return DISP_E_TYPEMISMATCH;
    out.vt = type;
    return S_OK;
}

} // namespace

extern "C" {

void VariantInit(VARIANT* value)
{
    if (value) {
        std::memset(value, 0, sizeof *value);
        value->vt = VT_EMPTY;
    }
}

namespace
{

// Whether a value's contents can be freed: a locked array cannot, and is left as it was.
HRESULT CheckClearable(const VARIANT& value)
{
    if (!isKnown(value.vt))
        return DISP_E_BADVARTYPE;
    if ((value.vt & VT_ARRAY) && !(value.vt & VT_BYREF) && value.parray && value.parray->cLocks)
        return E_INVALIDARG;
    return S_OK;
}

// Frees contents already taken out of their storage. An object's Release may free the
// storage the value came from, so the storage is reset before this runs and never touched
// after it.
void FreeTakenContents(const VARIANT& taken)
{
    if (taken.vt & VT_ARRAY) {
        if (!(taken.vt & VT_BYREF))
            SafeArrayDestroy(taken.parray);
    } else if (taken.vt == VT_BSTR)
        SysFreeString(taken.bstrVal);
    else if ((taken.vt == VT_UNKNOWN || taken.vt == VT_DISPATCH) && taken.punkVal)
        taken.punkVal->Release();
}

} // namespace

HRESULT VariantClear(VARIANT* value)
{
    if (!value)
        return E_INVALIDARG;
    if (const HRESULT hr = CheckClearable(*value); FAILED(hr))
        return hr;
    const VARIANT taken = *value;
    VariantInit(value);
    FreeTakenContents(taken);
    return S_OK;
}

HRESULT VariantCopy(VARIANT* target, const VARIANT* source)
{
    if (!target || !source)
        return E_INVALIDARG;
    if (!isKnown(source->vt))
        return DISP_E_BADVARTYPE;
    if (target == source)
        return S_OK;
    if (const HRESULT hr = CheckClearable(*target); FAILED(hr))
        return hr;
    VARIANT copy = *source;
    if ((source->vt & VT_ARRAY) && !(source->vt & VT_BYREF)) {
        // The array must be of the type the value names, and sound, before it is read.
        if (const HRESULT hr = com::CheckVariantArray(*source); FAILED(hr))
            return hr;
        if (const HRESULT hr = SafeArrayCopy(source->parray, &copy.parray); FAILED(hr))
            return hr;
    } else if (source->vt == VT_BSTR && source->bstrVal) {
        copy.bstrVal = SysAllocStringLen(source->bstrVal, SysStringLen(source->bstrVal));
        if (!copy.bstrVal)
            return E_OUTOFMEMORY;
    } else if ((source->vt == VT_UNKNOWN || source->vt == VT_DISPATCH) && source->punkVal) {
        source->punkVal->AddRef();
    }
    // The target holds its new value before the old one is let go.
    const VARIANT taken = *target;
    *target = copy;
    FreeTakenContents(taken);
    return S_OK;
}

HRESULT VariantCopyInd(VARIANT* target, const VARIANT* source)
{
    if (!target || !source)
        return E_INVALIDARG;
    if (!(source->vt & VT_BYREF))
        return VariantCopy(target, source);
    if (!isKnown(source->vt) || !source->byref)
        return source->byref ? DISP_E_BADVARTYPE : E_INVALIDARG;
    const VARTYPE base = source->vt & ~VT_BYREF;
    if (base == VT_VARIANT) {
        const VARIANT* referenced = com::FollowVariantReference(source);
        return referenced ? VariantCopyInd(target, referenced) : E_INVALIDARG;
    }
    VARIANT direct;
    VariantInit(&direct);
    direct.vt = base;
    if (base & VT_ARRAY) {
        direct.parray = *static_cast<SAFEARRAY* const*>(source->byref);
        VARIANT empty;
        VariantInit(&empty);
        if (target == source)
            *target = empty;
        return VariantCopy(target, &direct);
    }
    switch (base) {
    case VT_I1:
    case VT_UI1:
        direct.bVal = *source->pbVal;
        break;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
        direct.iVal = *source->piVal;
        break;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_ERROR:
        direct.lVal = *source->plVal;
        break;
    case VT_R4:
        direct.fltVal = *source->pfltVal;
        break;
    case VT_I8:
    case VT_UI8:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
        std::memcpy(&direct.llVal, source->byref, 8);
        break;
    case VT_DECIMAL:
        // A decimal fills the whole VARIANT, its first word standing where the type is.
        std::memcpy(&direct, source->byref, sizeof(DECIMAL));
        direct.vt = VT_DECIMAL;
        break;
    case VT_BSTR:
        direct.bstrVal = *source->pbstrVal;
        break;
    case VT_UNKNOWN:
    case VT_DISPATCH:
        direct.punkVal = *source->ppunkVal;
        break;
    default:
        return DISP_E_BADVARTYPE;
    }
    VARIANT empty;
    VariantInit(&empty);
    if (target == source)
        *target = empty;
    return VariantCopy(target, &direct);
}

static HRESULT dateText(DATE date, BSTR* text)
{
    com::NumberChars buffer;
    const std::optional<std::string_view> chars = dateChars(date, buffer);
    if (!chars)
        return DISP_E_OVERFLOW;
    const std::u16string wideText = wide(*chars);
    *text = SysAllocStringLen(wideText.data(), UINT(wideText.size()));
    return *text ? S_OK : E_OUTOFMEMORY;
}

HRESULT VariantChangeType(VARIANT* target, const VARIANT* source, USHORT flags, VARTYPE type)
{
    return com::ChangeType(target, source, flags, type, com::WholeRounding::HalfEven);
}
}

namespace com
{
HRESULT ChangeType(VARIANT* target, const VARIANT* source, USHORT flags, VARTYPE type, WholeRounding rounding)
{
    if (!target || !source)
        return E_INVALIDARG;
    if (type == VT_VARIANT || (type & (VT_BYREF | VT_ARRAY)))
        return DISP_E_BADVARTYPE;
    VARIANT direct;
    VariantInit(&direct);
    if (const HRESULT hr = VariantCopyInd(&direct, source); FAILED(hr))
        return hr;
    if (direct.vt == type && type != VT_EMPTY) {
        VariantClear(target);
        *target = direct;
        return S_OK;
    }
    if (direct.vt == VT_DATE && type == VT_BSTR) {
        BSTR text = nullptr;
        if (const HRESULT hr = dateText(direct.date, &text); FAILED(hr))
            return hr;
        VariantClear(target);
        target->vt = VT_BSTR;
        target->bstrVal = text;
        return S_OK;
    }
    Scalar scalar;
    VARIANT converted;
    HRESULT hr = readScalar(direct, scalar);
    if (SUCCEEDED(hr))
        hr = convert(scalar, flags, type, rounding, converted);
    VariantClear(&direct);
    if (FAILED(hr))
        return hr;
    VariantClear(target);
    *target = converted;
    return S_OK;
}

const VARIANT* FollowVariantReference(const VARIANT* value)
{
    if (!value || value->vt != (VT_BYREF | VT_VARIANT))
        return value;
    const VARIANT* referenced = value->pvarVal;
    return referenced && referenced->vt != (VT_BYREF | VT_VARIANT) ? referenced : nullptr;
}
std::u16string RealText(double value, bool roundTrip)
{
    return realText(value, roundTrip);
}
std::u16string CurrencyText(int64_t value)
{
    return currencyText(value);
}
std::string_view RealChars(double value, bool roundTrip, NumberChars& buffer)
{
    return realChars(value, roundTrip, buffer);
}
std::string_view CurrencyChars(int64_t value, NumberChars& buffer)
{
    return currencyChars(value, buffer);
}
std::optional<std::string_view> DateChars(DATE date, NumberChars& buffer)
{
    return dateChars(date, buffer);
}
} // namespace com

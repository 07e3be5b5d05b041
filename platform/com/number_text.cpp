#include "com/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

namespace com
{
namespace
{
using uint128 = unsigned __int128;

// An exponent past this is read as this: the number is far beyond every type either way.
constexpr int64_t exponentCap = 1'000'000'000'000;
// 10^38 is below 2^128: a magnitude of at most 38 digits never wraps, and every limit checked
// (2^96 for a decimal, 2^64 for the integers) is far below it.
constexpr size_t widestMagnitude = 38;

bool isBlank(char16_t c)
{
    return c == u' ' || c == u'\t';
}

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// |number| × 10^scale rounded as `rounding` says; none when it has more than 38 digits.
std::optional<uint128> scaledMagnitude(const ExactNumber& number, int scale,
                                       WholeRounding rounding = WholeRounding::HalfEven)
{
    if (number.IsZero())
        return uint128(0);
    const size_t count = number.digits.size();
    const int64_t shift = number.exponent + scale; // the magnitude is digits × 10^shift
    uint128 magnitude = 0;
    if (shift >= 0) {
        if (int64_t(count) + shift > int64_t(widestMagnitude))
            return std::nullopt;
        for (const char c : number.digits)
            magnitude = magnitude * 10 + unsigned(c - '0');
        for (int64_t i = 0; i < shift; ++i)
            magnitude *= 10;
        return magnitude;
    }
    const uint64_t dropped = uint64_t(-shift);
    if (dropped > count)
        return uint128(0); // below a tenth of the last place: rounds to zero
    const size_t kept = count - size_t(dropped);
    if (kept > widestMagnitude)
        return std::nullopt;
    for (size_t i = 0; i < kept; ++i)
        magnitude = magnitude * 10 + unsigned(number.digits[i] - '0');
    if (rounding == WholeRounding::TowardZero)
        return magnitude;
    const char first = number.digits[kept];
    const bool beyondHalf = number.digits.find_first_not_of('0', kept + 1) != std::string::npos;
    if (first > '5' || (first == '5' && (beyondHalf || magnitude % 2 != 0)))
        ++magnitude;
    return magnitude;
}

template <class T> HRESULT toInteger(const ExactNumber& number, WholeRounding rounding, T& out)
{
    using Limits = std::numeric_limits<T>;
    const std::optional<uint128> magnitude = scaledMagnitude(number, 0, rounding);
    if (!magnitude)
        return DISP_E_OVERFLOW;
    const uint128 limit =
        number.negative ? (Limits::is_signed ? uint128(Limits::max()) + 1 : 0) : uint128(Limits::max());
    if (*magnitude > limit)
        return DISP_E_OVERFLOW;
    if (number.negative)
        out = T(uint64_t(0) - uint64_t(*magnitude));
    else
        out = T(uint64_t(*magnitude));
    return S_OK;
}

HRESULT toCurrency(const ExactNumber& number, CY& out)
{
    const std::optional<uint128> units = scaledMagnitude(number, 4);
    const uint128 limit = number.negative ? uint128(1) << 63 : (uint128(1) << 63) - 1;
    if (!units || *units > limit)
        return DISP_E_OVERFLOW;
    out.int64 = number.negative ? int64_t(uint64_t(0) - uint64_t(*units)) : int64_t(*units);
    return S_OK;
}

// The places written, up to 28 (a zero's too: 0.00 keeps its two); fewer where the digits
// would not fit 96 bits, the last kept rounded half to even.
HRESULT toDecimal(const ExactNumber& number, VARIANT& out)
{
    const int64_t places = std::clamp<int64_t>(-number.exponent, 0, 28);
    for (int scale = int(places); scale >= 0; --scale) {
        const std::optional<uint128> magnitude = scaledMagnitude(number, scale);
        if (magnitude && *magnitude < (uint128(1) << 96)) {
            DECIMAL d{};
            d.scale = BYTE(scale);
            d.sign = number.negative ? 0x80 : 0;
            d.Hi32 = ULONG(*magnitude >> 64);
            d.Lo64 = ULONGLONG(*magnitude);
            std::memcpy(&out, &d, sizeof d);
            out.vt = VT_DECIMAL;
            return S_OK;
        }
    }
    return DISP_E_OVERFLOW;
}

// The nearest real number: the exact digits handed to from_chars, which rounds correctly once.
template <class T> HRESULT toReal(const ExactNumber& number, T& out)
{
    const T zero = number.negative ? -T(0) : T(0);
    if (number.IsZero()) {
        out = zero;
        return S_OK;
    }
    // The number lies below 10^order and at or above a tenth of it.
    const int64_t order = int64_t(number.digits.size()) + number.exponent;
    if (order > 400)
        return DISP_E_OVERFLOW;
    if (order < -400) {
        out = zero;
        return S_OK;
    }
    std::string chars = number.digits;
    chars += 'e';
    chars += std::to_string(number.exponent);
    T value = 0;
    const auto [end, error] = std::from_chars(chars.data(), chars.data() + chars.size(), value);
    if (error == std::errc::result_out_of_range) {
        // Out of range below is a number nearer zero than the least real: it rounds to zero.
        if (order > 0)
            return DISP_E_OVERFLOW;
        out = zero;
        return S_OK;
    }
    if (error != std::errc() || end != chars.data() + chars.size())
        return E_UNEXPECTED;
    out = number.negative ? -value : value;
    return S_OK;
}
} // namespace

bool ExactNumber::IsZero() const
{
    return digits.empty();
}

std::optional<ExactNumber> ReadNumberText(std::u16string_view text)
{
    size_t i = 0, end = text.size();
    while (i < end && isBlank(text[i]))
        ++i;
    while (end > i && isBlank(text[end - 1]))
        --end;
    ExactNumber number;
    if (i < end && (text[i] == u'-' || text[i] == u'+'))
        number.negative = text[i++] == u'-';
    bool anyDigit = false, point = false;
    int64_t fraction = 0;
    for (; i < end; ++i) {
        const char16_t c = text[i];
        if (c == u'.' && !point) {
            point = true;
            continue;
        }
        if (!isDigit(c))
            break;
        anyDigit = true;
        if (point)
            ++fraction;
        if (c != u'0' || !number.digits.empty())
            number.digits += char(c);
    }
    if (!anyDigit)
        return std::nullopt;
    int64_t exponent = 0;
    if (i < end && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < end && (text[i] == u'-' || text[i] == u'+'))
            negativeExponent = text[i++] == u'-';
        if (i == end)
            return std::nullopt;
        for (; i < end && isDigit(text[i]); ++i)
            exponent = std::min(exponent * 10 + (text[i] - u'0'), exponentCap);
        if (negativeExponent)
            exponent = -exponent;
    }
    if (i != end)
        return std::nullopt;
    // Digits of the fraction kept (zeros that lead it lead the whole number and are dropped);
    // a zero keeps its places as well.
    number.exponent = exponent - fraction;
    return number;
}

HRESULT ExactNumberToVariant(const ExactNumber& number, VARTYPE type, VARIANT& out, WholeRounding rounding)
{
    VARIANT result;
    VariantInit(&result);
    HRESULT hr = S_OK;
    switch (type) {
    case VT_I1:
        hr = toInteger(number, rounding, result.cVal);
        break;
    case VT_UI1:
        hr = toInteger(number, rounding, result.bVal);
        break;
    case VT_I2:
        hr = toInteger(number, rounding, result.iVal);
        break;
    case VT_UI2:
        hr = toInteger(number, rounding, result.uiVal);
        break;
    case VT_I4:
        hr = toInteger(number, rounding, result.lVal);
        break;
    case VT_UI4:
        hr = toInteger(number, rounding, result.ulVal);
        break;
    case VT_INT:
        hr = toInteger(number, rounding, result.intVal);
        break;
    case VT_UINT:
        hr = toInteger(number, rounding, result.uintVal);
        break;
    case VT_I8:
        hr = toInteger(number, rounding, result.llVal);
        break;
    case VT_UI8:
        hr = toInteger(number, rounding, result.ullVal);
        break;
    case VT_R4:
        hr = toReal(number, result.fltVal);
        break;
    case VT_R8:
        hr = toReal(number, result.dblVal);
        break;
    case VT_CY:
        hr = toCurrency(number, result.cyVal);
        break;
    case VT_DECIMAL:
        hr = toDecimal(number, result);
        break;
    case VT_BOOL:
        result.boolVal = number.IsZero() ? VARIANT_FALSE : VARIANT_TRUE;
        break;
    default:
        return DISP_E_BADVARTYPE;
    }
    if (FAILED(hr))
        return hr;
    if (type != VT_DECIMAL)
        result.vt = type;
    out = result;
    return S_OK;
}
} // namespace com

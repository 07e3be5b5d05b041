// Values of every type a conversion takes (Boolean, the integers, reals, currency, dates,
// decimals and number texts), generated over each type's whole range with the limits of the
// other types close by, and each value's exact number written as text, apart from the
// conversion under test: what exact_number_check.h judges a result against.
#pragma once

#include "exact_number_check.h"

#include "com/ptr.h"
#include "com/utf.h"
#include "com/variant.h"

#include <rapidcheck.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace typed_values
{
using uint128 = unsigned __int128;

// Digits with a point `scale` places from the right, the trailing zeros of the fraction kept.
inline std::string PointText(uint128 magnitude, unsigned scale, bool negative)
{
    std::string digits;
    do {
        digits.insert(digits.begin(), char('0' + unsigned(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude);
    if (digits.size() <= scale)
        digits.insert(0, scale - digits.size() + 1, '0');
    if (scale)
        digits.insert(digits.size() - scale, ".");
    return negative ? "-" + digits : digits;
}

// Every digit of a finite double (the C library prints them exactly), the fraction's trailing
// zeros dropped.
inline std::string RealText(double d)
{
    std::vector<char> buffer(1500);
    std::snprintf(buffer.data(), buffer.size(), "%.1100f", d);
    std::string text(buffer.data());
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.')
        text.pop_back();
    return text;
}

// The exact number a value holds, as text; empty for a value that is no number (a real that is
// not finite, a date's text). A date is its day count; currency is written with the places it
// needs, as it converts to a decimal.
inline std::string ExactText(const VARIANT& v)
{
    switch (v.vt) {
    case VT_BOOL:
        return v.boolVal ? "-1" : "0";
    case VT_I1:
        return std::to_string(int(v.cVal));
    case VT_UI1:
        return std::to_string(unsigned(v.bVal));
    case VT_I2:
        return std::to_string(v.iVal);
    case VT_UI2:
        return std::to_string(v.uiVal);
    case VT_I4:
        return std::to_string(v.lVal);
    case VT_UI4:
        return std::to_string(v.ulVal);
    case VT_INT:
        return std::to_string(v.intVal);
    case VT_UINT:
        return std::to_string(v.uintVal);
    case VT_I8:
        return std::to_string(v.llVal);
    case VT_UI8:
        return std::to_string(v.ullVal);
    case VT_R4:
        return std::isfinite(v.fltVal) ? RealText(v.fltVal) : "";
    case VT_R8:
    case VT_DATE:
        return std::isfinite(v.dblVal) ? RealText(v.dblVal) : "";
    case VT_CY: {
        const bool negative = v.cyVal.int64 < 0;
        std::string text = PointText(
            negative ? uint64_t(0) - uint64_t(v.cyVal.int64) : uint64_t(v.cyVal.int64), 4, negative);
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.')
            text.pop_back();
        return text;
    }
    case VT_DECIMAL: {
        DECIMAL d;
        std::memcpy(&d, &v, sizeof d);
        return PointText((uint128(d.Hi32) << 64) | d.Lo64, d.scale, d.sign == 0x80);
    }
    case VT_BSTR: {
        const std::string text = com::ToUtf8(std::u16string(v.bstrVal, SysStringLen(v.bstrVal)));
        const size_t first = text.find_first_not_of(" \t");
        return first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(" \t") - first + 1);
    }
    default:
        return "";
    }
}

// A number's text rounded to `significant` digits, half to even, as digits and a power of ten
// ("15e-1"), the trailing zeros of those digits dropped.
inline std::string RoundedToSignificant(const std::string& exact, size_t significant)
{
    const exact_check::Decimal read = exact_check::ReadDecimal(exact);
    const bool negative = read.negative;
    std::string body = exact.substr(exact[0] == '-' || exact[0] == '+' ? 1 : 0);
    int64_t exponent = 0;
    if (const size_t e = body.find_first_of("eE"); e != std::string::npos) {
        exponent = std::stoll(body.substr(e + 1));
        body.erase(e);
    }
    std::string digits = body;
    if (const size_t point = body.find('.'); point != std::string::npos) {
        exponent -= int64_t(body.size() - point - 1);
        digits.erase(point, 1);
    }
    digits.erase(0, digits.find_first_not_of('0'));
    if (digits.empty())
        return negative ? "-0" : "0";
    if (digits.size() > significant) {
        const char next = digits[significant];
        const bool beyond = digits.find_first_not_of('0', significant + 1) != std::string::npos;
        exponent += int64_t(digits.size() - significant);
        digits.erase(significant);
        if (next > '5' || (next == '5' && (beyond || (digits.back() - '0') % 2 != 0))) {
            size_t at = digits.size();
            while (at > 0 && digits[at - 1] == '9')
                digits[--at] = '0';
            if (at == 0) {
                digits.insert(digits.begin(), '1');
                digits.pop_back();
                ++exponent;
            } else {
                ++digits[at - 1];
            }
        }
    }
    while (digits.size() > 1 && digits.back() == '0') {
        digits.pop_back();
        ++exponent;
    }
    return (negative ? "-" : "") + digits + "e" + std::to_string(exponent);
}

// A number's text without its fraction, cut toward zero ("-2" for "-2.75", "-0" for "-0.5").
inline std::string TruncatedText(const std::string& exact)
{
    const std::string canonical = RoundedToSignificant(exact, std::numeric_limits<size_t>::max());
    const size_t e = canonical.find('e');
    if (e == std::string::npos)
        return canonical;
    const bool negative = canonical[0] == '-';
    std::string digits = canonical.substr(negative ? 1 : 0, e - (negative ? 1 : 0));
    const int64_t exponent = std::stoll(canonical.substr(e + 1));
    if (exponent >= 0)
        digits += std::string(size_t(exponent), '0');
    else if (uint64_t(-exponent) >= digits.size())
        digits = "0";
    else
        digits.erase(digits.size() - size_t(-exponent));
    return (negative ? "-" : "") + digits;
}

// The same number whatever its form: sign, digits without the zeros around them, and the power
// of ten ("-15e-1" for "-1.50").
inline std::string Canonical(const std::string& text)
{
    const std::string rounded = RoundedToSignificant(text, std::numeric_limits<size_t>::max());
    return rounded == "-0" ? "-0e0" : rounded == "0" ? "0e0" : rounded;
}

inline CComVariant Of(VARTYPE type, const void* bits, size_t size)
{
    CComVariant v;
    std::memcpy(&static_cast<VARIANT&>(v).llVal, bits, size);
    v.vt = type;
    return v;
}

// A whole number of any size up to 64 bits, or one next to the limit of a type.
inline rc::Gen<uint64_t> WholeBits()
{
    static const std::vector<uint64_t> limits = {0,
                                                 1,
                                                 0x7F,
                                                 0xFF,
                                                 0x7FFF,
                                                 0xFFFF,
                                                 0x7FFFFFFF,
                                                 0xFFFFFFFF,
                                                 uint64_t(1) << 53,
                                                 922337203685477,
                                                 0x7FFFFFFFFFFFFFFF,
                                                 0xFFFFFFFFFFFFFFFF};
    return rc::gen::oneOf(
        rc::gen::arbitrary<uint64_t>(),
        rc::gen::map(rc::gen::pair(rc::gen::elementOf(limits), rc::gen::inRange(-3, 4)),
                     [](const std::pair<uint64_t, int>& p) { return p.first + uint64_t(p.second); }),
        rc::gen::map(
            rc::gen::pair(rc::gen::inRange(0, 64), rc::gen::arbitrary<uint64_t>()),
            [](const std::pair<int, uint64_t>& p) { return p.first == 0 ? 0 : p.second >> (64 - p.first); }));
}

// A finite double of any size, or one next to a limit or a half-way point of a type.
inline rc::Gen<double> Reals()
{
    static const std::vector<double> limits = {0.5,
                                               2.5,
                                               127.5,
                                               255.5,
                                               32767.5,
                                               65535.5,
                                               2147483647.5,
                                               2147483648.0,
                                               4294967295.0,
                                               4294967295.5,
                                               4294967296.0,
                                               922337203685477.5807,
                                               9223372036854775808.0,
                                               18446744073709551616.0,
                                               79228162514264337593543950335.0,
                                               3.4028234663852886e38,
                                               3.402823469554415e38,
                                               3.4028235677973366e38,
                                               1e-28,
                                               5e-29,
                                               -657435.0,
                                               2958466.0};
    return rc::gen::oneOf(
        rc::gen::map(rc::gen::arbitrary<double>(), [](double d) { return std::isfinite(d) ? d : 0.0; }),
        rc::gen::map(rc::gen::pair(rc::gen::elementOf(limits), rc::gen::inRange(-2, 3)),
                     [](const std::pair<double, int>& p) {
                         double d = p.first;
                         for (int i = 0; i < std::abs(p.second); ++i)
                             d = std::nextafter(d, p.second < 0 ? 0.0 : HUGE_VAL);
                         return d;
                     }),
        rc::gen::map(rc::gen::pair(rc::gen::inRange(-1000000, 1000000), rc::gen::inRange(0, 12)),
                     [](const std::pair<int, int>& p) { return p.first / std::pow(10.0, p.second); }));
}

// A value of any type a conversion takes, over its whole range.
inline rc::Gen<CComVariant> Values()
{
    return rc::gen::exec([] {
        const bool negative = *rc::gen::arbitrary<bool>();
        const uint64_t whole = *WholeBits();
        const int64_t signedWhole = negative ? int64_t(uint64_t(0) - whole) : int64_t(whole);
        switch (*rc::gen::inRange(0, 17)) {
        case 0: {
            CComVariant v(*rc::gen::arbitrary<bool>());
            return v;
        }
        case 1: {
            const char c = char(signedWhole);
            return Of(VT_I1, &c, 1);
        }
        case 2: {
            const uint8_t b = uint8_t(whole);
            return Of(VT_UI1, &b, 1);
        }
        case 3: {
            const int16_t i = int16_t(signedWhole);
            return Of(VT_I2, &i, 2);
        }
        case 4: {
            const uint16_t u = uint16_t(whole);
            return Of(VT_UI2, &u, 2);
        }
        case 5:
        case 6: {
            const int32_t i = int32_t(signedWhole);
            return Of(*rc::gen::element<VARTYPE>(VT_I4, VT_INT), &i, 4);
        }
        case 7: {
            const uint32_t u = uint32_t(whole);
            return Of(*rc::gen::element<VARTYPE>(VT_UI4, VT_UINT), &u, 4);
        }
        case 8:
            return Of(VT_I8, &signedWhole, 8);
        case 9:
            return Of(VT_UI8, &whole, 8);
        case 10: {
            const float f = *rc::gen::oneOf(rc::gen::map(rc::gen::arbitrary<float>(),
                                                         [](float x) { return std::isfinite(x) ? x : 0.0f; }),
                                            rc::gen::map(Reals(), [](double d) {
                                                const float x = float(d);
                                                return std::isfinite(x) ? x : 0.0f;
                                            }));
            return Of(VT_R4, &f, 4);
        }
        case 11:
        case 12: {
            const double d = negative ? -*Reals() : *Reals();
            return Of(VT_R8, &d, 8);
        }
        case 13: {
            const double days = *rc::gen::oneOf(
                rc::gen::map(rc::gen::inRange(-700000, 3000000), [](int d) { return d / 1.0; }), Reals());
            const double time = *rc::gen::inRange(0, 1 << 24) / double(1 << 24);
            const double date = negative ? -(days + time) : days + time;
            return Of(VT_DATE, &date, 8);
        }
        case 14:
            return Of(VT_CY, &signedWhole, 8);
        case 15: {
            DECIMAL d{};
            d.Lo64 = whole;
            d.Hi32 = *rc::gen::oneOf(rc::gen::just<ULONG>(0), rc::gen::arbitrary<ULONG>());
            d.scale = *rc::gen::inRange<BYTE>(0, 29);
            d.sign = negative ? 0x80 : 0;
            CComVariant v;
            std::memcpy(static_cast<VARIANT*>(&v), &d, sizeof d);
            v.vt = VT_DECIMAL;
            return v;
        }
        default: {
            const std::string text = *exact_check::NumberTexts();
            return CComVariant(std::u16string_view(com::ToUtf16(text)));
        }
        }
    });
}
} // namespace typed_values

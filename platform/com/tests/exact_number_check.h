// Number texts and what each numeric type must make of them, by exact arithmetic on whole
// numbers of any size, written apart from the conversion under test: the result's distance to
// the text's exact value is compared with half a step of the type, ties going to even.
#pragma once

#include "com/variant.h"

#include <rapidcheck.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace exact_check
{
// A whole number of any size, 32 bits a limb, lowest first.
class Whole
{
  public:
    // Zero has no limbs at all. Every operation trims high zero limbs, and compare relies on that
    // by treating a longer vector as larger.
    Whole(uint64_t value = 0)
    {
        for (; value; value >>= 32)
            limbs_.push_back(uint32_t(value));
    }
    // Horner's rule, one digit at a time: "305" becomes ((3×10+0)×10)+5. An empty string gives
    // zero, and the text must hold only digits.
    static Whole Digits(const std::string& digits)
    {
        Whole w;
        for (const char c : digits)
            w = w.times(10).plus(unsigned(c - '0'));
        return w;
    }
    Whole times(uint32_t factor) const
    {
        Whole r;
        uint64_t carry = 0;
        for (const uint32_t limb : limbs_) {
            // limb × factor + carry stays below 2^64 for any 32-bit factor, so carry cannot
            // overflow.
            carry += uint64_t(limb) * factor;
            r.limbs_.push_back(uint32_t(carry));
            carry >>= 32;
        }
        if (carry)
            r.limbs_.push_back(uint32_t(carry));
        // Needed when factor is 0, which would otherwise leave zero limbs behind.
        r.trim();
        return r;
    }
    Whole plus(uint32_t term) const
    {
        Whole r = *this;
        uint64_t carry = term;
        // Runs only while carry is nonzero, adding a limb when the carry passes the top, so
        // plus(0) leaves zero empty.
        for (size_t i = 0; carry; ++i) {
            if (i == r.limbs_.size())
                r.limbs_.push_back(0);
            carry += r.limbs_[i];
            r.limbs_[i] = uint32_t(carry);
            carry >>= 32;
        }
        return r;
    }
    Whole timesPowerOfTen(int64_t exponent) const
    {
        Whole r = *this;
        // One multiplication for each power: the cost grows with the exponent, and exponents here
        // run into the hundreds or thousands.
        for (int64_t i = 0; i < exponent; ++i)
            r = r.times(10);
        return r;
    }
    Whole timesPowerOfTwo(int64_t exponent) const
    {
        Whole r = *this;
        for (int64_t i = 0; i < exponent; ++i)
            r = r.times(2);
        return r;
    }
    // -1, 0 or 1.
    friend int compare(const Whole& a, const Whole& b)
    {
        // The sizes decide first, which holds only because both sides are trimmed.
        if (a.limbs_.size() != b.limbs_.size())
            return a.limbs_.size() < b.limbs_.size() ? -1 : 1;
        for (size_t i = a.limbs_.size(); i-- > 0;)
            if (a.limbs_[i] != b.limbs_[i])
                return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
        return 0;
    }
    // Requires *this >= b, or the last borrow is lost. A negative limb difference d is stored as d
    // + 2^32, and 1 is borrowed from the next limb.
    Whole minus(const Whole& b) const // *this >= b
    {
        Whole r = *this;
        int64_t borrow = 0;
        for (size_t i = 0; i < r.limbs_.size(); ++i) {
            int64_t d = int64_t(r.limbs_[i]) - borrow - (i < b.limbs_.size() ? int64_t(b.limbs_[i]) : 0);
            borrow = d < 0;
            r.limbs_[i] = uint32_t(d + (borrow << 32));
        }
        r.trim();
        return r;
    }
    Whole sum(const Whole& b) const
    {
        Whole r;
        uint64_t carry = 0;
        // Keeps going past the longer operand while a carry remains.
        for (size_t i = 0; i < std::max(limbs_.size(), b.limbs_.size()) || carry; ++i) {
            carry += (i < limbs_.size() ? limbs_[i] : 0) + uint64_t(i < b.limbs_.size() ? b.limbs_[i] : 0);
            r.limbs_.push_back(uint32_t(carry));
            carry >>= 32;
        }
        r.trim();
        return r;
    }

  private:
    void trim()
    {
        while (!limbs_.empty() && !limbs_.back())
            limbs_.pop_back();
    }
    std::vector<uint32_t> limbs_;
};

// A number's text as whole digits times a power of ten, read here on its own.
struct Decimal {
    // The value is ±digits × 10^exponent. zero is kept apart so a text such as "-0.00" counts as
    // zero whatever its digits are.
    bool negative = false;
    Whole digits;
    bool zero = true;
    int64_t exponent = 0;
};

// The text must be trimmed and non-empty. After the sign come digits and points; any character
// left over is taken as the exponent mark and the rest is read by stoll. "-12.5e3" gives digits
// 125, one fraction digit and exponent 3-1 = 2, which is 12500.
inline Decimal ReadDecimal(const std::string& text)
{
    Decimal d;
    size_t i = 0;
    if (text[i] == '-' || text[i] == '+')
        d.negative = text[i++] == '-';
    std::string digits;
    int64_t fraction = 0;
    bool point = false;
    for (; i < text.size() && (std::isdigit((unsigned char)text[i]) || text[i] == '.'); ++i) {
        if (text[i] == '.') {
            point = true;
            continue;
        }
        digits += text[i];
        fraction += point;
    }
    int64_t exponent = 0;
    if (i < text.size())
        exponent = std::stoll(text.substr(i + 1));
    d.digits = Whole::Digits(digits);
    d.zero = digits.find_first_not_of('0') == std::string::npos;
    d.exponent = exponent - fraction;
    return d;
}

// Compares |number| × 10^scale with a × 2^b (b may be negative).
inline int CompareScaled(const Decimal& number, int64_t scale, const Whole& a, int64_t b)
{
    // Moves each negative power to the other side so both sides stay whole. For n = 2.5 (25 ×
    // 10^-1), scale 0, a = 5 and b = -1: left is 25×2 = 50 and right is 5×10 = 50, so they compare
    // equal.
    const int64_t ten = number.exponent + scale;
    Whole left =
        number.digits.timesPowerOfTen(std::max<int64_t>(ten, 0)).timesPowerOfTwo(std::max<int64_t>(-b, 0));
    Whole right = a.timesPowerOfTwo(std::max<int64_t>(b, 0)).timesPowerOfTen(std::max<int64_t>(-ten, 0));
    return compare(left, right);
}

// Whether m is |number| × 10^scale rounded half to even: within half a step, a tie only on
// an even m.
inline bool RoundsTo(const Decimal& number, int64_t scale, const Whole& m, bool even)
{
    // m is right when (2m-1)/2 ≤ x ≤ (2m+1)/2, where x is |number| × 10^scale. For m = 0 the lower
    // bound is skipped (low = 1). For x = 2.5 and m = 2 the high bound ties and 2 is even, so it
    // passes; for m = 3 the low bound ties and 3 is odd, so it fails.
    const bool zero = compare(m, Whole(0)) == 0;
    const int low = zero ? 1 : CompareScaled(number, scale, m.times(2).minus(Whole(1)), -1);
    const int high = CompareScaled(number, scale, m.times(2).plus(1), -1);
    if (low < 0 || high > 0)
        return false;
    return (low != 0 && high != 0) || even;
}

// Whether |number| × 10^scale rounded half to even lies beyond `limit`.
inline bool RoundsBeyond(const Decimal& number, int64_t scale, const Whole& limit, bool limitOdd)
{
    // x lies beyond when it is past limit + 1/2, or exactly on it with an odd limit, whose tie
    // rounds up to limit + 1. For I1, 127.5 is beyond 127, but -128.5 rounds to -128 because 128
    // is even.
    const int c = CompareScaled(number, scale, limit.times(2).plus(1), -1);
    return c > 0 || (c == 0 && limitOdd);
}

// A real type: bits of its significand, and the exponent of its least step (x = M × 2^k).
struct RealFormat {
    // Bits in the significand, counting the leading one.
    int precision;
    int leastExponent;
    int maxExponent; // the largest finite value is below 2^maxExponent
};
// A double's least step is 2^-1074 and a float's is 2^-149.
inline constexpr RealFormat doubleFormat{53, -1074, 1024};
inline constexpr RealFormat floatFormat{24, -149, 128};

// Whether x is the real of that format nearest to |number|, a tie going to the even significand.
inline bool NearestReal(const Decimal& number, double x, const RealFormat& f)
{
    // x is written as m × 2^k with m holding precision bits; frexp gives a fraction in [0.5, 1).
    // Below the least exponent, m is shifted down to a subnormal significand. A zero x keeps m = 0
    // at the least exponent, so only the high bound (half the least step) applies.
    uint64_t m = 0;
    int64_t k = f.leastExponent;
    if (x != 0) {
        int e = 0;
        const double fraction = std::frexp(std::fabs(x), &e);
        m = uint64_t(std::ldexp(fraction, f.precision));
        k = e - f.precision;
        if (k < f.leastExponent) {
            m >>= (f.leastExponent - k);
            k = f.leastExponent;
        }
    }
    // Half a step above m: (2m+1) × 2^(k-1).
    const int high = CompareScaled(number, 0, Whole(2 * m + 1), k - 1);
    int low = 1;
    // At a power of two the step below is half as large, so the low bound moves to (4m-1) ×
    // 2^(k-2); subnormals have even steps, hence the k check.
    if (m == (uint64_t(1) << (f.precision - 1)) && k > f.leastExponent)
        low = CompareScaled(number, 0, Whole(4 * m - 1), k - 2);
    else if (m != 0)
        low = CompareScaled(number, 0, Whole(2 * m - 1), k - 1);
    if (low < 0 || high > 0)
        return false;
    // A tie is accepted only on an even significand.
    return (low != 0 && high != 0) || m % 2 == 0;
}

// Whether |number| rounds past the largest finite real of that format.
inline bool RealOverflows(const Decimal& number, const RealFormat& f)
{
    // The bound is largest plus half a step, (2·largest+1) × 2^(maxExponent-precision-1). Reaching
    // it counts as overflow, since the odd largest rounds a tie up to 2^maxExponent.
    const uint64_t largest = (uint64_t(1) << f.precision) - 1; // odd: a tie rounds up
    return CompareScaled(number, 0, Whole(2 * largest + 1), f.maxExponent - f.precision - 1) >= 0;
}

inline Whole WholeOf(uint64_t high, uint64_t low)
{
    // high × 2^64 + low, the 96-bit DECIMAL magnitude built from Hi32 and Lo64.
    return Whole(high).timesPowerOfTwo(64).sum(Whole(low));
}

// Empty when `result` (and `hr`) is what a conversion of `text` to `type` must give; else what
// is wrong with it.
inline std::string Check(std::string text, VARTYPE type, HRESULT hr, const VARIANT& result)
{
    // NumberTexts may wrap a text in a space and a tab, and ReadDecimal expects it bare.
    text.erase(0, text.find_first_not_of(" \t"));
    text.erase(text.find_last_not_of(" \t") + 1);
    const Decimal n = ReadDecimal(text);
    const auto fail = [&](const std::string& what) {
        return text + " as type " + std::to_string(type) + ": " + what;
    };
    // DISP_E_OVERFLOW is the only failure allowed, and only where the value really lies out of
    // range.
    if (FAILED(hr) && hr != DISP_E_OVERFLOW)
        return fail("failed with " + std::to_string(hr));
    if (SUCCEEDED(hr) && result.vt != type)
        return fail("gave type " + std::to_string(result.vt));
    const auto integer = [&](int64_t min, uint64_t max, bool isSigned, int scale) -> std::string {
        // The bound is taken on the side of the text's sign: for I1 it is 128 for a negative text
        // and 127 otherwise. Unsigned types have min 0, so a negative text may round only to 0:
        // "-0.4" fits and "-0.6" is beyond.
        const Whole limit = n.negative ? Whole(uint64_t(0) - uint64_t(min)) : Whole(max);
        const bool limitOdd = n.negative ? (uint64_t(0) - uint64_t(min)) % 2 != 0 : max % 2 != 0;
        const bool beyond = RoundsBeyond(n, scale, limit, limitOdd);
        if (hr == DISP_E_OVERFLOW)
            return beyond ? "" : fail("overflow for a number in range");
        if (beyond)
            return fail("no overflow");
        uint64_t bits = 0;
        // Eight bytes are read, then sign-extended or masked to the type's width, so any bytes
        // above the result's type are ignored. For VT_I1, bits 0xFF shift up 56 and back
        // arithmetically to -1.
        std::memcpy(&bits, &result.llVal, sizeof bits);
        int64_t value = 0;
        if (isSigned) {
            const int width = type == VT_I1                       ? 8
                              : type == VT_I2                     ? 16
                              : (type == VT_I4 || type == VT_INT) ? 32
                                                                  : 64;
            value = width == 64 ? int64_t(bits) : int64_t(bits << (64 - width)) >> (64 - width);
        } else {
            const int width = type == VT_UI1                        ? 8
                              : type == VT_UI2                      ? 16
                              : (type == VT_UI4 || type == VT_UINT) ? 32
                                                                    : 64;
            bits = width == 64 ? bits : bits & ((uint64_t(1) << width) - 1);
        }
        const bool negative = isSigned && value < 0;
        const uint64_t magnitude = !isSigned  ? bits
                                   : negative ? uint64_t(0) - uint64_t(value)
                                              : uint64_t(value);
        // A zero result may carry either sign, as "-0.3" does when it rounds to 0.
        if (magnitude != 0 && negative != n.negative)
            return fail("wrong sign");
        return RoundsTo(n, scale, Whole(magnitude), magnitude % 2 == 0) ? ""
                                                                        : fail("not rounded half to even");
    };
    switch (type) {
    case VT_I1:
        return integer(INT8_MIN, INT8_MAX, true, 0);
    case VT_I2:
        return integer(INT16_MIN, INT16_MAX, true, 0);
    case VT_I4:
    case VT_INT:
        return integer(INT32_MIN, INT32_MAX, true, 0);
    case VT_I8:
        return integer(INT64_MIN, INT64_MAX, true, 0);
    case VT_UI1:
        return integer(0, UINT8_MAX, false, 0);
    case VT_UI2:
        return integer(0, UINT16_MAX, false, 0);
    case VT_UI4:
    case VT_UINT:
        return integer(0, UINT32_MAX, false, 0);
    case VT_UI8:
        return integer(0, UINT64_MAX, false, 0);
    case VT_CY:
        // Currency is a signed 64-bit count of ten-thousandths, hence scale 4.
        return integer(INT64_MIN, INT64_MAX, true, 4);
    case VT_R4:
    case VT_R8: {
        const RealFormat& f = type == VT_R4 ? floatFormat : doubleFormat;
        // Overflow is accepted only when the text rounds past the largest finite real; any other
        // result must be finite.
        if (hr == DISP_E_OVERFLOW)
            return RealOverflows(n, f) ? "" : fail("overflow for a number in range");
        // A float widens to double without change, so NearestReal can test it with the float
        // format.
        const double x = type == VT_R4 ? double(result.fltVal) : result.dblVal;
        if (!std::isfinite(x))
            return fail("not finite");
        // Zero skips the sign check, as it does for integers.
        if (x != 0 && (x < 0) != n.negative)
            return fail("wrong sign");
        return NearestReal(n, x, f) ? "" : fail("not the nearest real");
    }
    case VT_BOOL:
        if (FAILED(hr))
            return fail("overflow for a Boolean");
        // zero comes from the digits alone, so "0e5" is false. A true result must be exactly
        // VARIANT_TRUE, and any failure is wrong.
        return (result.boolVal != 0) == !n.zero && (result.boolVal == 0 || result.boolVal == VARIANT_TRUE)
                   ? ""
                   : fail("wrong Boolean");
    case VT_DECIMAL: {
        // (2^97-1) × 2^-1 is 2^96 - 1/2. Reaching it means rounding past the largest 96-bit
        // magnitude, which is odd, so the tie also rounds up.
        const Whole beyond96 = Whole(1).timesPowerOfTwo(97).minus(Whole(1));
        const auto reaches96 = [&](int64_t scale) { return CompareScaled(n, scale, beyond96, -1) >= 0; };
        if (hr == DISP_E_OVERFLOW)
            return reaches96(0) ? "" : fail("overflow for a decimal in range");
        DECIMAL d;
        std::memcpy(&d, &result, sizeof d);
        // The places written, a zero's too.
        const int64_t places = std::clamp<int64_t>(-n.exponent, 0, 28);
        // The result may keep fewer places than written only when one more place would no longer
        // fit 96 bits.
        if (d.scale > places)
            return fail("more places than written");
        if (d.scale < places && !reaches96(d.scale + 1))
            return fail("places dropped that fit");
        if (d.sign != (n.negative ? 0x80 : 0))
            return fail("wrong sign");
        // 2^64 is even, so the parity of Lo64 is the parity of the whole magnitude.
        return RoundsTo(n, d.scale, WholeOf(d.Hi32, d.Lo64), d.Lo64 % 2 == 0)
                   ? ""
                   : fail("not rounded half to even");
    }
    default:
        return fail("no such target");
    }
}

// Number texts: fractions, exponents, and the digits of every type's limits with more after.
inline rc::Gen<std::string> NumberTexts()
{
    static const std::vector<std::string> limits = {
        "127",
        "128",
        "255",
        "256",
        "32767",
        "32768",
        "65535",
        "65536",
        "2147483647",
        "2147483648",
        "4294967295",
        "4294967296",
        "9007199254740993",
        "9223372036854775807",
        "9223372036854775808",
        "18446744073709551615",
        "18446744073709551616",
        "9223372036854775807",
        "922337203685477",
        "79228162514264337593543950335",
        "79228162514264337593543950336",
        "340282346638528859811704183484516925440",
        "340282356779733661637539395458142568448",
        "17976931348623157",
        "1797693134862315807937289714053034150799341327100378269361737789804449682927647509466490179775872070"
        "9633028641669288791094655554785194040263065748867150582068190890200070838367627385484581771153176447"
        "5730270069855571366959622842914819860834936475292719074168444365510704342711559699508093042880177904"
        "174497792",
        "494065645841246544",
        "2470328229206232720882",
        "1401298464324817",
        "7006492321624085354618"};
    // Half the digits come from 0, 9, 5 and 4 alone, the other half from all ten digits.
    const auto digitChar = rc::gen::weightedOneOf<char>(
        {{3, rc::gen::element('0', '9', '5', '4')}, {3, rc::gen::inRange('0', char('9' + 1))}});
    return rc::gen::exec([=] {
        std::string digits;
        // One text in three starts from one of the digits above, followed by up to 25 random ones.
        if (*rc::gen::inRange(0, 3) == 0)
            digits = *rc::gen::elementOf(limits);
        const int more = *rc::gen::inRange(0, 26);
        for (int i = 0; i < more; ++i)
            digits += *digitChar;
        if (digits.empty())
            digits = "0";
        std::string text = *rc::gen::element<std::string>("", "", "-", "+");
        // A point at digits.size() + 1 means the text has no point.
        size_t point = *rc::gen::inRange<size_t>(0, digits.size() + 2);
        if (*rc::gen::inRange(0, 3) == 0) {
            // A tie: a 5 alone past the last place an integer or currency keeps.
            const size_t places = *rc::gen::element<size_t>(0, 4);
            // digits "12" with places 4 becomes "12dddd5" with point 7-4-1 = 2, so "12.dddd5": the
            // 5 sits alone one place past the last place kept. With places 0 it gives "12.5".
            digits += std::string(places, *digitChar) + "5";
            point = digits.size() - places - 1;
        }
        if (point <= digits.size())
            text += digits.substr(0, point) + "." + digits.substr(point);
        else
            text += digits;
        if (text.back() == '.' && text.size() == 1)
            text += "0";
        if (*rc::gen::inRange(0, 3) == 0) {
            // An exponent from a small range, a wide range or a short list of fixed values.
            const int exponent = *rc::gen::oneOf(rc::gen::inRange(-30, 31), rc::gen::inRange(-460, 461),
                                                 rc::gen::element(-330, -324, -46, -45, 38, 39, 308, 309));
            text += *rc::gen::element<std::string>("e", "E") +
                    (exponent < 0 ? "-" : *rc::gen::element<std::string>("", "+")) +
                    std::to_string(std::abs(exponent));
        }
        // One text in eight gets blanks around it, which Check trims off.
        if (*rc::gen::inRange(0, 8) == 0)
            text = " " + text + "\t";
        return text;
    });
}
} // namespace exact_check

// Decimals and currency converted to real numbers: the nearest double or float to the exact
// value, as the C library reads the same digits; and dates converted to numbers.
#include "typed_values.h"

#include "com/ptr.h"
#include "com/variant.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <tuple>

namespace
{
using uint128 = unsigned __int128;

CComVariant decimal(uint128 magnitude, BYTE scale, bool negative)
{
    DECIMAL d{};
    d.Lo64 = uint64_t(magnitude);
    d.Hi32 = ULONG(magnitude >> 64);
    d.scale = scale;
    d.sign = negative ? 0x80 : 0;
    CComVariant v;
    std::memcpy(static_cast<VARIANT*>(&v), &d, sizeof d);
    v.vt = VT_DECIMAL;
    return v;
}

// The value as plain text with a decimal point, "-0.00123", written independently of the
// conversion under test.
using typed_values::PointText;

// Same bits: a correctly rounded result has exactly one right answer.
template <class T> bool same(T a, T b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

double toDouble(const CComVariant& from)
{
    CComVariant real;
    EXPECT_EQ(VariantChangeType(&real, &from, 0, VT_R8), S_OK);
    return real.dblVal;
}

float toFloat(const CComVariant& from)
{
    CComVariant real;
    EXPECT_EQ(VariantChangeType(&real, &from, 0, VT_R4), S_OK);
    return real.fltVal;
}

// Magnitudes spread over every length up to 96 bits, so both short decimals that are doubles
// exactly and long ones past 2^53 come up.
rc::Gen<uint128> magnitudes()
{
    return rc::gen::map(rc::gen::tuple(rc::gen::inRange<unsigned>(0, 97), rc::gen::arbitrary<uint64_t>(),
                                       rc::gen::arbitrary<uint32_t>()),
                        [](const std::tuple<unsigned, uint64_t, uint32_t>& t) {
                            const auto [bits, low, high] = t;
                            const uint128 all = (uint128(high) << 64) | low;
                            return all >> (96 - bits);
                        });
}
} // namespace

RC_GTEST_PROP(comDecimalReal, ADecimalBecomesTheNearestDoubleAndFloat, ())
{
    const uint128 magnitude = *magnitudes();
    const auto scale = *rc::gen::inRange<unsigned>(0, 29);
    const bool negative = *rc::gen::arbitrary<bool>();
    const CComVariant from = decimal(magnitude, BYTE(scale), negative);
    const std::string exact = PointText(magnitude, scale, negative && magnitude != 0);
    RC_ASSERT(same(toDouble(from), std::strtod(exact.c_str(), nullptr)));
    RC_ASSERT(same(toFloat(from), std::strtof(exact.c_str(), nullptr)));
}

RC_GTEST_PROP(comDecimalReal, CurrencyBecomesTheNearestDoubleAndFloat, (int64_t tenThousandths))
{
    CComVariant from;
    from.vt = VT_CY;
    from.cyVal.int64 = tenThousandths;
    const uint64_t magnitude =
        tenThousandths < 0 ? uint64_t(0) - uint64_t(tenThousandths) : uint64_t(tenThousandths);
    const std::string exact = PointText(magnitude, 4, tenThousandths < 0);
    RC_ASSERT(same(toDouble(from), std::strtod(exact.c_str(), nullptr)));
    RC_ASSERT(same(toFloat(from), std::strtof(exact.c_str(), nullptr)));
}

// A 64-bit integer becomes the nearest float as the same number as a decimal does: also one
// just past a float's halfway point and past 2^53, where a double would round it onto that
// point first.
RC_GTEST_PROP(comDecimalReal, IntegersBecomeTheNearestFloat, ())
{
    // Any integer, or one of 55 to 64 bits whose float's 24 bits are followed by the halfway
    // bit and a few low bits that a double drops.
    const auto halfwayAndABit = rc::gen::map(
        rc::gen::tuple(rc::gen::inRange(55, 65), rc::gen::arbitrary<uint32_t>(), rc::gen::inRange(1, 16)),
        [](const std::tuple<int, uint32_t, int>& t) {
            const auto [bits, top, low] = t;
            const int below = bits - 24;
            return (uint64_t((top & 0xFFFFFF) | 0x800000) << below) | (uint64_t(1) << (below - 1)) |
                   uint64_t(low);
        });
    const uint64_t magnitude = *rc::gen::oneOf(rc::gen::arbitrary<uint64_t>(), halfwayAndABit);
    const bool negative = *rc::gen::arbitrary<bool>() && magnitude <= uint64_t(1) << 63;
    const std::string exact = PointText(magnitude, 0, negative && magnitude != 0);
    const float nearest = std::strtof(exact.c_str(), nullptr);
    RC_ASSERT(same(toFloat(decimal(magnitude, 0, negative)), nearest));
    CComVariant integer;
    if (negative) {
        integer.vt = VT_I8;
        integer.llVal = int64_t(uint64_t(0) - magnitude);
    } else {
        integer.vt = VT_UI8;
        integer.ullVal = magnitude;
    }
    RC_ASSERT(same(toFloat(integer), nearest));
}

// A number's text becomes the nearest float, as the C library reads it: also text just past
// a float's halfway point, which a double would round onto that point (and the float then to
// even), and text of the halfway point itself.
RC_GTEST_PROP(comDecimalReal, TextBecomesTheNearestFloat, ())
{
    const float low = std::ldexp(float(*rc::gen::inRange(1 << 23, 1 << 24)), *rc::gen::inRange(-120, 100));
    const double halfway = (double(low) + double(std::nextafter(low, INFINITY))) / 2;
    char digits[400];
    std::snprintf(digits, sizeof digits, "%.300e", halfway); // every digit of it
    std::string text = digits;
    const size_t exponent = text.find('e');
    std::string mantissa = text.substr(0, exponent);
    mantissa.erase(mantissa.find_last_not_of('0') + 1);
    const std::string tail = *rc::gen::element<std::string>("", "1", "0000000000000000000001");
    text = (*rc::gen::arbitrary<bool>() ? "-" : "") + mantissa + tail + text.substr(exponent);
    RC_LOG() << text << std::endl;
    RC_ASSERT(same(toFloat(CComVariant(std::u16string(text.begin(), text.end()))),
                   std::strtof(text.c_str(), nullptr)));
}

TEST(comDecimalReal, DecimalsThatAreDoublesExactlyStayExact)
{
    const struct {
        CComVariant from;
        double to;
    } cases[] = {
        {decimal(9223372036854765, 1, false), 922337203685476.5},
        {decimal(9223372036854765, 1, true), -922337203685476.5},
        {decimal(uint128(1) << 95, 0, false), 0x1p95},
        {decimal(5, 28, false), 5e-28},
        {decimal(0, 28, true), 0.0},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(same(toDouble(c.from), c.to)) << c.to;
}

// A date is its count of days (the fraction the time of day) wherever a number is asked for.
TEST(comDecimalReal, DatesConvertToNumbersAsTheirDayCount)
{
    auto date = [](DATE d) {
        CComVariant v;
        v.vt = VT_DATE;
        v.date = d;
        return v;
    };
    const struct {
        CComVariant from;
        VARTYPE to;
        HRESULT hr;
        const char16_t* text;
    } cases[] = {
        {date(45351.5625), VT_R8, S_OK, u"45351.5625"},
        {date(45351.5625), VT_I4, S_OK, u"45352"},
        {date(2.5), VT_I2, S_OK, u"2"}, // half to even, as a double
        {date(-1.25), VT_CY, S_OK, u"-1.25"},
        {date(0.0), VT_BOOL, S_OK, u"0"},
        {date(0.25), VT_BOOL, S_OK, u"-1"},
        {date(2958465.0), VT_I2, DISP_E_OVERFLOW, nullptr},
        {date(45351.0), VT_UNKNOWN, DISP_E_TYPEMISMATCH, nullptr},
    };
    for (const auto& c : cases) {
        CComVariant result;
        ASSERT_EQ(VariantChangeType(&result, &c.from, 0, c.to), c.hr) << c.from.date << " to " << c.to;
        if (!c.text)
            continue;
        CComVariant text;
        ASSERT_EQ(VariantChangeType(&text, &result, 0, VT_BSTR), S_OK);
        EXPECT_EQ(std::u16string(text.bstrVal), c.text) << c.from.date << " to " << c.to;
    }
}

namespace
{
// The currency nearest to a double, worked out on the decimal digits the C library prints of its
// exact value (every digit of a double is finite): moved four places, rounded half to even;
// nullopt past the range of currency.
std::optional<int64_t> exactCurrency(double d)
{
    char text[1200];
    std::snprintf(text, sizeof text, "%.1100f", std::fabs(d));
    const std::string printed(text);
    const size_t point = printed.find('.');
    std::string digits = printed.substr(0, point) + printed.substr(point + 1, 4);
    const std::string rest = printed.substr(point + 5);
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
    if (digits.size() > 20)
        return std::nullopt;
    uint128 units = 0;
    for (const char c : digits)
        units = units * 10 + uint128(c - '0');
    const bool restPastFive = rest.find_first_not_of('0', 1) != std::string::npos;
    if (rest[0] > '5' || (rest[0] == '5' && (restPastFive || units % 2 != 0)))
        ++units;
    const uint128 limit = d < 0 ? uint128(1) << 63 : (uint128(1) << 63) - 1;
    if (units > limit)
        return std::nullopt;
    return d < 0 ? int64_t(uint64_t(0) - uint64_t(units)) : int64_t(units);
}
} // namespace

// A real number becomes the currency nearest to its exact value, halves to even; one too large
// is refused.
RC_GTEST_PROP(comDecimalReal, ADoubleBecomesTheNearestCurrency, ())
{
    const int exponent = *rc::gen::inRange(-30, 64);
    const double d =
        std::ldexp(*rc::gen::inRange<int64_t>(-(int64_t(1) << 53), int64_t(1) << 53), exponent - 53);
    CComVariant from(d), to;
    const HRESULT hr = VariantChangeType(&to, &from, 0, VT_CY);
    const std::optional<int64_t> expected = exactCurrency(d);
    if (!expected) {
        RC_ASSERT(hr == DISP_E_OVERFLOW);
        return;
    }
    RC_ASSERT(hr == S_OK);
    RC_ASSERT(to.cyVal.int64 == *expected);
}

// Whole numbers and plain text become currency exactly, whatever their size.
TEST(comDecimalReal, IntegersAndTextBecomeCurrencyExactly)
{
    auto eight = [](int64_t i) {
        CComVariant v;
        v.vt = VT_I8;
        v.llVal = i;
        return v;
    };
    auto unsignedEight = [](uint64_t u) {
        CComVariant v;
        v.vt = VT_UI8;
        v.ullVal = u;
        return v;
    };
    const struct {
        CComVariant from;
        HRESULT hr;
        int64_t units;
    } cases[] = {
        {eight(900719925474099), S_OK, 9007199254740990000},
        {eight(-922337203685477), S_OK, -9223372036854770000},
        {eight(922337203685478), DISP_E_OVERFLOW, 0},
        {eight(INT64_MIN), DISP_E_OVERFLOW, 0},
        {unsignedEight(900719925474099), S_OK, 9007199254740990000},
        {unsignedEight(UINT64_MAX), DISP_E_OVERFLOW, 0},
        {CComVariant(u"1.00005"), S_OK, 10000},
        {CComVariant(u"1.00015"), S_OK, 10002},
        {CComVariant(u"1.000050001"), S_OK, 10001},
        {CComVariant(u"-2.00025"), S_OK, -20002},
        {CComVariant(u"922337203685477.58074"), S_OK, INT64_MAX},
        {CComVariant(u"922337203685477.58075"), DISP_E_OVERFLOW, 0},
        {CComVariant(u"90071992547409.99935"), S_OK, 900719925474099994},
    };
    for (const auto& c : cases) {
        CComVariant to;
        EXPECT_EQ(VariantChangeType(&to, &c.from, 0, VT_CY), c.hr) << c.units;
        if (c.hr == S_OK)
            EXPECT_EQ(to.cyVal.int64, c.units);
    }
}

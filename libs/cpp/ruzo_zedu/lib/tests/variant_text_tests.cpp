// Values as text and back, in the neutral form and in the en-US and it-IT forms.
#include "ruzo_zedu/lib/ole_date.h"
#include "ruzo_zedu/lib/variantutil.h"

#include "com/utf.h"

#include "com/tests/exact_number_check.h"
#include "com/tests/typed_values.h"
#include "com/tests/variant_values.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

namespace
{
constexpr LCID enUS = 0x0409;
constexpr LCID itIT = 0x0410;

using comtest::boolean;
using comtest::currency;
using comtest::decimal;
using comtest::integer;
using comtest::real;
using comtest::unsignedWholeNumber;
using comtest::wholeNumber;

VARIANT date(WORD y, WORD mo, WORD d, WORD h = 0, WORD mi = 0, WORD s = 0)
{
    const SYSTEMTIME t{y, mo, 0, d, h, mi, s, 0};
    DATE day = 0;
    EXPECT_TRUE(SystemTimeToVariantTime(&t, &day));
    return comtest::date(day);
}

// The text of a value, or the failure.
std::string text(const VARIANT& v, LCID locale, LONG datePart = VARIANT_DATE_AND_TIME)
{
    BSTR out = nullptr;
    const HRESULT hr = VariantToBSTR(&v, &out, locale, datePart);
    std::string result = FAILED(hr) ? "hr" + std::to_string(hr) : com::ToUtf8(out ? out : u"");
    SysFreeString(out);
    return result;
}

// The text read back as a type.
struct Parsed {
    HRESULT hr;
    VARIANT value;
};
Parsed parse(VARTYPE type, const char16_t* text, LCID locale = 0)
{
    Parsed p{S_OK, {}};
    p.hr = XmlTextToVariant(type, text, &p.value, locale);
    return p;
}
} // namespace

TEST(variantText, WritesNeutralAndLocaleForms)
{
    const struct {
        VARIANT value;
        LCID locale;
        LONG datePart;
        std::string expected;
    } cases[] = {
        {real(2.5), 0, 0, "2.5"},
        {real(0.1), 0, 0, "0.1"},
        {real(-1e20), 0, 0, "-1E+20"},
        {integer(-7), 0, 0, "-7"},
        {boolean(true), 0, 0, "1"},
        {boolean(false), 0, 0, "0"},
        {VARIANT{VT_NULL, 0, 0, 0, {}}, 0, 0, ""},
        {date(2003, 5, 7, 9, 3, 0), 0, 0, "2003-5-7T9:3:0.0"},
        {date(1899, 12, 30), 0, 0, "1899-12-30T0:0:0.0"},
        {date(1850, 1, 2, 6), 0, 0, "1850-1-2T6:0:0.0"},
        {currency(125000), 0, 0, "12.5"},
        {currency(-30001), 0, 0, "-3.0001"},
        {decimal(123456789, 4, true), 0, 0, "-12345.6789"},
        {decimal(5, 3, false), 0, 0, "0.005"},
        {integer(1234), enUS, 0, "1,234.00"},
        {integer(1234), itIT, 0, "1.234,00"},
        // 64-bit whole numbers keep every digit, past 2^53 too.
        {wholeNumber(9007199254740993), enUS, 0, "9,007,199,254,740,993.00"},
        {wholeNumber(-9223372036854775807 - 1), itIT, 0, "-9.223.372.036.854.775.808,00"},
        {unsignedWholeNumber(18446744073709551615u), enUS, 0, "18,446,744,073,709,551,615.00"},
        {wholeNumber(9007199254740993), 0, 0, "9007199254740993"},
        {real(1234.567), enUS, 0, "1,234.57"},
        {real(1234.567), itIT, 0, "1.234,57"},
        {real(-0.5), itIT, 0, "-0,50"},
        // Too wide for the grouped form: the plain form, with the locale's decimal point.
        {real(-1e300), enUS, 0, "-1E+300"},
        {real(1.5e93), itIT, 0, "1,5E+93"},
        {currency(125000), itIT, 0, "12,5"},
        {decimal(15, 1, false), enUS, 0, "1.50"},
        {date(2003, 5, 7, 9, 3, 0), enUS, VARIANT_DATE_ONLY, "5/7/2003"},
        {date(2003, 5, 7, 9, 3, 0), itIT, VARIANT_DATE_ONLY, "7/5/2003"},
        {date(2003, 5, 7, 9, 3, 0), itIT, VARIANT_TIME_ONLY, "09:03:00"},
        {date(2003, 5, 7, 9, 3, 0), itIT, 0, "7/5/2003 09:03:00"},
        {date(2003, 5, 7), itIT, 0, "7/5/2003"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text(c.value, c.locale, c.datePart), c.expected) << c.expected;
}

// A time that rounds up to the next whole millisecond at a day's end is midnight of the next
// day; before day 0 too, where the fraction still counts forward from midnight.
TEST(variantText, TimesRoundingUpToMidnightGoToTheNextDay)
{
    constexpr double lastInstant = 86399.9996 / 86400.0; // 0.4 ms before midnight
    VARIANT late{};
    late.vt = VT_DATE;
    const struct {
        DATE date;
        LCID locale;
        std::string expected;
    } cases[] = {
        {1.0 + lastInstant, 0, "1900-1-1T0:0:0.0"},        {-(0.0 + lastInstant), 0, "1899-12-31T0:0:0.0"},
        {-(1.0 + lastInstant), 0, "1899-12-30T0:0:0.0"},   {-(2.0 + lastInstant), itIT, "29/12/1899"},
        {-(657434.0 + lastInstant), 0, "100-1-2T0:0:0.0"},
    };
    for (const auto& c : cases) {
        late.date = c.date;
        EXPECT_EQ(text(late, c.locale), c.expected) << c.date;
    }
}

TEST(variantText, TimesInTheUSFormHaveTheirDayPeriod)
{
    // ICU's en-US time: "9:03:00 AM" with a narrow no-break space before the period.
    const std::string t = text(date(2003, 5, 7, 9, 3, 0), enUS, VARIANT_TIME_ONLY);
    EXPECT_EQ(t.substr(0, 7), "9:03:00");
    EXPECT_EQ(t.substr(t.size() - 2), "AM");
}

TEST(variantText, ArgumentsAndTypesWithoutText)
{
    OLECHAR buffer[8] = u"keep";
    const VARIANT empty{};
    const VARIANT value = integer(123456);
    EXPECT_EQ(VariantToXmlText(&empty, buffer, 8, 0, 0), E_INVALIDARG);
    EXPECT_EQ(VariantToXmlText(&value, buffer, 0, 0, 0), E_POINTER);
    EXPECT_EQ(VariantToXmlText(nullptr, buffer, 8, 0, 0), E_POINTER);
    EXPECT_EQ(VariantToXmlText(&value, buffer, 4, 0, 0), S_OK);
    EXPECT_EQ(std::u16string(buffer), u"123"); // cut to length - 1
    VARIANT unknown{};
    unknown.vt = VT_UNKNOWN;
    EXPECT_EQ(VariantToXmlText(&unknown, buffer, 8, 0, 0), DISP_E_TYPEMISMATCH);
    VARIANT badDate{};
    badDate.vt = VT_DATE;
    badDate.date = 1e9;
    EXPECT_EQ(text(badDate, 0), "hr" + std::to_string(DISP_E_TYPEMISMATCH));
    BSTR out = reinterpret_cast<BSTR>(1);
    EXPECT_EQ(VariantToBSTR(&empty, &out, 0, 0), E_INVALIDARG);
    EXPECT_EQ(out, nullptr);
}

TEST(variantText, ReadsTextIntoTypes)
{
    const HRESULT ok = S_OK, overflow = DISP_E_OVERFLOW, mismatch = DISP_E_TYPEMISMATCH;
    const struct {
        VARTYPE type;
        const char16_t* text;
        LCID locale;
        HRESULT hr;
        double expected; // the value read back as a double
    } cases[] = {
        {VT_I4, u"12", 0, ok, 12},
        {VT_I4, u" -12 ", 0, ok, -12},
        {VT_I4, u"2.5", 0, ok, 2},
        {VT_I4, u"3000000000", 0, overflow, 0},
        {VT_I2, u"70000", 0, overflow, 0},
        {VT_UI1, u"300", 0, overflow, 0},
        {VT_UI1, u"-1", 0, overflow, 0},
        {VT_UI4, u"4294967295", 0, ok, 4294967295.0},
        {VT_I4, u"abc", 0, mismatch, 0},
        {VT_I4, u"", 0, mismatch, 0},
        {VT_R8, u"1e999", 0, overflow, 0},
        {VT_R4, u"1e200", 0, overflow, 0},
        {VT_R8, u"2.5", 0, ok, 2.5},
        {VT_R8, u"2,5", 0, mismatch, 0},
        {VT_R8, u"1,234.5", enUS, ok, 1234.5},
        {VT_R8, u"1.234,5", itIT, ok, 1234.5},
        {VT_I4, u"1.234", itIT, ok, 1234},
        {VT_CY, u"12.3456", 0, ok, 12.3456},
        {VT_CY, u"12,5", itIT, ok, 12.5},
        {VT_CY, u"1e300", 0, overflow, 0},
        {VT_DECIMAL, u"-12345.6789", 0, ok, -12345.6789},
        {VT_DECIMAL, u"0,25", itIT, ok, 0.25},
        {VT_DECIMAL, u"99999999999999999999999999999", 0, overflow, 0},
        {VT_DECIMAL, u"1.2.3", 0, mismatch, 0},
        {VT_BOOL, u"TRUE", 0, ok, -1},
        {VT_BOOL, u"Yes", 0, ok, -1},
        {VT_BOOL, u"-1", 0, ok, -1},
        {VT_BOOL, u"1", 0, ok, -1},
        {VT_BOOL, u"No", 0, ok, 0},
        {VT_BOOL, u"FALSE", 0, ok, 0},
        {VT_BOOL, u"0", 0, ok, 0},
        {VT_BOOL, u"2.5", 0, ok, -1},
        {VT_BOOL, u"0.0", 0, ok, 0},
        {VT_BOOL, u"maybe", 0, mismatch, 0},
        {VT_BOOL, u"0,0", itIT, ok, 0},
        {VT_DATE, u"2003-5-7T9:3:0.0", 0, ok, 0},
        {VT_DATE, u"2003-05-07", 0, ok, 0},
        {VT_DATE, u"", 0, mismatch, 0},
        {VT_DATE, u"garbage", 0, mismatch, 0},
        {VT_DATE, u"2003-2-30", 0, mismatch, 0},
        {VT_DATE, u"2003-5-7T25:0:0.0", 0, mismatch, 0},
        {VT_DATE, u"5/7/2003", enUS, ok, 0},
        {VT_DATE, u"7/5/2003", itIT, ok, 0},
        {VT_DATE, u"7/5/2003 09:03:00", itIT, ok, 0},
        {VT_DATE, u"31/31/2003", itIT, mismatch, 0},
        {VT_DISPATCH, u"1", 0, mismatch, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(com::ToUtf8(c.text) + " as type " + std::to_string(c.type));
        Parsed p = parse(c.type, c.text, c.locale);
        ASSERT_EQ(p.hr, c.hr);
        if (FAILED(c.hr))
            continue;
        EXPECT_EQ(p.value.vt, c.type);
        if (c.type == VT_DATE) {
            SYSTEMTIME t{};
            ASSERT_TRUE(VariantTimeToSystemTime(p.value.date, &t));
            EXPECT_EQ(t.wYear, 2003);
            EXPECT_EQ(t.wMonth, 5);
            EXPECT_EQ(t.wDay, 7);
            const bool withTime = std::u16string_view(c.text).find(u'9') != std::u16string_view::npos;
            EXPECT_EQ(t.wHour, withTime ? 9 : 0);
            EXPECT_EQ(t.wMinute, withTime ? 3 : 0);
            continue;
        }
        double back = 0;
        EXPECT_EQ(VariantToDouble(&p.value, &back), S_OK);
        EXPECT_DOUBLE_EQ(back, c.expected);
    }
}

TEST(variantText, TextsAndNullTexts)
{
    Parsed p = parse(VT_BSTR, nullptr);
    EXPECT_EQ(p.hr, S_OK);
    EXPECT_EQ(p.value.vt, VT_BSTR);
    EXPECT_EQ(p.value.bstrVal, nullptr);
    EXPECT_EQ(parse(VT_I4, nullptr).hr, E_POINTER);
    EXPECT_EQ(parse(VT_EMPTY, nullptr).hr, S_OK);
    p = parse(VT_BSTR, u"ab");
    EXPECT_EQ(text(p.value, 0), "ab");
    VariantClear(&p.value);
}

TEST(variantText, RoundTripsTheNeutralForm)
{
    for (const VARIANT& v : {real(1.0 / 3.0), real(-123456.789), date(2026, 12, 31, 23, 59, 59),
                             currency(-9999999), decimal(987654321, 6, false), integer(-2147483647 - 1)}) {
        const std::string t = text(v, 0);
        Parsed p = parse(v.vt, com::ToUtf16(t).c_str());
        ASSERT_EQ(p.hr, S_OK) << t;
        EXPECT_EQ(text(p.value, 0), t);
    }
}

// The process's own locale, taken from the environment by a desktop program, may write a
// decimal comma; the neutral form is read the same under it.
class CommaLocale
{
  public:
    CommaLocale() : previous_(std::setlocale(LC_NUMERIC, nullptr))
    {
        set_ = std::setlocale(LC_NUMERIC, "it_IT.UTF-8") != nullptr;
    }
    ~CommaLocale() { std::setlocale(LC_NUMERIC, previous_.c_str()); }
    bool Set() const { return set_; }

  private:
    std::string previous_;
    bool set_ = false;
};

RC_GTEST_PROP(variantText, NeutralRealsReadBackEqualUnderALocaleWithADecimalComma, (double value))
{
    RC_PRE(std::isfinite(value));
    const CommaLocale comma;
    RC_PRE(comma.Set());
    const std::string written = text(real(value), 0);
    for (const VARTYPE type : {VARTYPE(VT_R8), VARTYPE(VT_R4)}) {
        if (type == VT_R4 && !(std::fabs(value) <= 3e38))
            continue;
        Parsed p = parse(type, com::ToUtf16(written).c_str());
        RC_ASSERT(p.hr == S_OK);
        const double back = type == VT_R8 ? p.value.dblVal : double(p.value.fltVal);
        RC_ASSERT(back == (type == VT_R8 ? value : double(float(value))));
    }
}

TEST(variantText, ReadsAnyValueAsNumberOrBoolean)
{
    const HRESULT ok = S_OK;
    LONG referenced = 5;
    VARIANT byRef{};
    byRef.vt = VT_I4 | VT_BYREF;
    byRef.plVal = &referenced;
    VARIANT unsignedBits{};
    unsignedBits.vt = VT_UI4;
    unsignedBits.ulVal = 0xFFFFFFFFu;
    VARIANT shortValue{};
    shortValue.vt = VT_I2;
    shortValue.iVal = -3;
    VARIANT object{};
    object.vt = VT_UNKNOWN;
    BSTR twelve = SysAllocString(u"12");
    BSTR yes = SysAllocString(u"Yes");
    BSTR no = SysAllocString(u"no");
    BSTR junk = SysAllocString(u"x1");
    const auto textValue = [](BSTR s) {
        VARIANT v{};
        v.vt = VT_BSTR;
        v.bstrVal = s;
        return v;
    };
    const struct {
        VARIANT value;
        HRESULT hrLong;
        LONG asLong;
        double asDouble;
        VARIANT_BOOL asBool;
    } cases[] = {
        {textValue(twelve), ok, 12, 12, VARIANT_TRUE},
        {textValue(yes), DISP_E_TYPEMISMATCH, 0, 0, VARIANT_TRUE},
        {textValue(no), DISP_E_TYPEMISMATCH, 0, 0, VARIANT_FALSE},
        {real(-2.7), ok, -2, -2.7, VARIANT_TRUE},
        {real(0.5), ok, 0, 0.5, VARIANT_FALSE},
        {integer(65536), ok, 65536, 65536, VARIANT_TRUE},
        {boolean(true), ok, -1, -1, VARIANT_TRUE},
        {shortValue, ok, -3, -3, VARIANT_TRUE},
        {unsignedBits, DISP_E_OVERFLOW, 0, 4294967295.0, VARIANT_TRUE}, // no wrapped -1
        {byRef, ok, 5, 5, VARIANT_TRUE},
        {currency(25000), ok, 2, 2.5, VARIANT_TRUE},
        {decimal(75, 1, true), ok, -7, -7.5, VARIANT_TRUE},
        {date(1900, 1, 1, 12), ok, 2, 2.5, VARIANT_TRUE},
        {VARIANT{}, ok, 0, 0, VARIANT_FALSE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asDouble);
        LONG l = 99;
        EXPECT_EQ(VariantToLong(&c.value, &l), c.hrLong);
        EXPECT_EQ(l, SUCCEEDED(c.hrLong) ? c.asLong : 99);
        double d = 99;
        if (SUCCEEDED(c.hrLong)) {
            EXPECT_EQ(VariantToDouble(&c.value, &d), S_OK);
            EXPECT_DOUBLE_EQ(d, c.asDouble);
        }
        VARIANT_BOOL b = 7;
        EXPECT_EQ(VariantToBool(&c.value, &b), S_OK);
        EXPECT_EQ(b, c.asBool);
    }
    LONG l = 99;
    const VARIANT big = real(3e9);
    EXPECT_EQ(VariantToLong(&big, &l), DISP_E_OVERFLOW);
    EXPECT_EQ(VariantToLong(&object, &l), DISP_E_TYPEMISMATCH);
    const VARIANT junkValue = textValue(junk);
    EXPECT_EQ(VariantToDouble(&junkValue, nullptr), E_POINTER);
    double d = 99;
    EXPECT_EQ(VariantToDouble(&junkValue, &d), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(d, 99);
    const VARIANT nullText = textValue(nullptr);
    EXPECT_EQ(VariantToLong(&nullText, &l), E_POINTER);
    EXPECT_EQ(l, 99);
    for (BSTR s : {twelve, yes, no, junk})
        SysFreeString(s);
}

// Any value of any type read as a long, a double and a Boolean: the long its exact value cut
// toward zero (a text is read as the long it names, rounded) or an overflow, never the low 32
// bits; the double the nearest; the Boolean whether the cut value is not zero.
RC_GTEST_PROP(variantText, ReadersGiveTheExactValueOrOverflow, ())
{
    const CComVariant value = *typed_values::Values();
    const std::string exact = typed_values::ExactText(value);
    RC_PRE(!exact.empty());
    RC_LOG() << "type " << value.vt << ": " << exact << std::endl;
    const bool text = value.vt == VT_BSTR;
    VARIANT read{};
    HRESULT hr = VariantToLong(&value, &read.lVal);
    read.vt = VT_I4;
    RC_ASSERT(exact_check::Check(text ? exact : typed_values::TruncatedText(exact), VT_I4, hr, read) == "");
    read.vt = VT_R8;
    hr = VariantToDouble(&value, &read.dblVal);
    RC_ASSERT(exact_check::Check(exact, VT_R8, hr, read) == "");
    read.vt = VT_BOOL;
    hr = VariantToBool(&value, &read.boolVal);
    RC_ASSERT(exact_check::Check(text ? exact : typed_values::TruncatedText(exact), VT_BOOL, hr, read) == "");
}

TEST(variantText, DereferenceBorrowsWhatItPointsAt)
{
    BSTR s = SysAllocString(u"x");
    VARIANT inner{};
    inner.vt = VT_BSTR;
    inner.bstrVal = s;
    VARIANT ref{};
    ref.vt = VT_VARIANT | VT_BYREF;
    ref.pvarVal = &inner;
    VARIANT out{};
    ASSERT_EQ(VariantDereference(&out, &ref), S_OK);
    EXPECT_EQ(out.vt, VT_BSTR);
    EXPECT_EQ(out.bstrVal, s);
    VARIANT dec = decimal(42, 1, true);
    ref.vt = VT_DECIMAL | VT_BYREF;
    ref.byref = &dec;
    ASSERT_EQ(VariantDereference(&out, &ref), S_OK);
    EXPECT_EQ(out.vt, VT_DECIMAL);
    EXPECT_EQ(text(out, 0), "-4.2");
    ref.vt = VT_HRESULT | VT_BYREF;
    ASSERT_EQ(VariantDereference(&out, &ref), S_OK);
    EXPECT_EQ(out.vt, VT_EMPTY);
    SysFreeString(s);
}

// Every currency value written as neutral text reads back as the same value, down to the
// ten-thousandth, at every magnitude (a real number keeps only about 15 digits of it).
RC_GTEST_PROP(variantText, CurrencyTextReadsBackExactly, ())
{
    const LONGLONG scaled =
        *rc::gen::oneOf(rc::gen::arbitrary<LONGLONG>(),
                        rc::gen::element(LONGLONG(INT64_MAX), LONGLONG(INT64_MIN), LONGLONG(INT64_MAX - 1),
                                         LONGLONG(-90071992547409993)));
    const std::string written = text(currency(scaled), 0);
    const Parsed back = parse(VT_CY, com::ToUtf16(written).c_str());
    RC_ASSERT(back.hr == S_OK);
    RC_ASSERT(back.value.vt == VT_CY);
    RC_ASSERT(back.value.cyVal.int64 == scaled);
}

// Currency from text is one value however the number is written: plain digits are read exactly,
// a number with an exponent (or grouped) is read as a real number, and a real with few binary
// places is that number exactly, so its product by 10,000 rounded half to even once is the
// same money; past 2^53 ten-thousandths a double's product would be rounded to steps wider
// than one ten-thousandth.
RC_GTEST_PROP(variantText, CurrencyIsTheSameFromPlainAndExponentText, ())
{
    const int bits = *rc::gen::inRange(1, 64);
    const int places = *rc::gen::inRange(0, 13);
    const uint64_t mantissa = *rc::gen::arbitrary<uint64_t>() >> (64 - std::min(bits, 53));
    const double number = std::ldexp(double(mantissa), std::max(bits - 53, 0) - places) *
                          (*rc::gen::arbitrary<bool>() ? -1 : 1);
    // Both texts are the real's exact digits: a binary place is one more decimal one.
    char plain[128], exponent[128];
    std::snprintf(plain, sizeof plain, "%.*f", places, number);
    std::snprintf(exponent, sizeof exponent, "%.*e", 40, number);
    RC_LOG() << plain << " " << exponent << std::endl;
    RC_ASSERT(std::strtod(plain, nullptr) == number);
    const Parsed exact = parse(VT_CY, com::ToUtf16(plain).c_str());
    const Parsed read = parse(VT_CY, com::ToUtf16(exponent).c_str());
    RC_ASSERT(read.hr == exact.hr);
    if (SUCCEEDED(exact.hr))
        RC_ASSERT(read.value.cyVal.int64 == exact.value.cyVal.int64);
}

// A number's text becomes the nearest float, as the C library reads it, written plain, with an
// exponent and with a locale's decimal comma: also text of a float's halfway point and text
// just past it, which a double would round onto that point (and the float then to even).
RC_GTEST_PROP(variantText, TextBecomesTheNearestFloat, ())
{
    const float low = std::ldexp(float(*rc::gen::inRange(1 << 23, 1 << 24)), *rc::gen::inRange(-60, 40));
    const double halfway = (double(low) + double(std::nextafter(low, INFINITY))) / 2;
    const std::string tail = *rc::gen::element<std::string>("", "1", "0000000000000000000001");
    const std::string sign = *rc::gen::arbitrary<bool>() ? "-" : "";
    // Every digit of the halfway point (at most 85 decimals at these exponents), then the tail.
    char digits[512];
    std::snprintf(digits, sizeof digits, "%.200f", halfway);
    std::string plain = digits;
    plain.erase(plain.find_last_not_of('0') + 1);
    plain = sign + plain + tail;
    if (plain.back() == '.')
        plain.pop_back();
    // The same digits with the point moved into an exponent.
    const size_t point = plain.find('.');
    std::string exponent = plain;
    if (point != std::string::npos)
        exponent.erase(point, 1);
    exponent += "e-" + std::to_string(point == std::string::npos ? 0 : plain.size() - point - 1);
    std::string comma = plain;
    std::replace(comma.begin(), comma.end(), '.', ',');
    RC_LOG() << plain << " " << exponent << " " << comma << std::endl;
    const float nearest = std::strtof(plain.c_str(), nullptr);
    RC_ASSERT(std::strtof(exponent.c_str(), nullptr) == nearest);
    for (const auto& [written, locale] :
         {std::pair(plain, LCID(0)), std::pair(exponent, LCID(0)), std::pair(comma, itIT)}) {
        const Parsed read = parse(VT_R4, com::ToUtf16(written).c_str(), locale);
        RC_ASSERT(read.hr == S_OK);
        RC_ASSERT(read.value.fltVal == nearest);
    }
}

// Text with more digits than currency or a decimal keeps is rounded half to even at the last
// place kept, never cut, and a value that fits is never refused for its extra digits.
TEST(variantText, ExtraDigitsRoundHalfToEven)
{
    const HRESULT ok = S_OK, overflow = DISP_E_OVERFLOW;
    struct {
        VARTYPE type;
        const char16_t* text;
        HRESULT hr;
        const char* expected; // the value read back, as neutral text
    } cases[] = {
        {VT_CY, u"1.00005", ok, "1"},
        {VT_CY, u"1.00015", ok, "1.0002"},
        {VT_CY, u"1.000050001", ok, "1.0001"},
        {VT_CY, u"-1.00015", ok, "-1.0002"},
        {VT_CY, u"922337203685477.5807", ok, "922337203685477.5807"},
        {VT_CY, u"-922337203685477.5808", ok, "-922337203685477.5808"},
        {VT_CY, u"922337203685477.5808", overflow, ""},
        {VT_CY, u"922337203685477.58074", ok, "922337203685477.5807"},
        {VT_CY, u"922337203685477.58075", overflow, ""},
        {VT_DECIMAL, u"0.00000000000000000000000000005", ok, "0"},
        {VT_DECIMAL, u"0.00000000000000000000000000015", ok, "0.0000000000000000000000000002"},
        {VT_DECIMAL, u"0.000000000000000000000000000051", ok, "0.0000000000000000000000000001"},
        {VT_DECIMAL, u"-0.00000000000000000000000000009", ok, "-0.0000000000000000000000000001"},
        {VT_DECIMAL, u"9.99999999999999999999999999999", ok, "10"},
        {VT_DECIMAL, u"1.23456789012345678901234567891", ok, "1.2345678901234567890123456789"},
        {VT_DECIMAL, u"12345678901234567890123456789.5", ok, "12345678901234567890123456790"},
        {VT_DECIMAL, u"79228162514264337593543950335.4", ok, "79228162514264337593543950335"},
        {VT_DECIMAL, u"79228162514264337593543950335.5", overflow, ""},
        {VT_DECIMAL, u"79228162514264337593543950336", overflow, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(com::ToUtf8(c.text) + " as type " + std::to_string(c.type));
        Parsed p = parse(c.type, c.text);
        ASSERT_EQ(p.hr, c.hr);
        if (FAILED(c.hr))
            continue;
        EXPECT_EQ(p.value.vt, c.type);
        EXPECT_EQ(text(p.value, 0), c.expected);
    }
}

// Stored texts read as every numeric type (the XML values of those types, the settings key's
// getters) match exact arithmetic, as VariantChangeType does.
RC_GTEST_PROP(variantText, TextReadAsEveryNumberMatchesExactArithmetic, ())
{
    const std::string text = *exact_check::NumberTexts();
    const std::u16string wide(text.begin(), text.end());
    for (const VARTYPE type : {VT_I1, VT_I2, VT_I4, VT_I8, VT_INT, VT_UI1, VT_UI2, VT_UI4, VT_UI8, VT_UINT,
                               VT_R4, VT_R8, VT_CY, VT_DECIMAL, VT_BOOL}) {
        VARIANT out;
        VariantInit(&out);
        const HRESULT hr = XmlTextToVariant(type, wide.c_str(), &out, 0);
        RC_ASSERT(exact_check::Check(text, type, hr, out) == "");
    }
}

// A number written in a locale's grouped form, or with an exponent, holds the same exact
// number as its plain digits: it is rounded once into the type, as the plain form is, not
// first to a double.
TEST(variantTextHostile, GroupedAndExponentFormsRoundOnceFromTheirDigits)
{
    const struct {
        VARTYPE type;
        const char16_t* text;
        LCID locale;
        const char* expected; // the value read back, as neutral text
    } cases[] = {
        {VT_I8, u"9007199254740993", enUS, "9007199254740993"},
        {VT_I8, u"9,007,199,254,740,993", enUS, "9007199254740993"},
        {VT_I8, u"9.007.199.254.740.993", itIT, "9007199254740993"},
        {VT_CY, u"922,337,203,685,477.5807", enUS, "922337203685477.5807"},
        {VT_DECIMAL, u"1,234,567,890,123,456,789.5", enUS, "1234567890123456789.5"},
        {VT_I4, u"1.4999999999999999999e0", enUS, "1"},
        {VT_I4, u"1,4999999999999999999e0", itIT, "1"},
        {VT_R4, u"16,777,217.00000000000001", enUS, "16777218"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(com::ToUtf8(c.text) + " as type " + std::to_string(c.type));
        Parsed p = parse(c.type, c.text, c.locale);
        EXPECT_EQ(p.hr, S_OK);
        if (p.hr == S_OK)
            EXPECT_EQ(text(p.value, 0), c.expected);
        VariantClear(&p.value);
    }
}

// Grouping that is not the locale's is no number: a digit dropped or moved in a group is not
// read as some other number.
TEST(variantText, MalformedGroupingIsRefused)
{
    const struct {
        const char16_t* text;
        LCID locale;
    } cases[] = {
        {u"1,23,456", enUS}, {u"12,34", enUS},  {u",123", enUS}, {u"1,234.5,6", enUS},
        {u"1,,234", enUS},   {u"1,234,", enUS}, {u"1.5", itIT},  {u"1.234,5.6", itIT},
    };
    for (const auto& c : cases) {
        Parsed p = parse(VT_R8, c.text, c.locale);
        EXPECT_EQ(p.hr, DISP_E_TYPEMISMATCH) << com::ToUtf8(c.text);
        VariantClear(&p.value);
    }
}

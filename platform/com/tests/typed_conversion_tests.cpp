// The one conversion of a value into another type, judged against exact arithmetic: every
// source type over its whole range into every target type gives the exact value rounded once,
// or an overflow where that does not fit, never a number wrapped into range.
#include "exact_number_check.h"
#include "typed_values.h"

#include "com/ptr.h"
#include "com/utf.h"
#include "com/variant.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <string>

namespace
{
constexpr VARTYPE targets[] = {VT_I1,  VT_UI1, VT_I2, VT_UI2, VT_I4,   VT_UI4,     VT_INT,  VT_UINT, VT_I8,
                               VT_UI8, VT_R4,  VT_R8, VT_CY,  VT_BOOL, VT_DECIMAL, VT_DATE, VT_BSTR};

bool isReal(VARTYPE type)
{
    return type == VT_R4 || type == VT_R8 || type == VT_DATE;
}

// Empty when `result` (and `hr`) is what converting the value of exact text `exact`, of type
// `source`, into `target` must give.
std::string judge(VARTYPE source, const std::string& exact, VARTYPE target, HRESULT hr, const VARIANT& result)
{
    const auto fail = [&](const std::string& what) {
        return exact + " of type " + std::to_string(source) + " as " + std::to_string(target) + ": " + what;
    };
    switch (target) {
    case VT_DECIMAL:
        // A real keeps the 15 significant digits of its text, every other number its places.
        return exact_check::Check(isReal(source) ? typed_values::RoundedToSignificant(exact, 15) : exact,
                                  VT_DECIMAL, hr, result);
    case VT_DATE: {
        // Its day count: the nearest double, within the years 100 to 9999.
        const double days = std::strtod(exact.c_str(), nullptr);
        if (source == VT_DATE)
            return hr == S_OK && result.date == days ? "" : fail("a date changed");
        const bool inRange = days > -657435.0 && days < 2958466.0;
        if (!inRange)
            return hr == DISP_E_OVERFLOW ? "" : fail("no overflow for a day out of range");
        if (hr != S_OK || result.vt != VT_DATE)
            return fail("failed with " + std::to_string(hr));
        return result.date == days ? "" : fail("not the nearest day count");
    }
    case VT_BSTR: {
        if (source == VT_DATE)
            return ""; // a date's own text: see the date round trip below
        if (hr != S_OK || result.vt != VT_BSTR)
            return fail("no text: " + std::to_string(hr));
        const std::string text = com::ToUtf8(std::u16string(result.bstrVal, SysStringLen(result.bstrVal)));
        const std::string wanted = isReal(source) ? typed_values::RoundedToSignificant(exact, 15) : exact;
        return typed_values::Canonical(text) == typed_values::Canonical(wanted) ? ""
                                                                                : fail("the text " + text);
    }
    default:
        return exact_check::Check(exact, target, hr, result);
    }
}
} // namespace

RC_GTEST_PROP(comTypedConversion, EverySourceIntoEveryTargetIsExactlyRoundedOrOverflows, ())
{
    const CComVariant source = *typed_values::Values();
    const std::string exact = typed_values::ExactText(source);
    RC_PRE(!exact.empty());
    RC_LOG() << "type " << source.vt << ": " << exact << std::endl;
    for (const VARTYPE target : targets) {
        CComVariant result;
        const HRESULT hr = VariantChangeType(&result, &source, 0, target);
        const std::string wrong = judge(source.vt, exact, target, hr, result);
        RC_ASSERT(wrong == "");
    }
}

// Cut toward zero instead, every source's fraction goes, exactly: a real, currency or decimal
// just below a whole number stays below it, however near.
RC_GTEST_PROP(comTypedConversion, TowardZeroCutsTheExactFraction, ())
{
    const CComVariant source = *typed_values::Values();
    const std::string exact = typed_values::ExactText(source);
    RC_PRE(!exact.empty());
    const std::string cut = typed_values::TruncatedText(exact);
    for (const VARTYPE target :
         {VT_I1, VT_UI1, VT_I2, VT_UI2, VT_I4, VT_UI4, VT_INT, VT_UINT, VT_I8, VT_UI8}) {
        CComVariant result;
        const HRESULT hr = com::ChangeType(&result, &source, 0, target, com::WholeRounding::TowardZero);
        RC_LOG() << "type " << source.vt << ": " << exact << " cut to " << cut << " as " << target
                 << std::endl;
        RC_ASSERT(exact_check::Check(cut, target, hr, result) == "");
    }
}

// What the runtime writes as a date's text, the milliseconds with it, it reads back as the
// same date; a date between two milliseconds comes back as the one its text names, whose text
// is the same.
RC_GTEST_PROP(comTypedConversion, ADateReadsBackFromItsText, ())
{
    constexpr int64_t firstDay = -657434, lastDay = 2958465, dayMs = 86400000;
    const int64_t day = *rc::gen::oneOf(
        rc::gen::element(int64_t(firstDay), int64_t(-1), int64_t(0), int64_t(1), int64_t(lastDay)),
        rc::gen::inRange<int64_t>(firstDay, lastDay + 1));
    const int64_t milliseconds = *rc::gen::oneOf(
        rc::gen::element(int64_t(0), int64_t(1), int64_t(500), int64_t(999), int64_t(dayMs - 1)),
        rc::gen::inRange<int64_t>(0, dayMs));
    // The nearest double to that instant, the time of day counting forward from midnight.
    const double total = double(std::llabs(day) * dayMs + milliseconds);
    CComVariant date;
    date.vt = VT_DATE;
    date.date = (day < 0 ? -total : total) / double(dayMs);
    const bool between = *rc::gen::arbitrary<bool>();
    if (between)
        date.date = std::nextafter(date.date, 0.0);
    RC_LOG() << std::setprecision(17) << date.date << std::endl;
    CComVariant text, back, again;
    RC_ASSERT(VariantChangeType(&text, &date, 0, VT_BSTR) == S_OK);
    RC_LOG() << com::ToUtf8(std::u16string(text.bstrVal)) << std::endl;
    RC_ASSERT(VariantChangeType(&back, &text, 0, VT_DATE) == S_OK);
    if (!between)
        RC_ASSERT(back.date == date.date);
    RC_ASSERT(VariantChangeType(&again, &back, 0, VT_BSTR) == S_OK);
    RC_ASSERT(std::u16string(again.bstrVal) == std::u16string(text.bstrVal));
}

TEST(comTypedConversion, EdgesOfTheTypes)
{
    const auto real = [](double d) { return CComVariant(d); };
    const auto single = [](float f) {
        CComVariant v;
        v.vt = VT_R4;
        v.fltVal = f;
        return v;
    };
    const auto date = [](double d) {
        CComVariant v;
        v.vt = VT_DATE;
        v.date = d;
        return v;
    };
    const struct {
        const char* what;
        CComVariant from;
        VARTYPE to;
        HRESULT hr;
        const char16_t* text; // the result as text
    } cases[] = {
        {"a double just below the float's rounding bound", real(3.402823469554415e38), VT_R4, S_OK,
         u"3.40282346638529E+38"},
        {"the float's rounding bound itself", real(3.4028235677973366e38), VT_R4, DISP_E_OVERFLOW, nullptr},
        {"a double past FLT_MAX rounding down to it", real(-3.4028234663852890e38), VT_R4, S_OK,
         u"-3.40282346638529E+38"},
        {"a double's decimal: its 15 digits", real(0.1 + 0.2), VT_DECIMAL, S_OK, u"0.3"},
        {"a large double's decimal", real(123456789012345678.0), VT_DECIMAL, S_OK, u"123456789012346000"},
        {"a float's decimal: the digits of its text", single(0.1f), VT_DECIMAL, S_OK, u"0.100000001490116"},
        {"a date's decimal", date(45351.5625), VT_DECIMAL, S_OK, u"45351.5625"},
        {"a date with milliseconds as text", date(45351.5 + 1.0 / 86400000), VT_BSTR, S_OK,
         u"2024-02-29 12:00:00.001"},
        {"a half second", date(0.5 + 500.0 / 86400000), VT_BSTR, S_OK, u"12:00:00.5"},
        {"the text of a date with milliseconds", CComVariant(u"2024-02-29 12:00:00.25"), VT_DATE, S_OK,
         u"2024-02-29 12:00:00.25"},
        {"four digits of a second", CComVariant(u"12:00:00.2500"), VT_DATE, DISP_E_TYPEMISMATCH, nullptr},
        {"a point without digits", CComVariant(u"12:00:00."), VT_DATE, DISP_E_TYPEMISMATCH, nullptr},
        {"4294967295 as a long", real(4294967295.0), VT_I4, DISP_E_OVERFLOW, nullptr},
        {"4294967295 as a long from text", CComVariant(u"4294967295"), VT_I4, DISP_E_OVERFLOW, nullptr},
    };
    for (const auto& c : cases) {
        CComVariant to;
        EXPECT_EQ(VariantChangeType(&to, &c.from, 0, c.to), c.hr) << c.what;
        if (!c.text)
            continue;
        CComVariant text;
        ASSERT_EQ(VariantChangeType(&text, &to, 0, VT_BSTR), S_OK) << c.what;
        EXPECT_EQ(com::ToUtf8(std::u16string(text.bstrVal)), com::ToUtf8(c.text)) << c.what;
    }
}

// A decimal zero keeps its places through its text: "0.00" is a zero of two places.
TEST(comTypedConversion, ADecimalZeroKeepsItsPlaces)
{
    for (const char16_t* text : {u"0.00", u"-0.000", u"0e-5", u"0.0e2"}) {
        CComVariant from(text), to;
        ASSERT_EQ(VariantChangeType(&to, &from, 0, VT_DECIMAL), S_OK);
        DECIMAL d;
        std::memcpy(&d, static_cast<VARIANT*>(&to), sizeof d);
        const std::string wrong = exact_check::Check(com::ToUtf8(text), VT_DECIMAL, S_OK, to);
        EXPECT_EQ(wrong, "") << com::ToUtf8(text) << " scale " << int(d.scale);
    }
}

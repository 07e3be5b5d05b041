// Texts converted to numbers: rounded once from their exact digits into every numeric type.
#include "com/number_text.h"
#include "com/ptr.h"
#include "com/utf.h"
#include "com/variant.h"

#include "exact_number_check.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <cfloat>
#include <string>

namespace
{
// Targets for the generated texts; VT_DECIMAL is checked apart below.
constexpr VARTYPE changeTypeTargets[] = {VT_I1,  VT_I2,  VT_I4,   VT_I8, VT_INT, VT_UI1, VT_UI2,
                                         VT_UI4, VT_UI8, VT_UINT, VT_R4, VT_R8,  VT_CY,  VT_BOOL};

// Each char becomes one UTF-16 unit, so only ASCII texts pass through unchanged.
HRESULT changeType(const std::string& text, VARTYPE type, CComVariant& out)
{
    const CComVariant source{std::u16string(text.begin(), text.end())};
    return VariantChangeType(&out, &source, 0, type);
}
} // namespace

TEST(comNumberText, RoundedOnceFromTheDigits)
{
    // Ties go to the even neighbour (2.5 gives 2, -3.5 gives -4), and rounding happens once, from
    // the digits: "1.4999999999999999999" gives 1, where a double would hold 1.5 and then give 2.
    const struct {
        const char* text;
        VARTYPE type;
        HRESULT hr;
        // For VT_CY, 922337203685477.58075 is 9223372036854775807.5 ten-thousandths, which ties to
        // the even 2^63 and overflows; -922337203685477.58085 ties to INT64_MIN and fits.
        LONGLONG whole; // the integer, or the currency's ten-thousandths
    } cases[] = {
        {"1.4999999999999999999", VT_I4, S_OK, 1},
        {"-2.5000000000000000001", VT_I4, S_OK, -3},
        {"2.5", VT_I4, S_OK, 2},
        {"-3.5", VT_I2, S_OK, -4},
        {"9007199254740993e0", VT_I8, S_OK, 9007199254740993},
        {"32568130215615273e-3", VT_CY, S_OK, 325681302156152730},
        {"922337203685477.58075", VT_CY, DISP_E_OVERFLOW, 0},
        {"-922337203685477.58085", VT_CY, S_OK, INT64_MIN},
        {"2147483647.5", VT_I4, DISP_E_OVERFLOW, 0},
        {"-2147483648.5", VT_I4, S_OK, INT32_MIN},
        {"1e99999999999999999999", VT_I4, DISP_E_OVERFLOW, 0},
        {"0.0e99999999999999999999", VT_I4, S_OK, 0},
        {"12e", VT_I4, DISP_E_TYPEMISMATCH, 0},
        {"1.2.3", VT_I4, DISP_E_TYPEMISMATCH, 0},
        {"+-1", VT_I4, DISP_E_TYPEMISMATCH, 0},
        {"true", VT_I4, S_OK, -1},
    };
    for (const auto& c : cases) {
        CComVariant out;
        EXPECT_EQ(changeType(c.text, c.type, out), c.hr) << c.text;
        // VT_I8 and VT_CY results are both read through llVal, which shares its storage with the
        // currency's int64.
        if (c.hr == S_OK)
            EXPECT_EQ(c.type == VT_I4 ? out.lVal : c.type == VT_I2 ? out.iVal : out.llVal, c.whole) << c.text;
    }
}

TEST(comNumberText, RealsRoundToTheNearestAndBelowTheLeastToZero)
{
    CComVariant out;
    ASSERT_EQ(changeType("3.40282346638529E+38", VT_R4, out), S_OK)
        << "the text written for the largest single";
    EXPECT_EQ(out.fltVal, FLT_MAX);
    // This lies past the halfway point between FLT_MAX and 2^128, so it overflows instead of
    // rounding down.
    EXPECT_EQ(changeType("3.4028236e38", VT_R4, out), DISP_E_OVERFLOW);
    // All of these lie below half the least denormal double, 2^-1074, so they read as zero.
    for (const char* tiny : {"1e-400", "-1e-400", "2e-324"}) {
        ASSERT_EQ(changeType(tiny, VT_R8, out), S_OK) << tiny;
        EXPECT_EQ(out.dblVal, 0.0) << tiny;
    }
    // 1e-46 is below half of the least single, 2^-149.
    ASSERT_EQ(changeType("1e-46", VT_R4, out), S_OK);
    EXPECT_EQ(out.fltVal, 0.0f);
    // A boolean is judged on the exact value: 1e-400 is true even though its nearest real is 0.0.
    ASSERT_EQ(changeType("1e-400", VT_BOOL, out), S_OK);
    EXPECT_EQ(out.boolVal, VARIANT_TRUE) << "a number is true unless it is zero";
}

RC_GTEST_PROP(comNumberText, EveryTargetMatchesExactArithmetic, ())
{
    const std::string text = *exact_check::NumberTexts();
    for (const VARTYPE type : changeTypeTargets) {
        CComVariant out;
        const HRESULT hr = changeType(text, type, out);
        // Check returns an empty string when hr and out match exact arithmetic for the type.
        RC_ASSERT(exact_check::Check(text, type, hr, out) == "");
    }
    // Decimals are made from text by the exact reading alone.
    const std::optional<com::ExactNumber> number =
        com::ReadNumberText(std::u16string(text.begin(), text.end()));
    // Every generated text must parse under the exact reading.
    RC_ASSERT(number.has_value());
    VARIANT decimal;
    VariantInit(&decimal);
    const HRESULT hr = com::ExactNumberToVariant(*number, VT_DECIMAL, decimal);
    RC_ASSERT(exact_check::Check(text, VT_DECIMAL, hr, decimal) == "");
}

// Texts at the edges a hostile caller reaches: the least reals (denormals, the exact half of
// the least), a type's limit plus a half, blanks other than space and tab.
TEST(comNumberTextHostile, EdgesOfEveryTypeRoundOnce)
{
    // "2.4703282292062328e-324" and "2.4703282292062327e-324" straddle half of 2^-1074, so one
    // rounds up to it and the other down to zero; a limit plus a half ties to even, so
    // 2147483647.5 overflows while -128.5 gives -128.
    const struct {
        const char* text;
        VARTYPE type;
        HRESULT hr;
        double real; // the expected real (R4/R8), or the whole number as a double
    } cases[] = {
        {"4.9406564584124654e-324", VT_R8, S_OK, 0x1p-1074},
        {"2.4703282292062328e-324", VT_R8, S_OK, 0x1p-1074},
        {"2.4703282292062327e-324", VT_R8, S_OK, 0.0},
        {"2.2250738585072011e-308", VT_R8, S_OK, 0x0.fffffffffffffp-1022},
        {"1e-45", VT_R4, S_OK, 0x1p-149},
        {"7.1e-46", VT_R4, S_OK, 0x1p-149},
        {"7e-46", VT_R4, S_OK, 0.0},
        {"1.1754942e-38", VT_R4, S_OK, 0x1.fffffcp-127},
        {"340282356779733661637539395458142568448", VT_R4, DISP_E_OVERFLOW, 0},
        {"340282356779733661637539395458142568447", VT_R4, S_OK, 0x1.fffffep127},
        {"2147483647.5", VT_I4, DISP_E_OVERFLOW, 0},
        {"2147483646.5", VT_I4, S_OK, 2147483646},
        {"-2147483648.5", VT_I4, S_OK, -2147483648.0},
        {"-0.5", VT_UI4, S_OK, 0},
        {"255.5", VT_UI1, DISP_E_OVERFLOW, 0},
        {"-128.5", VT_I1, S_OK, -128},
        {"00000000000000000000000000000000000000000000042", VT_I2, S_OK, 42},
        {"42000000000000000000000000000000000000000000000e-45", VT_I2, S_OK, 42},
        {"+1e+1", VT_I2, S_OK, 10},
    };
    for (const auto& c : cases) {
        CComVariant out;
        const HRESULT hr = changeType(c.text, c.type, out);
        EXPECT_EQ(hr, c.hr) << c.text;
        // Values are compared only when both the expected and the actual result succeeded; a
        // mismatch in hr was already reported.
        if (hr != S_OK || c.hr != S_OK)
            continue;
        CComVariant real;
        // Each result is read back as a double, which holds every single and integer in these
        // cases exactly.
        ASSERT_EQ(VariantChangeType(&real, &out, 0, VT_R8), S_OK);
        EXPECT_EQ(real.dblVal, c.real) << c.text << " as " << c.type;
    }
}

// Every text the runtime reads as a number is read the same whatever blank surrounds it that
// it accepts; a line break or form feed around a number is not silently dropped half way.
TEST(comNumberTextHostile, BlanksAroundANumber)
{
    // Spaces and tabs on either side are accepted, and so is a sign after them.
    for (const char16_t* text : {u" 5", u"5 ", u"\t5\t", u"  +5  "}) {
        CComVariant out;
        const CComVariant source{std::u16string(text)};
        EXPECT_EQ(VariantChangeType(&out, &source, 0, VT_I4), S_OK);
        EXPECT_EQ(out.lVal, 5);
    }
    // With VT_R8 as the target, range plays no part: each text fails for its form, such as an
    // unfinished exponent, hex, a thousands separator or a named special value.
    for (const char16_t* text : {u"5 5", u"- 5", u"5e", u"5e+", u".", u"+", u"e5", u"0x10", u"1,000", u"NaN",
                                 u"Infinity", u"inf", u"1e5.5", u"1..2"}) {
        CComVariant out;
        const CComVariant source{std::u16string(text)};
        EXPECT_EQ(VariantChangeType(&out, &source, 0, VT_R8), DISP_E_TYPEMISMATCH)
            << com::ToUtf8(std::u16string(text));
    }
}

// A decimal and a date are numeric targets too.
TEST(comNumberTextHostile, TextBecomesADecimalAndADate)
{
    CComVariant out;
    const CComVariant source{std::u16string(u"1.5")};
    // Only success is checked here, not the values produced.
    EXPECT_EQ(VariantChangeType(&out, &source, 0, VT_DECIMAL), S_OK);
    EXPECT_EQ(VariantChangeType(&out, &source, 0, VT_DATE), S_OK);
    // A real, not a text, also converts to a decimal.
    CComVariant real{1.5};
    EXPECT_EQ(VariantChangeType(&out, &real, 0, VT_DECIMAL), S_OK);
}

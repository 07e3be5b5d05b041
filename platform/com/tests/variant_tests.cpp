// VARIANT lifecycle and conversions.
#include "counted_client.h"
#include "forged_array.h"

#include "com/oledb_convert.h"
#include "com/ptr.h"
#include "com/safearray.h"
#include "com/utf.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iomanip>
#include <limits>
#include <span>
#include <string>

namespace
{

// Counts its references, to show copies and clears keep the count right.
using Counted = comtest::CountedClient<IUnknown>;

// A conversion and what it must give.
struct ChangeCase {
    CComVariant from;
    VARTYPE to;
    HRESULT hr;
    const char16_t* text; // expected value as text (VT_BSTR) when the conversion works
};

void ExpectChanges(std::span<const ChangeCase> cases)
{
    for (const ChangeCase& c : cases) {
        CComVariant result;
        const HRESULT hr = VariantChangeType(&result, &c.from, 0, c.to);
        EXPECT_EQ(hr, c.hr) << "to " << c.to << " expecting " << (c.text ? com::ToUtf8(c.text) : "failure");
        if (FAILED(hr) || !c.text)
            continue;
        EXPECT_EQ(result.vt, c.to);
        CComVariant text;
        ASSERT_EQ(VariantChangeType(&text, &result, 0, VT_BSTR), S_OK);
        EXPECT_EQ(std::u16string(text.bstrVal), c.text);
    }
}

} // namespace

TEST(comVariant, CopyAndClearOwnTextAndReferences)
{
    Counted object;
    VARIANT a;
    VariantInit(&a);
    a.vt = VT_UNKNOWN;
    a.punkVal = &object;
    object.AddRef();
    VARIANT b;
    VariantInit(&b);
    ASSERT_EQ(VariantCopy(&b, &a), S_OK);
    EXPECT_EQ(object.refs, 3u);
    EXPECT_EQ(VariantClear(&a), S_OK);
    EXPECT_EQ(VariantClear(&b), S_OK);
    EXPECT_EQ(object.refs, 1u);
    EXPECT_EQ(b.vt, VT_EMPTY);

    {
        // An object put into a variant is held as an object, however its pointer is typed.
        CComPtr<IUnknown> held(&object);
        const CComVariant fromPointer(static_cast<IUnknown*>(&object));
        const CComVariant fromHolder(held);
        for (const CComVariant* v : {&fromPointer, &fromHolder}) {
            EXPECT_EQ(v->vt, VT_UNKNOWN);
            EXPECT_EQ(v->punkVal, &object);
        }
        EXPECT_EQ(object.refs, 4u);
    }
    EXPECT_EQ(object.refs, 1u);

    CComVariant text(u"abc");
    CComVariant copy(text);
    EXPECT_NE(copy.bstrVal, text.bstrVal);
    EXPECT_EQ(std::u16string(copy.bstrVal), u"abc");

    VARIANT bad;
    VariantInit(&bad);
    bad.vt = 0x0FFF;
    EXPECT_EQ(VariantClear(&bad), DISP_E_BADVARTYPE);
}

TEST(comVariant, CopyIndFollowsOneReference)
{
    LONG number = 42;
    VARIANT byRef;
    VariantInit(&byRef);
    byRef.vt = VT_BYREF | VT_I4;
    byRef.plVal = &number;
    CComVariant direct;
    ASSERT_EQ(VariantCopyInd(&direct, &byRef), S_OK);
    EXPECT_EQ(direct.vt, VT_I4);
    EXPECT_EQ(direct.lVal, 42);

    // A VARIANT reference is followed once, to a plain value or to a typed reference; one that
    // refers to another VARIANT reference (which may be itself) is refused.
    VARIANT toNumber{}, loop{}, twice{};
    toNumber.vt = loop.vt = twice.vt = VT_BYREF | VT_VARIANT;
    toNumber.pvarVal = &byRef;
    loop.pvarVal = &loop;
    twice.pvarVal = &toNumber;
    ASSERT_EQ(VariantCopyInd(&direct, &toNumber), S_OK);
    EXPECT_EQ(direct.lVal, 42);
    EXPECT_EQ(VariantCopyInd(&direct, &loop), E_INVALIDARG);
    EXPECT_EQ(VariantCopyInd(&direct, &twice), E_INVALIDARG);
    EXPECT_EQ(VariantChangeType(&direct, &loop, 0, VT_BSTR), E_INVALIDARG);
}

// Currency is a 64-bit count of ten-thousandths: to text, from text and to whole numbers
// without passing through a real number, which holds only about 16 digits.
// A byte array is owned by its variant: a copy is a deep one (also through a reference),
// clearing frees it (LeakSanitizer sees a miss), and arrays of owning types are refused.
TEST(comVariant, ByteArraysAreCopiedDeepAndFreedWithTheirVariant)
{
    VARIANT bytes;
    VariantInit(&bytes);
    bytes.vt = VT_ARRAY | VT_UI1;
    bytes.parray = SafeArrayCreateVector(VT_UI1, 0, 3);
    ASSERT_NE(bytes.parray, nullptr);
    static_cast<BYTE*>(bytes.parray->pvData)[1] = 7;

    VARIANT reference;
    VariantInit(&reference);
    reference.vt = VT_BYREF | VT_ARRAY | VT_UI1;
    reference.byref = &bytes.parray;
    CComVariant copy;
    ASSERT_EQ(VariantCopyInd(&copy, &reference), S_OK);
    ASSERT_EQ(copy.vt, VT_ARRAY | VT_UI1);
    ASSERT_NE(copy.parray, bytes.parray);
    LONG upper = 0;
    EXPECT_EQ(SafeArrayGetUBound(copy.parray, 1, &upper), S_OK);
    EXPECT_EQ(upper, 2);
    EXPECT_EQ(static_cast<BYTE*>(copy.parray->pvData)[1], 7);
    EXPECT_EQ(VariantClear(&bytes), S_OK);

    EXPECT_EQ(SafeArrayCreateVector(VT_BSTR, 0, 1), nullptr);
    EXPECT_EQ(SafeArrayCreateVector(VT_UNKNOWN, 0, 1), nullptr);
}

// An array someone has locked cannot be freed: clearing its value, or copying another value
// over it, fails and leaves the value holding the same array (and the copy made for it is not
// leaked, which LeakSanitizer would see).
TEST(comVariant, ALockedArrayStaysInItsValueWhenClearedOrOverwritten)
{
    const struct {
        const char* name;
        std::function<HRESULT(VARIANT*)> drop;
    } cases[] = {
        {"clear", [](VARIANT* held) { return VariantClear(held); }},
        {"copy over it",
         [](VARIANT* held) {
             const CComVariant text(u"text");
             return VariantCopy(held, &text);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VARIANT held;
        VariantInit(&held);
        held.vt = VT_ARRAY | VT_UI1;
        held.parray = SafeArrayCreateVector(VT_UI1, 0, 2);
        ASSERT_NE(held.parray, nullptr);
        SAFEARRAY* const array = held.parray;
        void* data = nullptr;
        ASSERT_EQ(SafeArrayAccessData(array, &data), S_OK);
        EXPECT_EQ(c.drop(&held), E_INVALIDARG);
        EXPECT_EQ(held.vt, VT_ARRAY | VT_UI1);
        EXPECT_EQ(held.parray, array);
        ASSERT_EQ(SafeArrayUnaccessData(array), S_OK);
        EXPECT_EQ(VariantClear(&held), S_OK);
    }
}

// An array descriptor comes from the client: every copy checks it first and copies elements
// at their type's size, so a made-up one is refused with nothing read past its data and the
// target left as it was, and an empty one without data copies without touching memory.
TEST(comVariant, ForgedArraysAreRefusedBeforeAnyCopy)
{
    using comtest::ForgedArray;
    for (const comtest::ArrayShape& shape : comtest::kArrayShapes) {
        ForgedArray forged(shape);
        EXPECT_EQ(com::CheckVariantArray(forged.Value()), shape.expected) << shape.what;
        EXPECT_EQ(com::CheckVariantArray(forged.Reference()), shape.expected) << shape.what;
        EXPECT_EQ(com::CheckVariantArray(forged.VariantReference()), shape.expected) << shape.what;
        if (shape.variantType == shape.arrayType) {
            SAFEARRAY* copy = nullptr;
            EXPECT_EQ(SafeArrayCopy(forged.Array(), &copy), shape.expected) << shape.what;
            EXPECT_EQ(copy == nullptr, FAILED(shape.expected)) << shape.what;
            SafeArrayDestroy(copy);
        }

        CComVariant copy(u"kept"), copyInd(u"kept"), changed(u"kept");
        EXPECT_EQ(VariantCopy(&copy, &forged.Value()), shape.expected) << shape.what;
        EXPECT_EQ(VariantCopyInd(&copyInd, &forged.Reference()), shape.expected) << shape.what;
        EXPECT_EQ(VariantChangeType(&changed, &forged.Value(), 0, VT_I4),
                  SUCCEEDED(shape.expected) ? DISP_E_TYPEMISMATCH : shape.expected)
            << shape.what;
        EXPECT_EQ(std::u16string(changed.bstrVal), u"kept") << shape.what;
        if (FAILED(shape.expected)) {
            EXPECT_EQ(std::u16string(copy.bstrVal), u"kept") << shape.what;
            EXPECT_EQ(std::u16string(copyInd.bstrVal), u"kept") << shape.what;
            continue;
        }
        for (CComVariant* made : {&copy, &copyInd}) {
            ASSERT_EQ(made->vt, VT_ARRAY | shape.variantType) << shape.what;
            ASSERT_NE(made->parray, forged.Array()) << shape.what;
            LONG lower = 0, upper = 0;
            EXPECT_EQ(SafeArrayGetLBound(made->parray, 1, &lower), S_OK);
            EXPECT_EQ(SafeArrayGetUBound(made->parray, 1, &upper), S_OK);
            EXPECT_EQ(lower, shape.lowerBound) << shape.what;
            EXPECT_EQ(int64_t(upper), int64_t(shape.lowerBound) + shape.count - 1) << shape.what;
            const auto* bytes = static_cast<const uint8_t*>(made->parray->pvData);
            EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + forged.Data().size()), forged.Data()) << shape.what;
        }
    }
}

// A decimal converts to every numeric type, to text and to Boolean as the other numbers do:
// exactly where the target is exact, half to even when it rounds, refused when it overflows
// or when no decimal has that scale or sign.
TEST(comVariant, DecimalsConvertLikeTheOtherNumbers)
{
    constexpr BYTE plus = 0, minus = 0x80;
    auto decimal = [](ULONGLONG low, BYTE scale, BYTE sign, ULONG high = 0) {
        DECIMAL d{};
        d.Lo64 = low;
        d.Hi32 = high;
        d.scale = scale;
        d.sign = sign;
        CComVariant v;
        std::memcpy(static_cast<VARIANT*>(&v), &d, sizeof d);
        v.vt = VT_DECIMAL;
        return v;
    };
    const ChangeCase cases[] = {
        {decimal(42, 0, plus), VT_I4, S_OK, u"42"},
        {decimal(125, 1, plus), VT_I4, S_OK, u"12"}, // 12.5: half to even
        {decimal(135, 1, minus), VT_I2, S_OK, u"-14"},
        {decimal(255, 0, plus), VT_UI1, S_OK, u"255"},
        {decimal(256, 0, plus), VT_UI1, DISP_E_OVERFLOW, nullptr},
        {decimal(1, 0, minus), VT_UI4, DISP_E_OVERFLOW, nullptr},
        {decimal(0, 0, plus, 1), VT_I8, DISP_E_OVERFLOW, nullptr}, // 2^64
        {decimal(9223372036854775808ull, 0, minus), VT_I8, S_OK, u"-9223372036854775808"},
        {decimal(25, 1, plus), VT_R8, S_OK, u"2.5"},
        {decimal(123456789, 4, minus), VT_CY, S_OK, u"-12345.6789"},
        {decimal(1234567, 6, plus), VT_CY, S_OK, u"1.2346"},
        {decimal(0, 0, plus, 1), VT_CY, DISP_E_OVERFLOW, nullptr},
        {decimal(0xFFFFFFFFFFFFFFFFull, 28, plus, 0xFFFFFFFF), VT_BSTR, S_OK,
         u"7.9228162514264337593543950335"},
        {decimal(1200, 3, minus), VT_BSTR, S_OK, u"-1.2"},
        {decimal(0, 2, minus), VT_BSTR, S_OK, u"0"},
        {decimal(5, 1, plus), VT_BOOL, S_OK, u"-1"},
        {decimal(0, 0, plus), VT_BOOL, S_OK, u"0"},
        {decimal(1, 29, plus), VT_I4, E_INVALIDARG, nullptr},
        {decimal(1, 0, 1), VT_BSTR, E_INVALIDARG, nullptr},
    };
    ExpectChanges(cases);

    // By reference: the whole decimal is read through the pointer.
    CComVariant referenced = decimal(31415, 4, plus);
    VARIANT reference;
    VariantInit(&reference);
    reference.vt = VT_BYREF | VT_DECIMAL;
    reference.byref = &referenced;
    CComVariant number;
    ASSERT_EQ(VariantChangeType(&number, &reference, 0, VT_R8), S_OK);
    EXPECT_DOUBLE_EQ(number.dblVal, 3.1415);
}

TEST(comVariant, CurrencyConvertsExactly)
{
    auto currency = [](int64_t tenThousandths) {
        CComVariant v;
        v.vt = VT_CY;
        v.cyVal.int64 = tenThousandths;
        return v;
    };
    struct Case {
        CComVariant from;
        VARTYPE to;
        const char16_t* text;
    } cases[] = {
        {currency(12345678), VT_BSTR, u"1234.5678"},
        {currency(INT64_MAX), VT_BSTR, u"922337203685477.5807"},
        {currency(INT64_MIN), VT_BSTR, u"-922337203685477.5808"},
        {currency(-5), VT_BSTR, u"-0.0005"},
        {currency(20000), VT_BSTR, u"2"},
        {CComVariant(u"922337203685477.5807"), VT_CY, u"922337203685477.5807"},
        {CComVariant(u" -922337203685477.5808"), VT_CY, u"-922337203685477.5808"},
        {CComVariant(u"1234.5678"), VT_CY, u"1234.5678"},
        {currency(25000), VT_I4, u"2"}, // half to even
        {currency(35000), VT_I4, u"4"},
        {currency(-25001), VT_I4, u"-3"},
        {currency(INT64_MAX), VT_I8, u"922337203685478"},
    };
    for (const Case& c : cases) {
        CComVariant result;
        ASSERT_EQ(VariantChangeType(&result, &c.from, 0, c.to), S_OK) << com::ToUtf8(c.text);
        CComVariant text;
        ASSERT_EQ(VariantChangeType(&text, &result, 0, VT_BSTR), S_OK);
        EXPECT_EQ(std::u16string(text.bstrVal), c.text);
    }
    CComVariant tooLarge(u"922337203685477.5808"), result;
    EXPECT_EQ(VariantChangeType(&result, &tooLarge, 0, VT_CY), DISP_E_OVERFLOW);
}

TEST(comVariant, ChangeTypeTable)
{
    const ChangeCase cases[] = {
        {CComVariant(LONG(42)), VT_BSTR, S_OK, u"42"},
        {CComVariant(LONG(-7)), VT_BSTR, S_OK, u"-7"},
        {CComVariant(2.5), VT_BSTR, S_OK, u"2.5"},
        {CComVariant(0.1 + 0.2), VT_BSTR, S_OK, u"0.3"},
        {CComVariant(1e20), VT_BSTR, S_OK, u"1E+20"},
        {CComVariant(true), VT_BSTR, S_OK, u"-1"},
        {CComVariant(u" 12 "), VT_I4, S_OK, u"12"},
        {CComVariant(u"2.5"), VT_I4, S_OK, u"2"}, // half to even
        {CComVariant(u"3.5"), VT_I4, S_OK, u"4"},
        {CComVariant(u"-2.5"), VT_I2, S_OK, u"-2"},
        {CComVariant(u"1e3"), VT_R8, S_OK, u"1000"},
        {CComVariant(u"True"), VT_BOOL, S_OK, u"-1"},
        {CComVariant(u"0"), VT_BOOL, S_OK, u"0"},
        {CComVariant(u"12abc"), VT_I4, DISP_E_TYPEMISMATCH, nullptr},
        {CComVariant(u"1,5"), VT_R8, DISP_E_TYPEMISMATCH, nullptr},
        {CComVariant(u""), VT_I4, DISP_E_TYPEMISMATCH, nullptr},
        {CComVariant(u"\u0661"), VT_I4, DISP_E_TYPEMISMATCH, nullptr},
        {CComVariant(LONG(40000)), VT_I2, DISP_E_OVERFLOW, nullptr},
        {CComVariant(LONG(-1)), VT_UI1, DISP_E_OVERFLOW, nullptr},
        {CComVariant(u"99999999999"), VT_I4, DISP_E_OVERFLOW, nullptr},
        {CComVariant(9.3e18), VT_I8, DISP_E_OVERFLOW, nullptr},
        {CComVariant(1e300), VT_R4, DISP_E_OVERFLOW, nullptr},
        {CComVariant(u"1e999"), VT_R8, DISP_E_OVERFLOW, nullptr},
        {CComVariant(), VT_I4, S_OK, u"0"},
        {CComVariant(), VT_BSTR, S_OK, u""},
    };
    ExpectChanges(cases);

    CComVariant null;
    null.vt = VT_NULL;
    CComVariant out;
    EXPECT_EQ(VariantChangeType(&out, &null, 0, VT_I4), DISP_E_TYPEMISMATCH);
    CComVariant flag(false);
    ASSERT_EQ(VariantChangeType(&out, &flag, VARIANT_ALPHABOOL, VT_BSTR), S_OK);
    EXPECT_EQ(std::u16string(out.bstrVal), u"False");
    // In place: the source's text is released, not leaked.
    CComVariant inPlace(u"17");
    ASSERT_EQ(inPlace.ChangeType(VT_I4), S_OK);
    EXPECT_EQ(inPlace.lVal, 17);
}

TEST(comVariant, DatesConvertToText)
{
    struct Case {
        DATE date;
        HRESULT hr;
        const char16_t* text;
    };
    const Case cases[] = {
        {45351.5625, S_OK, u"2024-02-29 13:30:00"},
        {45351.0, S_OK, u"2024-02-29"}, // midnight: the date alone
        {0.75, S_OK, u"18:00:00"},      // day 0: the time alone
        {0.0, S_OK, u"1899-12-30"},
        {-1.25, S_OK, u"1899-12-29 06:00:00"},
        {-657434.0, S_OK, u"0100-01-01"}, // the first and the last day there is text for
        {2958465.999988426, S_OK, u"9999-12-31 23:59:59"},
        {-657435.0, DISP_E_OVERFLOW, nullptr},
        {1e10, DISP_E_OVERFLOW, nullptr},
        {std::numeric_limits<double>::quiet_NaN(), DISP_E_OVERFLOW, nullptr},
    };
    for (const Case& c : cases) {
        CComVariant date;
        date.vt = VT_DATE;
        date.date = c.date;
        CComVariant text;
        ASSERT_EQ(VariantChangeType(&text, &date, 0, VT_BSTR), c.hr) << c.date;
        if (c.text)
            EXPECT_EQ(std::u16string(text.bstrVal), c.text) << c.date;
        else
            EXPECT_EQ(text.vt, VT_EMPTY);
    }
}

// A date's text names its instant to the second, also where its time rounds up to the next
// midnight: read back, it is at most a second before the date (the text leaves the
// milliseconds out). A date has no text only where its instant is outside the years 100 to
// 9999, also once rounded to the millisecond.
RC_GTEST_PROP(comVariant, ADateTextNamesTheDatesInstant, ())
{
    constexpr double firstDay = -657434, lastDay = 2958465, dayMs = 86400000;
    constexpr double slack = 0.1; // milliseconds: a real near day 3e6 has steps of 0.04
    const double day = *rc::gen::oneOf(
        rc::gen::element(firstDay, firstDay + 1, -1.0, 0.0, 1.0, lastDay - 1, lastDay),
        rc::gen::map(rc::gen::inRange(int(firstDay), int(lastDay) + 1), [](int d) { return double(d); }));
    // Any time of day, or one within a millisecond of the next midnight.
    const double time = *rc::gen::oneOf(
        rc::gen::map(rc::gen::inRange(0, 1 << 30), [](int t) { return t / double(1 << 30); }),
        rc::gen::map(rc::gen::inRange(1, 1001), [=](int t) { return (dayMs - t / 1000.0) / dayMs; }));
    CComVariant date;
    date.vt = VT_DATE;
    const double sign = day < 0 || (day == 0 && *rc::gen::arbitrary<bool>()) ? -1 : 1;
    date.date = day + sign * time;
    if (std::trunc(date.date) != day) // rounded onto the next day: its day's last real instead
        date.date = std::nextafter(day + sign, day);
    // The instant as days on one line, the time counting forward from each day's midnight.
    const auto instant = [](DATE d) { return std::trunc(d) + std::fabs(d - std::trunc(d)); };
    RC_LOG() << std::setprecision(17) << date.date << std::endl;
    CComVariant text;
    const HRESULT hr = VariantChangeType(&text, &date, 0, VT_BSTR);
    if (hr == DISP_E_OVERFLOW) {
        RC_ASSERT(instant(date.date) >= lastDay + 1 - (0.5 + slack) / dayMs);
        return;
    }
    RC_ASSERT(hr == S_OK);
    const std::string shown = com::ToUtf8(std::u16string(text.bstrVal, SysStringLen(text.bstrVal)));
    RC_LOG() << shown << std::endl;
    DBTIMESTAMP stamp{1899, 12, 30, 0, 0, 0, 0};
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
    if (std::sscanf(shown.c_str(), "%4d-%2d-%2d %2d:%2d:%2d", &y, &mo, &d, &h, &mi, &sec) >= 3)
        stamp = {SHORT(y), USHORT(mo), USHORT(d), USHORT(h), USHORT(mi), USHORT(sec), 0};
    else
        RC_ASSERT(std::sscanf(shown.c_str(), "%2d:%2d:%2d", &h, &mi, &sec) == 3);
    stamp.hour = USHORT(h), stamp.minute = USHORT(mi), stamp.second = USHORT(sec);
    RC_ASSERT(stamp.year >= 100);
    DATE back = 0;
    RC_ASSERT(com::oledb::DateFromTimestamp(stamp, &back));
    const double behind = (instant(date.date) - instant(back)) * dayMs;
    RC_ASSERT(behind > -0.5 - slack);
    RC_ASSERT(behind < 1000.5 + slack);
}

// A 64-bit whole number's text reads back as the same number, every digit of it (a real
// number would round those past 2^53).
RC_GTEST_PROP(comVariant, WholeNumbersOf64BitsReadBackFromTheirText,
              (int64_t signedValue, uint64_t unsignedValue))
{
    CComVariant text, back;
    CComVariant wide;
    wide.vt = VT_I8;
    wide.llVal = signedValue;
    RC_ASSERT(VariantChangeType(&text, &wide, 0, VT_BSTR) == S_OK);
    RC_ASSERT(VariantChangeType(&back, &text, 0, VT_I8) == S_OK);
    RC_ASSERT(back.llVal == signedValue);
    wide.vt = VT_UI8;
    wide.ullVal = unsignedValue;
    RC_ASSERT(VariantChangeType(&text, &wide, 0, VT_BSTR) == S_OK);
    RC_ASSERT(VariantChangeType(&back, &text, 0, VT_UI8) == S_OK);
    RC_ASSERT(back.ullVal == unsignedValue);
}

TEST(comVariant, WholeNumberTextsAtThe64BitLimits)
{
    const ChangeCase cases[] = {
        {CComVariant(u"9223372036854775807"), VT_I8, S_OK, u"9223372036854775807"},
        {CComVariant(u" -9223372036854775808 "), VT_I8, S_OK, u"-9223372036854775808"},
        {CComVariant(u"+9007199254740993"), VT_I8, S_OK, u"9007199254740993"},
        {CComVariant(u"18446744073709551615"), VT_UI8, S_OK, u"18446744073709551615"},
        {CComVariant(u"9223372036854775808"), VT_I8, DISP_E_OVERFLOW, nullptr},
        {CComVariant(u"18446744073709551616"), VT_UI8, DISP_E_OVERFLOW, nullptr},
        {CComVariant(u"-9223372036854775809"), VT_I8, DISP_E_OVERFLOW, nullptr}, // a real's -2^63
        {CComVariant(u"-1"), VT_UI8, DISP_E_OVERFLOW, nullptr},
        {CComVariant(u"9007199254740993"), VT_I4, DISP_E_OVERFLOW, nullptr},
        {CComVariant(u"2.5"), VT_I8, S_OK, u"2"}, // other texts still round half to even
    };
    ExpectChanges(cases);
}

// The text of a whole number (blanks, a sign, leading zeros, digits) is that exact number for
// every integer type: the type's value where it is in range, an overflow elsewhere, also for
// numbers past 64 bits that a real number would round onto a 64-bit limit.
RC_GTEST_PROP(comVariant, WholeNumberTextsAreExactOrOverflowInEveryIntegerType, ())
{
    using int128 = __int128;
    constexpr int128 twoTo63 = int128(1) << 63;
    // Any length up to 70 bits, and next to the limits where a real number's steps are wider
    // than one (eight texts a case, so that each limit meets enough of them).
    const auto magnitudes = rc::gen::oneOf(
        rc::gen::map(rc::gen::pair(rc::gen::inRange(0, 71), rc::gen::arbitrary<uint64_t>()),
                     [](const std::pair<int, uint64_t>& p) {
                         const auto [bits, low] = p;
                         const int128 all = (int128(low) << 6) | int128(low >> 58);
                         return bits == 0 ? int128(0) : all & ((int128(1) << bits) - 1);
                     }),
        rc::gen::map(rc::gen::pair(rc::gen::element(twoTo63, twoTo63 * 2, int128(1) << 53, int128(1) << 31),
                                   rc::gen::inRange(-2100, 2100)),
                     [](const std::pair<int128, int>& p) { return p.first + p.second; }));
    const struct {
        VARTYPE type;
        int128 lowest, highest;
    } types[] = {
        {VT_I1, INT8_MIN, INT8_MAX},    {VT_UI1, 0, UINT8_MAX},        {VT_I2, INT16_MIN, INT16_MAX},
        {VT_UI2, 0, UINT16_MAX},        {VT_I4, INT32_MIN, INT32_MAX}, {VT_UI4, 0, UINT32_MAX},
        {VT_INT, INT32_MIN, INT32_MAX}, {VT_UINT, 0, UINT32_MAX},      {VT_I8, INT64_MIN, INT64_MAX},
        {VT_UI8, 0, UINT64_MAX},
    };
    for (int n = 0; n < 8; ++n) {
        const int128 magnitude = *magnitudes;
        const bool negative = *rc::gen::arbitrary<bool>();
        std::string digits;
        for (int128 rest = magnitude; digits.empty() || rest; rest /= 10)
            digits.insert(digits.begin(), char('0' + int(rest % 10)));
        const std::string text = std::string(*rc::gen::inRange(0, 3), ' ') +
                                 (negative ? "-" : *rc::gen::element<std::string>("", "+")) +
                                 std::string(*rc::gen::inRange(0, 3), '0') + digits +
                                 std::string(*rc::gen::inRange(0, 3), '\t');
        const int128 exact = negative ? -magnitude : magnitude;
        const CComVariant from(com::ToUtf16(text));
        for (const auto& t : types) {
            CComVariant to;
            const HRESULT hr = VariantChangeType(&to, &from, 0, t.type);
            RC_LOG() << "\"" << text << "\" to " << t.type << std::endl;
            if (exact < t.lowest || exact > t.highest) {
                RC_ASSERT(hr == DISP_E_OVERFLOW);
                continue;
            }
            RC_ASSERT(hr == S_OK);
            RC_ASSERT(to.vt == t.type);
            CComVariant wide;
            RC_ASSERT(VariantChangeType(&wide, &to, 0, t.lowest < 0 ? VT_I8 : VT_UI8) == S_OK);
            RC_ASSERT((t.lowest < 0 ? int128(wide.llVal) : int128(wide.ullVal)) == exact);
        }
    }
}

// A counted object put in every holder a late-bound caller builds (an array of variants, a
// reference to a variant, a reference to the interface) keeps its count through every copy,
// conversion and clear, whether the conversion works or fails.
TEST(comVariantHostile, ACountedObjectKeepsItsCountThroughEveryHolder)
{
    Counted object;
    {
        // Arrays hold plain elements only: one of variants is refused, not half made.
        EXPECT_EQ(SafeArrayCreateVector(VT_VARIANT, 0, 3), nullptr);
        VARIANT held;
        VariantInit(&held);
        held.vt = VT_UNKNOWN;
        held.punkVal = &object;
        object.AddRef();
        VARIANT reference;
        VariantInit(&reference);
        reference.vt = VT_BYREF | VT_VARIANT;
        reference.pvarVal = &held;
        VARIANT copy, third, text;
        VariantInit(&copy);
        VariantInit(&third);
        VariantInit(&text);
        ASSERT_EQ(VariantCopy(&copy, &reference), S_OK); // the reference itself, owning nothing
        EXPECT_EQ(object.refs, 2u);
        ASSERT_EQ(VariantCopyInd(&third, &reference), S_OK);
        EXPECT_EQ(object.refs, 3u);
        EXPECT_NE(VariantChangeType(&text, &reference, 0, VT_BSTR), S_OK);
        EXPECT_EQ(object.refs, 3u);
        EXPECT_EQ(VariantClear(&third), S_OK);
        EXPECT_EQ(VariantClear(&copy), S_OK);
        EXPECT_EQ(VariantClear(&reference), S_OK);
        EXPECT_EQ(object.refs, 2u);
        EXPECT_EQ(VariantClear(&held), S_OK);
        EXPECT_EQ(object.refs, 1u);
    }
    {
        IUnknown* pointer = &object;
        VARIANT reference;
        VariantInit(&reference);
        reference.vt = VT_BYREF | VT_UNKNOWN;
        reference.ppunkVal = &pointer;
        for (const VARTYPE type : {VT_UNKNOWN, VT_BSTR, VT_I4, VT_R8, VT_DECIMAL, VT_DATE, VT_BOOL}) {
            VARIANT out;
            VariantInit(&out);
            const HRESULT hr = VariantChangeType(&out, &reference, 0, type);
            EXPECT_EQ(object.refs, SUCCEEDED(hr) ? 2u : 1u) << type;
            VariantClear(&out);
            EXPECT_EQ(object.refs, 1u) << type;
        }
        // In place: the reference is replaced by an owning value, the referenced pointer kept.
        EXPECT_EQ(VariantChangeType(&reference, &reference, 0, VT_UNKNOWN), S_OK);
        EXPECT_EQ(reference.vt, VT_UNKNOWN);
        EXPECT_EQ(object.refs, 2u);
        VariantClear(&reference);
        EXPECT_EQ(object.refs, 1u);
        // A failing change in place leaves the value as it was, owning what it owned.
        VARIANT owned;
        VariantInit(&owned);
        owned.vt = VT_UNKNOWN;
        owned.punkVal = &object;
        object.AddRef();
        EXPECT_NE(VariantChangeType(&owned, &owned, 0, VT_I4), S_OK);
        EXPECT_EQ(owned.vt, VT_UNKNOWN);
        EXPECT_EQ(object.refs, 2u);
        VariantClear(&owned);
        EXPECT_EQ(object.refs, 1u);
    }
}

// The generic IDispatch over a type table, driven the way late-bound clients call.
#include "forged_array.h"
#include "server_fixture.h"

#include "com/dispatch.h"

#include <cstring>
#include <vector>

namespace
{

class comDispatch : public SampleServer
{
  protected:
    // The base fixture is set up first so that makeCounter has a server to use; the ASSERT stops
    // the test when the counter gives no IDispatch, so no case runs against a null dispatch_.
    void SetUp() override
    {
        SampleServer::SetUp();
        ASSERT_EQ(makeCounter().QueryInterface(dispatch_), S_OK);
    }
    void TearDown() override
    {
        // Releases the counter's IDispatch before the base fixture tears the server down.
        dispatch_.Release();
        SampleServer::TearDown();
    }

    // Arguments in reading order; named ones by dispid, after the positional ones.
    HRESULT invoke(DISPID id, WORD flags, std::vector<CComVariant> positional,
                   std::vector<std::pair<DISPID, CComVariant>> named = {})
    {
        // raw is built in rgvarg order: named values first, matching names index for index, then
        // positional ones last to first. Positional {a, b} with named {{1, x}} gives raw [x, b, a]
        // and names [1].
        std::vector<VARIANT> raw;
        std::vector<DISPID> names;
        for (auto& [dispid, value] : named) {
            // Each push copies the VARIANT's bits and not what they point at, so the strings still
            // belong to `named` and `positional`, which live until this call returns.
            raw.push_back(value);
            names.push_back(dispid);
        }
        for (auto it = positional.rbegin(); it != positional.rend(); ++it)
            raw.push_back(*it);
        // With no named arguments names is empty and cNamedArgs is 0.
        DISPPARAMS params{raw.data(), names.data(), UINT(raw.size()), UINT(names.size())};
        // Result and exception are cleared before every call so each check sees only this call's
        // output. 99 is written to argumentError_ so the cases can tell an index Invoke wrote from
        // one it left alone.
        result_.Clear();
        clearException();
        argumentError_ = 99;
        return dispatch_->Invoke(id, IID{}, 0, flags, &params, &result_, &exception_, &argumentError_);
    }
    void clearException()
    {
        // Frees the three strings a failing call may have filled, then zeroes the struct so that a
        // later clear finds no pointer it has already freed.
        SysFreeString(exception_.bstrSource);
        SysFreeString(exception_.bstrDescription);
        SysFreeString(exception_.bstrHelpFile);
        exception_ = EXCEPINFO{};
    }

    CComPtr<IDispatch> dispatch_;
    CComVariant result_;
    // Zero-initialized, so the first clearException starts from empty fields.
    EXCEPINFO exception_{};
    UINT argumentError_ = 0;
};

// An optional argument left out, in the Automation convention: VT_ERROR carrying
// DISP_E_PARAMNOTFOUND.
CComVariant missing()
{
    CComVariant v;
    v.vt = VT_ERROR;
    v.scode = DISP_E_PARAMNOTFOUND;
    return v;
}

// A decimal of `units` hundredths.
CComVariant hundredths(ULONGLONG units, bool negative = false)
{
    // Only Lo64 is set, so the magnitude stays below 2^64 hundredths; hundredths(250) is 2.50.
    DECIMAL d{};
    d.Lo64 = units;
    d.scale = 2;
    d.sign = negative ? 0x80 : 0;
    CComVariant v;
    // The DECIMAL fills the whole VARIANT, including the place where vt lies, so vt is set after
    // the copy.
    std::memcpy(static_cast<VARIANT*>(&v), &d, sizeof d);
    v.vt = VT_DECIMAL;
    return v;
}

} // namespace

// Member 1 adds a and an optional b. The texts are rounded from their digits and not through a
// double: 1.4999999999999999999 gives 1 and -2.5000000000000000001 gives -3, so the sum is -2,
// while through doubles they would read 1.5 and -2.5. argumentError counts in rgvarg order, which
// runs backwards, so with two arguments a is index 1. 3e10 and the decimal 3000000000.00 do not
// fit a LONG.
TEST_F(comDispatch, ArgumentsOptionalsAndCoercion)
{
    const struct {
        std::vector<CComVariant> args;
        HRESULT hr;
        LONG sum;
        UINT argumentError;
        const char* what;
    } cases[] = {
        {{LONG(2), LONG(3)}, S_OK, 5, 99, "two numbers"},
        {{LONG(2)}, S_OK, 2, 99, "optional b left out"},
        {{LONG(2), missing()}, S_OK, 2, 99, "optional b marked missing"},
        {{u"2", u" 3"}, S_OK, 5, 99, "texts coerced to numbers"},
        {{u"1.4999999999999999999", u"-2.5000000000000000001"},
         S_OK,
         -2,
         99,
         "texts rounded from their digits"},
        {{2.5, true}, S_OK, 1, 99, "real rounded, True is -1"},
        {{}, DISP_E_PARAMNOTOPTIONAL, 0, 99, "a is required"},
        {{missing(), LONG(1)}, DISP_E_PARAMNOTOPTIONAL, 0, 1, "a marked missing"},
        {{LONG(1), LONG(2), LONG(3)}, DISP_E_BADPARAMCOUNT, 0, 99, "too many"},
        {{LONG(1), u"x"}, DISP_E_TYPEMISMATCH, 0, 0, "b is not a number (rgvarg index 0)"},
        {{u"x", LONG(1)}, DISP_E_TYPEMISMATCH, 0, 1, "a is not a number (rgvarg index 1)"},
        {{3e10, LONG(1)}, DISP_E_OVERFLOW, 0, 1, "a does not fit"},
        {{hundredths(250), hundredths(351, true)}, S_OK, -2, 99, "decimals rounded half to even"},
        {{hundredths(300000000000), LONG(1)}, DISP_E_OVERFLOW, 0, 1, "a decimal that does not fit"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(invoke(1, DISPATCH_METHOD, c.args), c.hr) << c.what;
        if (c.hr == S_OK) {
            EXPECT_EQ(result_.vt, VT_I4) << c.what;
            EXPECT_EQ(result_.lVal, c.sum) << c.what;
        } else {
            // A failed call leaves result_ VT_EMPTY.
            EXPECT_EQ(result_.vt, VT_EMPTY) << c.what;
            EXPECT_EQ(argumentError_, c.argumentError) << c.what;
        }
    }
}

TEST_F(comDispatch, NamedArgumentsAndProperties)
{
    // Parameter b has dispid 1 and a has 0, as NamesToIds also shows. A positional 1 with b named
    // 10 sums to 11.
    EXPECT_EQ(invoke(1, DISPATCH_METHOD, {LONG(1)}, {{1, CComVariant(LONG(10))}}), S_OK);
    EXPECT_EQ(result_.lVal, 11);
    EXPECT_EQ(invoke(1, DISPATCH_METHOD, {}, {{1, CComVariant(LONG(10))}, {0, CComVariant(LONG(4))}}), S_OK);
    EXPECT_EQ(result_.lVal, 14);
    // An unknown named dispid is refused, and argumentError_ is 0 because named arguments come
    // first in rgvarg.
    EXPECT_EQ(invoke(1, DISPATCH_METHOD, {LONG(1)}, {{7, CComVariant(LONG(10))}}), DISP_E_PARAMNOTFOUND);
    EXPECT_EQ(argumentError_, 0u);
    EXPECT_EQ(invoke(1, DISPATCH_METHOD, {LONG(1)}, {{0, CComVariant(LONG(10))}}), DISP_E_PARAMNOTFOUND)
        << "a given twice";

    // Member 2 is a property that is read back as text, so putting LONG 12 reads back "12". The
    // read uses METHOD | PROPERTYGET together, as clients pass them for a property read.
    ASSERT_EQ(invoke(2, DISPATCH_PROPERTYPUT, {}, {{DISPID_PROPERTYPUT, CComVariant(u"Anna")}}), S_OK);
    ASSERT_EQ(invoke(2, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {}), S_OK);
    ASSERT_EQ(result_.vt, VT_BSTR);
    EXPECT_EQ(std::u16string(result_.bstrVal), u"Anna");
    ASSERT_EQ(invoke(2, DISPATCH_PROPERTYPUT, {}, {{DISPID_PROPERTYPUT, CComVariant(LONG(12))}}), S_OK);
    ASSERT_EQ(invoke(2, DISPATCH_PROPERTYGET, {}), S_OK);
    EXPECT_EQ(std::u16string(result_.bstrVal), u"12");

    // An unknown dispid, or a put on method 1, both give DISP_E_MEMBERNOTFOUND.
    EXPECT_EQ(invoke(42, DISPATCH_METHOD, {}), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(invoke(1, DISPATCH_PROPERTYPUT, {}, {{DISPID_PROPERTYPUT, CComVariant(LONG(1))}}),
              DISP_E_MEMBERNOTFOUND);
}

TEST_F(comDispatch, VariantAndByReferenceParameters)
{
    // Member 4 takes any value and returns its text, so True reads back "True". A missing value is
    // still refused for a required parameter.
    ASSERT_EQ(invoke(4, DISPATCH_METHOD, {true}), S_OK);
    EXPECT_EQ(std::u16string(result_.bstrVal), u"True");
    EXPECT_EQ(invoke(4, DISPATCH_METHOD, {missing()}), DISP_E_PARAMNOTOPTIONAL);

    LONG a = 1, b = 2;
    CComVariant refA, refB;
    refA.vt = VT_BYREF | VT_I4;
    refA.plVal = &a;
    refB.vt = VT_BYREF | VT_I4;
    refB.plVal = &b;
    // Member 6 swaps its two by-reference longs through the pointers, so a and b hold each other's
    // values afterwards.
    ASSERT_EQ(invoke(6, DISPATCH_METHOD, {refA, refB}), S_OK);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);
    refA.vt = VT_EMPTY;
    refB.vt = VT_EMPTY;
    EXPECT_EQ(invoke(6, DISPATCH_METHOD, {LONG(1), LONG(2)}), DISP_E_TYPEMISMATCH)
        << "by value where a reference is due";
}

// A made-up array in any argument, of any parameter kind, is refused before the call converts,
// copies or frees anything; a sound one reaches the member, which says what it makes of it.
TEST_F(comDispatch, ForgedArraysAreRefusedAtTheEntry)
{
    // The forged VARIANTs are plain structs, so this lambda builds DISPPARAMS itself: reversed
    // into rgvarg order, with no named arguments.
    auto call = [&](DISPID id, std::vector<VARIANT> arguments) {
        std::vector<VARIANT> reversed(arguments.rbegin(), arguments.rend());
        DISPPARAMS params{reversed.data(), nullptr, UINT(reversed.size()), 0};
        result_.Clear();
        clearException();
        argumentError_ = 99;
        return dispatch_->Invoke(id, IID{}, 0, DISPATCH_METHOD, &params, &result_, &exception_,
                                 &argumentError_);
    };
    VARIANT one;
    VariantInit(&one);
    one.vt = VT_I4;
    one.lVal = 1;
    // In rgvarg order the forged argument is the first one of {one, forged} (index 0) and the
    // second one of {forged, one} (index 1), and index is that position.
    for (const comtest::ArrayShape& shape : comtest::kArrayShapes) {
        comtest::ForgedArray forged(shape);
        const struct {
            const char* parameter;
            DISPID id;
            std::vector<VARIANT> arguments;
            UINT index;
        } calls[] = {
            {"any value", 4, {forged.Value()}, 0},
            {"any value, by a reference to it", 4, {forged.VariantReference()}, 0},
            {"a number", 1, {one, forged.Value()}, 0},
            {"a number by reference", 6, {forged.Reference(), one}, 1},
        };
        for (const auto& c : calls) {
            const HRESULT hr = call(c.id, c.arguments);
            EXPECT_EQ(result_.vt, VT_EMPTY) << shape.what << ", " << c.parameter;
            // For a sound array this only checks that it is not refused as invalid; the member may
            // still accept or reject it by its own rules.
            if (SUCCEEDED(shape.expected)) {
                EXPECT_NE(hr, E_INVALIDARG) << shape.what << ", " << c.parameter;
                continue;
            }
            EXPECT_EQ(hr, shape.expected) << shape.what << ", " << c.parameter;
            EXPECT_EQ(argumentError_, c.index) << shape.what << ", " << c.parameter;
        }
    }
}

TEST_F(comDispatch, FailureFillsExceptionInfo)
{
    // Member 3 fails with the given text as its description, so the scode and strings arrive
    // through EXCEPINFO.
    ASSERT_EQ(invoke(3, DISPATCH_METHOD, {u"no paper"}), DISP_E_EXCEPTION);
    EXPECT_EQ(exception_.scode, SAMPLE_E_FAILED);
    EXPECT_EQ(std::u16string(exception_.bstrDescription), u"no paper");
    EXPECT_EQ(std::u16string(exception_.bstrSource), u"SampleServer");
    clearException();
    // Without EXCEPINFO the caller gets the method's own result.
    CComVariant text(u"x");
    // The CComVariant serves as a one-element rgvarg through its VARIANT base.
    DISPPARAMS params{&text, nullptr, 1, 0};
    EXPECT_EQ(dispatch_->Invoke(3, IID{}, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr),
              SAMPLE_E_FAILED);
}

TEST_F(comDispatch, NamesToIds)
{
    CComBSTR add(u"add"), b(u"B"), nothing(u"Nothing");
    LPOLESTR names[] = {add, b};
    DISPID ids[2] = {};
    // "B" is read as a parameter of the first name, "add", so ids[1] is b's dispid and not a
    // member's.
    ASSERT_EQ(dispatch_->GetIDsOfNames(IID{}, names, 2, 0, ids), S_OK);
    EXPECT_EQ(ids[0], 1);
    EXPECT_EQ(ids[1], 1);
    names[0] = nothing;
    // An unknown name gives DISP_E_UNKNOWNNAME, and its slot is set to DISPID_UNKNOWN.
    EXPECT_EQ(dispatch_->GetIDsOfNames(IID{}, names, 1, 0, ids), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ids[0], DISPID_UNKNOWN);
}

// The settings key's typed getters: they read the text the key saves a value as, so a value
// reads the same before and after the registry and XML give it back; and a reader of a stored
// value owns what it is handed (a key held as a value keeps its count however often it is
// read, directly or late-bound).
#include "settings_key_fixture.h"

#include "com/tests/dispatch_call.h"
#include "com/tests/exact_number_check.h"

#include "ruzo_zedu/lib/sregistrykey_interfaces.h"

#include <rapidcheck.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr DISPID getterValue = 30, getterStringValue = 31, getterBoolValue = 32, getterLongValue = 33,
                 getterDoubleValue = 34;

class settingsKeyTypedGetters : public SettingsKeyFixture
{
  protected:
    static CComBSTR bstr(std::u16string_view text) { return CComBSTR(text); }

    // Every getter's answer for the value, HRESULT and value, as one line.
    static std::string answers(ISRegistryKey* key, const CComBSTR& name)
    {
        LONG number = 0;
        VARIANT_BOOL boolean = VARIANT_FALSE;
        double real = 0;
        CComBSTR text;
        const HRESULT longHr = key->get_LongValue(name, &number);
        const HRESULT boolHr = key->get_BoolValue(name, &boolean);
        const HRESULT doubleHr = key->get_DoubleValue(name, &real);
        const HRESULT textHr = key->get_StringValue(name, &text);
        char line[160];
        std::snprintf(line, sizeof line, "Long %08x %ld, Bool %08x %d, Double %08x %a, String %08x ",
                      unsigned(longHr), long(SUCCEEDED(longHr) ? number : 0), unsigned(boolHr),
                      SUCCEEDED(boolHr) ? int(boolean) : 0, unsigned(doubleHr),
                      SUCCEEDED(doubleHr) ? real : 0.0, unsigned(textHr));
        return line + com::ToUtf8(std::u16string(text.view()));
    }

    // The answers for every value of the key and of its sub-keys, by the names `shape` has.
    static std::string allAnswers(ISRegistryKey* shape, ISRegistryKey* key)
    {
        std::string view;
        CComPtr<IEnumBSTR> names;
        shape->EnumValueName(&names);
        for (CComBSTR name; names->Next(1, &name, nullptr) == S_OK; name = CComBSTR())
            view += com::ToUtf8(std::u16string(name.view())) + ": " + answers(key, name) + "\n";
        CComPtr<IEnumBSTR> subKeys;
        shape->EnumSubKeyName(&subKeys);
        for (CComBSTR subName; subKeys->Next(1, &subName, nullptr) == S_OK; subName = CComBSTR()) {
            CComPtr<ISRegistryKey> shapeSub, sub;
            shape->get_SubKey(subName, &shapeSub);
            key->get_SubKey(subName, &sub);
            view += "[" + com::ToUtf8(std::u16string(subName.view())) + "]\n";
            if (shapeSub && sub)
                view += allAnswers(shapeSub, sub);
        }
        return view;
    }

    CComPtr<ISRegistryKey> loadedFromXml(ISRegistryKey* saved)
    {
        CComPtr<ISRegistryKey> fresh = newKey();
        EXPECT_EQ(fresh->LoadFromXML(bstr(xmlOf(saved))), S_OK) << lastError();
        return fresh;
    }
};

// The number of references an object holds.
ULONG countOf(IUnknown* object)
{
    object->AddRef();
    return object->Release();
}

VARIANT byReference(IDispatch** object)
{
    VARIANT v{};
    v.vt = VT_DISPATCH | VT_BYREF;
    v.ppdispVal = object;
    return v;
}

VARIANT textArgument(const CComBSTR& text)
{
    VARIANT v{};
    v.vt = VT_BSTR;
    v.bstrVal = text;
    return v;
}

// A value as put stores it: numbers of each type at the points that round or overflow, texts
// of numbers and Boolean words, a date, nothing.
CComVariant generatedValue()
{
    CComVariant v;
    switch (*rc::gen::inRange(0, 12)) {
    case 0:
        v = *rc::gen::oneOf(
            rc::gen::element(-41.75, 1.27e-8, 0.5, -2.5, 2.5, 2147483647.5, -2147483648.5, 4294967295.0,
                             1e300, -0.0),
            rc::gen::map(rc::gen::arbitrary<double>(), [](double d) { return std::isfinite(d) ? d : 0.0; }));
        break;
    case 1:
        v.vt = VT_R4;
        v.fltVal =
            *rc::gen::map(rc::gen::arbitrary<float>(), [](float f) { return std::isfinite(f) ? f : 0.0f; });
        break;
    case 2:
        v = *rc::gen::arbitrary<LONG>();
        break;
    case 3:
        v.vt = VT_UI4;
        v.ulVal = *rc::gen::oneOf(rc::gen::element<ULONG>(3897610331u, 2147483648u, 4294967295u),
                                  rc::gen::arbitrary<ULONG>());
        break;
    case 4:
        v.vt = *rc::gen::element<VARTYPE>(VT_I1, VT_I2, VT_UI1, VT_UI2);
        v.lVal = *rc::gen::arbitrary<LONG>();
        if (v.vt == VT_I1 || v.vt == VT_UI1)
            v.lVal &= 0xff;
        else
            v.lVal &= 0xffff;
        break;
    case 5:
        v.vt = VT_CY;
        v.cyVal.int64 = *rc::gen::oneOf(rc::gen::element<LONGLONG>(-417500, 5000, 25000, 21474836475000),
                                        rc::gen::arbitrary<LONGLONG>());
        break;
    case 6: {
        DECIMAL d{};
        d.Lo64 = *rc::gen::arbitrary<uint64_t>();
        d.scale = *rc::gen::inRange<BYTE>(0, 29);
        d.sign = *rc::gen::element<BYTE>(0, 0x80);
        std::memcpy(static_cast<VARIANT*>(&v), &d, sizeof d);
        v.vt = VT_DECIMAL;
        break;
    }
    case 7:
        v = *rc::gen::arbitrary<bool>();
        break;
    case 8:
        v.vt = VT_DATE;
        v.date = *rc::gen::inRange(-600000, 2900000) / 64.0;
        break;
    case 9: {
        const std::string text = *exact_check::NumberTexts();
        v = CComVariant(std::u16string_view(std::u16string(text.begin(), text.end())));
        break;
    }
    case 10:
        v = CComVariant(std::u16string_view(*rc::gen::element<std::u16string>(
            u"Yes", u"no", u"TRUE", u"False", u"-1", u"", u"abc", u" 12 ", u"1,5", u"0x10")));
        break;
    default:
        break; // nothing
    }
    return v;
}
} // namespace

TEST_F(settingsKeyTypedGetters, AKeyHeldAsAValueKeepsItsCountThroughEveryReader)
{
    CComPtr<ISRegistryKey> key = newKey();
    CComPtr<ISRegistryKey> held = newKey();
    CComPtr<IDispatch> heldDispatch;
    ASSERT_EQ(held->QueryInterface(IDispatch::iid, heldDispatch.out()), S_OK);
    IDispatch* raw = heldDispatch;
    VARIANT value = byReference(&raw);
    const CComBSTR name(u"Held");
    ASSERT_EQ(key->put_Value(name, &value), S_OK);
    CComPtr<IDispatch> late;
    ASSERT_EQ(key->QueryInterface(IDispatch::iid, late.out()), S_OK);
    const ULONG before = countOf(held);
    for (int round = 0; round < 3; ++round) {
        // An object is saved as an empty text, and read as one.
        LONG number = 7;
        VARIANT_BOOL boolean = VARIANT_TRUE;
        double real = 7;
        EXPECT_EQ(key->get_LongValue(name, &number), S_OK);
        EXPECT_EQ(number, 0);
        EXPECT_EQ(key->get_BoolValue(name, &boolean), S_OK);
        EXPECT_EQ(boolean, VARIANT_FALSE);
        EXPECT_EQ(key->get_DoubleValue(name, &real), S_OK);
        EXPECT_EQ(real, 0.0);
        CComBSTR text;
        EXPECT_EQ(key->get_StringValue(name, &text), S_OK);
        CComVariant read;
        EXPECT_EQ(key->get_Value(name, &read), S_OK);
        EXPECT_EQ(read.vt, VT_DISPATCH);
        read.Clear();
        for (const DISPID member :
             {getterValue, getterStringValue, getterBoolValue, getterLongValue, getterDoubleValue}) {
            VARIANT result{};
            EXPECT_EQ(InvokeByDispid(late, member, DISPATCH_PROPERTYGET, {textArgument(name)}, &result), S_OK)
                << member;
            VariantClear(&result);
        }
        EXPECT_FALSE(xmlOf(key).empty());
        CComPtr<ISRegistryKey> copy;
        EXPECT_EQ(key->Clone(&copy), S_OK);
        copy.Release();
        EXPECT_EQ(countOf(held), before) << "round " << round;
    }
}

TEST_F(settingsKeyTypedGetters, AValueReadsTheSameBeforeAndAfterTheRegistryGivesItBack)
{
    const struct {
        const char* name;
        CComVariant value;
        const char* answers;
    } cases[] = {
        {"a real with a fraction", CComVariant(-41.75), "Long 00000000 -42"},
        {"a tiny real", CComVariant(1.27e-8), "Bool 00000000 -1"},
        {"an unsigned number past the signed range",
         [] {
             CComVariant v;
             v.vt = VT_UI4;
             v.ulVal = 3897610331u;
             return v;
         }(),
         "Long 00000000 -397356965"},
        {"the text of a number rounded once", CComVariant(u"1.4999999999999999999"), "Long 00000000 1,"},
        {"the word Yes", CComVariant(u"Yes"), "Bool 00000000 -1"},
    };
    int place = 0;
    for (const auto& c : cases) {
        CComPtr<ISRegistryKey> key = newKey();
        ASSERT_EQ(key->put_KeyName(bstr(u"TypedGetters" + com::ToUtf16(std::to_string(place++)))), S_OK);
        const CComBSTR name(u"Value");
        CComVariant value = c.value;
        ASSERT_EQ(key->put_Value(name, &value), S_OK) << c.name;
        const std::string before = answers(key, name);
        EXPECT_NE(before.find(c.answers), std::string::npos) << c.name << ": " << before;
        ASSERT_EQ(key->SaveToRegistry(), S_OK) << c.name;
        EXPECT_EQ(answers(readFromRegistry(key), name), before) << c.name;
    }
}

TEST_F(settingsKeyTypedGetters, APutBooleanTakesWhatTheGetterReads)
{
    CComPtr<ISRegistryKey> key = newKey();
    CComPtr<IDispatch> late;
    ASSERT_EQ(key->QueryInterface(IDispatch::iid, late.out()), S_OK);
    const CComBSTR name(u"Shown");
    const struct {
        const char16_t* given;
        HRESULT hr;
        VARIANT_BOOL read;
    } cases[] = {
        {u"Yes", S_OK, VARIANT_TRUE}, {u"no", S_OK, VARIANT_FALSE},    {u"True", S_OK, VARIANT_TRUE},
        {u"0", S_OK, VARIANT_FALSE},  {u"1e-400", S_OK, VARIANT_TRUE}, {u"maybe", DISP_E_TYPEMISMATCH, 0},
    };
    for (const auto& c : cases) {
        const CComBSTR given(c.given);
        EXPECT_EQ(InvokeByDispid(late, getterBoolValue, DISPATCH_PROPERTYPUT,
                                 {textArgument(name), textArgument(given)}),
                  c.hr)
            << com::ToUtf8(c.given);
        CComVariant text(c.given);
        ASSERT_EQ(key->put_Value(CComBSTR(u"Stored"), &text), S_OK);
        VARIANT_BOOL stored = 0, put = 0;
        EXPECT_EQ(key->get_BoolValue(CComBSTR(u"Stored"), &stored), c.hr) << com::ToUtf8(c.given);
        if (c.hr == S_OK) {
            EXPECT_EQ(key->get_BoolValue(name, &put), S_OK);
            EXPECT_EQ(put, c.read) << com::ToUtf8(c.given);
            EXPECT_EQ(stored, c.read) << com::ToUtf8(c.given);
        }
    }
}

TEST_F(settingsKeyTypedGetters, EveryGetterAnswersTheSameAfterXmlAndTheRegistry)
{
    int place = 0;
    const bool held = rc::check([&] {
        CComPtr<ISRegistryKey> root = newKey();
        RC_ASSERT(root->put_KeyName(bstr(u"TypedTrees" + com::ToUtf16(std::to_string(place++)))) == S_OK);
        std::vector<CComPtr<ISRegistryKey>> keys{root};
        for (int n = *rc::gen::inRange(0, 3); n > 0; --n) {
            CComPtr<ISRegistryKey> sub;
            RC_ASSERT(root->AddSubKey(bstr(u"Sub" + com::ToUtf16(std::to_string(n))), &sub) == S_OK);
            keys.push_back(sub);
        }
        int index = 0;
        for (const CComPtr<ISRegistryKey>& key : keys)
            for (int n = *rc::gen::inRange(1, 8); n > 0; --n) {
                CComVariant value = generatedValue();
                const HRESULT hr = key->put_Value(bstr(u"V" + com::ToUtf16(std::to_string(index++))), &value);
                RC_ASSERT(hr == S_OK || hr == E_INVALIDARG); // what cannot be saved is refused
            }
        if (*rc::gen::inRange(0, 4) == 0) {
            CComPtr<IDispatch> object;
            RC_ASSERT(newKey()->QueryInterface(IDispatch::iid, object.out()) == S_OK);
            IDispatch* raw = object;
            VARIANT value = byReference(&raw);
            RC_ASSERT(root->put_Value(bstr(u"Held"), &value) == S_OK);
        }
        const std::string before = allAnswers(root, root);
        RC_ASSERT(allAnswers(root, loadedFromXml(root)) == before);
        RC_ASSERT(root->SaveToRegistry() == S_OK);
        RC_ASSERT(allAnswers(root, readFromRegistry(root)) == before);
    });
    EXPECT_TRUE(held);
}

// The settings key's typed getters: they read the text the key saves a value as, so a value
// reads the same before and after the registry and XML give it back; and a reader of a stored
// value owns what it is handed (a key held as a value keeps its count however often it is
// read, directly or late-bound).
#include "settings_key_fixture.h"

#include "com/tests/dispatch_call.h"
#include "com/tests/exact_number_check.h"
#include "com/tests/typed_values.h"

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
         "Long 8002000a 0"}, // out of the long's range, not its low 32 bits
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

// LongValue, DoubleValue and BoolValue of any value a key takes, of every type over its whole
// range: the value's exact number rounded once into the getter's type, or an overflow where it
// does not fit (4294967295 reads as no -1, in whatever type it is stored). A date's text is no
// number.
TEST_F(settingsKeyTypedGetters, TypedGettersGiveTheExactValueOrOverflow)
{
    CComPtr<ISRegistryKey> key = newKey();
    const CComBSTR name(u"Value");
    const bool held = rc::check([&] {
        CComVariant value = *typed_values::Values();
        const std::string exact = typed_values::ExactText(value);
        RC_PRE(!exact.empty());
        RC_PRE(key->put_Value(name, &value) == S_OK); // the types a key stores
        RC_LOG() << "type " << value.vt << ": " << exact << std::endl;
        VARIANT read{};
        const auto judged = [&](HRESULT hr, VARTYPE type) {
            read.vt = type;
            if (value.vt == VT_DATE)
                return hr == DISP_E_TYPEMISMATCH ? std::string() : "a date read as " + std::to_string(type);
            return exact_check::Check(exact, type, hr, read);
        };
        RC_ASSERT(judged(key->get_LongValue(name, &read.lVal), VT_I4) == "");
        RC_ASSERT(judged(key->get_DoubleValue(name, &read.dblVal), VT_R8) == "");
        if (value.vt != VT_DATE)
            RC_ASSERT(judged(key->get_BoolValue(name, &read.boolVal), VT_BOOL) == "");
    });
    EXPECT_TRUE(held);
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

namespace
{
// A value as its type and every bit of it, to see it come back the same.
std::string valueView(const VARIANT& v)
{
    char line[120];
    if (v.vt == VT_DECIMAL) {
        const DECIMAL& d = reinterpret_cast<const DECIMAL&>(v);
        std::snprintf(line, sizeof line, "DECIMAL sign %d scale %d %08lx%016llx", d.sign, d.scale,
                      (unsigned long)d.Hi32, (unsigned long long)d.Lo64);
        return line;
    }
    if (v.vt == VT_BSTR)
        return "BSTR " + com::ToUtf8(std::u16string(v.bstrVal ? v.bstrVal : u"", SysStringLen(v.bstrVal)));
    if (v.vt == VT_R4) {
        std::snprintf(line, sizeof line, "R4 %a", double(v.fltVal));
        return line;
    }
    if (v.vt == VT_R8 || v.vt == VT_DATE) {
        std::snprintf(line, sizeof line, "%s %a", v.vt == VT_R8 ? "R8" : "DATE", v.dblVal);
        return line;
    }
    std::snprintf(line, sizeof line, "vt %d bits %016llx", int(v.vt), (unsigned long long)v.llVal);
    return line;
}
} // namespace

// Value, the getter that hands the stored value itself, reads the same number after the key's
// XML gives it back: every bit of a real, a decimal's places; a type the XML form has no name
// for comes back as the one it is written as (a float as a double, a small integer as a long).
TEST_F(settingsKeyTypedGetters, ValueReadsTheSameAfterXml)
{
    const auto of = [](VARTYPE type, auto set) {
        CComVariant v;
        v.vt = type;
        set(static_cast<VARIANT&>(v));
        return v;
    };
    const auto widened = [](const CComVariant& v, VARTYPE type) {
        CComVariant w;
        EXPECT_EQ(VariantChangeType(&w, &v, 0, type), S_OK);
        return w;
    };
    const struct {
        const char* name;
        CComVariant value;
        VARTYPE loadedAs;
    } cases[] = {
        {"a sum of tenths", CComVariant(0.1 + 0.2), VT_R8},
        {"negative zero", CComVariant(-0.0), VT_R8},
        {"the least double", CComVariant(0x1p-1074), VT_R8},
        {"the greatest double", CComVariant(0x1.fffffffffffffp1023), VT_R8},
        {"a float's tenth", of(VT_R4, [](VARIANT& v) { v.fltVal = 0.1f; }), VT_R8},
        {"the least float", of(VT_R4, [](VARIANT& v) { v.fltVal = 0x1p-149f; }), VT_R8},
        {"money", of(VT_CY, [](VARIANT& v) { v.cyVal.int64 = -922337203685477LL * 10000 - 5808; }), VT_CY},
        {"a small unsigned number", of(VT_UI4, [](VARIANT& v) { v.ulVal = 5; }), VT_I4},
        {"a signed byte", of(VT_I1, [](VARIANT& v) { v.cVal = -5; }), VT_I4},
        {"an unsigned short", of(VT_UI2, [](VARIANT& v) { v.uiVal = 65535; }), VT_I4},
        {"a decimal with places written",
         of(VT_DECIMAL,
            [](VARIANT& v) {
                DECIMAL d{};
                d.Lo64 = 150;
                d.scale = 2;
                std::memcpy(&v, &d, sizeof d);
                v.vt = VT_DECIMAL;
            }),
         VT_DECIMAL},
        {"a decimal zero with places written",
         of(VT_DECIMAL,
            [](VARIANT& v) {
                DECIMAL d{};
                d.scale = 3;
                std::memcpy(&v, &d, sizeof d);
                v.vt = VT_DECIMAL;
            }),
         VT_DECIMAL},
    };
    for (const auto& c : cases) {
        CComPtr<ISRegistryKey> key = newKey();
        const CComBSTR name(u"Value");
        CComVariant value = c.value;
        ASSERT_EQ(key->put_Value(name, &value), S_OK) << c.name << ": " << lastError();
        CComVariant before, after;
        ASSERT_EQ(key->get_Value(name, &before), S_OK);
        EXPECT_EQ(valueView(before), valueView(c.value)) << c.name;
        CComPtr<ISRegistryKey> loaded = loadedFromXml(key);
        ASSERT_EQ(loaded->get_Value(name, &after), S_OK) << c.name;
        EXPECT_EQ(valueView(after), valueView(widened(before, c.loadedAs))) << c.name << "\n"
                                                                            << com::ToUtf8(xmlOf(key));
        EXPECT_EQ(answers(loaded, name), answers(key, name)) << c.name;
    }
}

// Every time of the first and the last day the XML form writes is stored, as every other day's
// (a date is its day count, the time of day the fraction away from day 0).
TEST_F(settingsKeyTypedGetters, TheFirstAndLastDaysTakeEveryTimeOfDay)
{
    constexpr double firstDay = -657434, lastDay = 2958465, millisecondsADay = 86400000;
    const struct {
        const char* name;
        DATE date;
    } dates[] = {
        {"100-01-01 00:00", firstDay},
        {"100-01-01 12:00", firstDay - 0.5},
        {"100-01-01 23:59:59.999", firstDay - 86399999 / millisecondsADay},
        {"9999-12-31 00:00", lastDay},
        {"9999-12-31 23:59:59.5", lastDay + 86399500 / millisecondsADay},
        {"9999-12-31 23:59:59.999", lastDay + 86399999 / millisecondsADay},
        {"1899-12-29 12:00", -1.5},
    };
    for (const auto& d : dates) {
        CComVariant value;
        value.vt = VT_DATE;
        value.date = d.date;
        CComPtr<ISRegistryKey> key = newKey();
        EXPECT_EQ(key->put_Value(CComBSTR(u"When"), &value), S_OK) << d.name << ": " << lastError();
    }
}

// A number handed to a typed put late-bound as text is rounded once from its digits into the
// parameter's type, and reads back as the getter answers it.
TEST_F(settingsKeyTypedGetters, TextHandedToATypedPutRoundsOnce)
{
    CComPtr<ISRegistryKey> key = newKey();
    CComPtr<IDispatch> late;
    ASSERT_EQ(key->QueryInterface(IDispatch::iid, late.out()), S_OK);
    const CComBSTR name(u"Put");
    const struct {
        DISPID member;
        const char16_t* given;
        HRESULT hr;
        double read; // the getter's answer
    } cases[] = {
        {getterLongValue, u"1.4999999999999999999", S_OK, 1},
        {getterLongValue, u"-2.5", S_OK, -2},
        {getterLongValue, u"2147483647.4999999999", S_OK, 2147483647},
        {getterLongValue, u"2147483647.5", DISP_E_OVERFLOW, 0},
        {getterLongValue, u"1e-400", S_OK, 0},
        {getterLongValue, u" 7 ", S_OK, 7},
        {getterDoubleValue, u"9007199254740993", S_OK, 9007199254740992.0},
        {getterDoubleValue, u"9007199254740993.0000000000000001", S_OK, 9007199254740994.0},
        {getterDoubleValue, u"4.9406564584124654e-324", S_OK, 0x1p-1074},
        {getterDoubleValue, u"-0", S_OK, -0.0},
        {getterDoubleValue, u"1e400", DISP_E_OVERFLOW, 0},
    };
    for (const auto& c : cases) {
        const CComBSTR given(c.given);
        const HRESULT hr =
            InvokeByDispid(late, c.member, DISPATCH_PROPERTYPUT, {textArgument(name), textArgument(given)});
        EXPECT_EQ(hr, c.hr) << com::ToUtf8(c.given);
        if (hr != S_OK || c.hr != S_OK)
            continue;
        VARIANT result{};
        ASSERT_EQ(InvokeByDispid(late, c.member, DISPATCH_PROPERTYGET, {textArgument(name)}, &result), S_OK);
        CComVariant real;
        ASSERT_EQ(VariantChangeType(&real, &result, 0, VT_R8), S_OK);
        EXPECT_EQ(real.dblVal, c.read) << com::ToUtf8(c.given);
        EXPECT_EQ(std::signbit(real.dblVal), std::signbit(c.read)) << com::ToUtf8(c.given);
        VariantClear(&result);
    }
    // A double put and read back keeps its sign and every bit.
    for (const double d : {-0.0, 0x1p-1074, 0.1 + 0.2, -0x1.fffffffffffffp1023}) {
        ASSERT_EQ(key->put_DoubleValue(name, d), S_OK);
        double back = 1;
        ASSERT_EQ(key->get_DoubleValue(name, &back), S_OK);
        EXPECT_EQ(std::memcmp(&back, &d, sizeof d), 0) << d;
    }
}

// A typed element of a key's document: its text is read as the typed put reads it (blanks
// around a number, a line break an editor leaves), and a text that is not wholly a date is
// refused rather than read up to where it stops making sense.
TEST_F(settingsKeyTypedGetters, TypedElementsOfAHandWrittenDocument)
{
    const auto document = [](const char16_t* type, const char16_t* text) {
        return std::u16string(
                   u"<QuarzelReports10.CommonControl xmlns=\"urn:quarzel:reports:10\" "
                   u"xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                   u"xsi:type=\"QuarzelReports10.CommonControl\" version=\"2\"><RootKey>-2147483646</RootKey>"
                   u"<CompanyKey>SOFTWARE\\Quarzel "
                   u"Group\\10.0</CompanyKey><RegValues><RegValue><Name>V</Name>"
                   u"<Value VariantType=\"") +
               type + u"\">" + text +
               u"</Value></RegValue></RegValues><Subkeys/></QuarzelReports10.CommonControl>";
    };
    const struct {
        const char16_t* type;
        const char16_t* text;
        HRESULT hr;
        const char* read; // StringValue once loaded
    } cases[] = {
        {u"Integer", u" 5 ", S_OK, "5"},
        {u"Integer", u"\n  5\n", S_OK, "5"},
        {u"Double", u"\r\n\t2.5\r\n", S_OK, "2.5"},
        {u"Decimal", u"\n1.5\n", S_OK, "1.5"},
        {u"Integer", u"1.4999999999999999999", S_OK, "1"},
        {u"Double", u"1e-400", S_OK, "0"},
        {u"Integer", u"5 5", E_INVALIDARG, ""},
        {u"Date", u"2020-01-02T03:04:05.6junk", E_INVALIDARG, ""},
        {u"Date", u"2020-01-02 and more", E_INVALIDARG, ""},
    };
    for (const auto& c : cases) {
        CComPtr<ISRegistryKey> key = newKey();
        const HRESULT hr = key->LoadFromXML(bstr(document(c.type, c.text)));
        EXPECT_EQ(FAILED(hr), FAILED(c.hr))
            << com::ToUtf8(c.text) << " as " << com::ToUtf8(c.type) << ": " << lastError();
        if (FAILED(hr) || FAILED(c.hr))
            continue;
        CComBSTR text;
        EXPECT_EQ(key->get_StringValue(CComBSTR(u"V"), &text), S_OK);
        EXPECT_EQ(com::ToUtf8(std::u16string(text.view())), c.read) << com::ToUtf8(c.text);
    }
}

// A key held as a value, put late-bound through a reference to a variant that refers to it,
// read by every member and typed put, replaced, cloned, copied and removed: its count comes
// back to what it was, and a typed put refuses it without touching the count.
TEST_F(settingsKeyTypedGetters, AKeyPutThroughReferencesKeepsItsCount)
{
    CComPtr<ISRegistryKey> held = newKey();
    CComPtr<IDispatch> heldDispatch;
    ASSERT_EQ(held->QueryInterface(IDispatch::iid, heldDispatch.out()), S_OK);
    const ULONG base = countOf(held);
    {
        CComPtr<ISRegistryKey> key = newKey();
        CComPtr<IDispatch> late;
        ASSERT_EQ(key->QueryInterface(IDispatch::iid, late.out()), S_OK);
        const CComBSTR name(u"Held");
        IDispatch* raw = heldDispatch;
        VARIANT inner = byReference(&raw);
        VARIANT outer{};
        outer.vt = VT_BYREF | VT_VARIANT;
        outer.pvarVal = &inner;
        EXPECT_EQ(InvokeByDispid(late, getterValue, DISPATCH_PROPERTYPUT, {textArgument(name), outer}), S_OK);
        // What the key keeps of it while it holds it, however it keeps it.
        const ULONG stored = countOf(held);
        EXPECT_GT(stored, base);
        for (const DISPID member : {getterLongValue, getterBoolValue, getterDoubleValue, getterStringValue}) {
            EXPECT_TRUE(
                FAILED(InvokeByDispid(late, member, DISPATCH_PROPERTYPUT, {textArgument(name), outer})))
                << member;
            VARIANT direct{};
            direct.vt = VT_DISPATCH;
            direct.pdispVal = raw;
            EXPECT_TRUE(
                FAILED(InvokeByDispid(late, member, DISPATCH_PROPERTYPUT, {textArgument(name), direct})))
                << member;
            EXPECT_EQ(countOf(held), stored) << member;
        }
        // Still held after the refused puts: they changed nothing.
        CComVariant read;
        ASSERT_EQ(key->get_Value(name, &read), S_OK);
        EXPECT_EQ(read.vt, VT_DISPATCH);
        EXPECT_EQ(countOf(held), stored + 1);
        // A caller's VARIANT already holding the value is replaced, not leaked nor freed twice.
        ASSERT_EQ(key->get_Value(name, &read), S_OK);
        EXPECT_EQ(countOf(held), stored + 1);
        read.Clear();
        VARIANT text{};
        EXPECT_TRUE(FAILED(VariantChangeType(&text, &inner, 0, VT_BSTR)));
        EXPECT_EQ(countOf(held), stored);
        CComPtr<ISRegistryKey> other = newKey();
        EXPECT_EQ(key->CopyTo(other, 0), S_OK) << lastError();
        CComPtr<ISRegistryKey> clone;
        EXPECT_EQ(key->Clone(&clone), S_OK);
        other.Release();
        clone.Release();
        EXPECT_EQ(countOf(held), stored);
        CComVariant number(5);
        EXPECT_EQ(key->put_Value(name, &number), S_OK);
        EXPECT_EQ(countOf(held), base);
        EXPECT_EQ(InvokeByDispid(late, getterValue, DISPATCH_PROPERTYPUT, {textArgument(name), outer}), S_OK);
        EXPECT_EQ(key->RemoveAll(), S_OK);
        EXPECT_EQ(countOf(held), base);
        EXPECT_EQ(InvokeByDispid(late, getterValue, DISPATCH_PROPERTYPUT, {textArgument(name), outer}), S_OK);
    }
    EXPECT_EQ(countOf(held), base) << "the key holding it is gone";
}

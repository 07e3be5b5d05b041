// The settings key driven by dispatch id as a late-bound client drives it, with arguments a
// careful client would not pass: a key put under itself, values that must load back equal
// after a save, names and references that cannot be stored.
#include "anagrid_fixture.h"

#include "ruzo_zedu/lib/sregistrykey_interfaces.h"

#include "com/registry.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
constexpr DISPID deleteRegistry = 1, saveToRegistry = 3, clone = 6, rootKey = 10, keyName = 12, subKey = 21,
                 valueMember = 30, loadFromXml = 51, saveToXml = 52;

class settingsKeyLateBound : public AnagridFixture
{
  protected:
    CComPtr<ISRegistryKey> newKey() { return create<ISRegistryKey>(kRegistryKeyProgId); }
    static VARIANT object(IDispatch* key)
    {
        VARIANT v{};
        v.vt = VT_DISPATCH;
        v.pdispVal = key;
        return v;
    }
    static std::u16string saveXml(IDispatch* key)
    {
        VARIANT text{};
        EXPECT_EQ(invoke(key, saveToXml, DISPATCH_METHOD, {}, &text), S_OK);
        std::u16string result(text.vt == VT_BSTR && text.bstrVal ? text.bstrVal : u"", SysStringLen(text.bstrVal));
        VariantClear(&text);
        return result;
    }
    // Every member that walks the sub-key tree, each ending.
    static void walkTheTree(IDispatch* key, const char* name)
    {
        EXPECT_FALSE(saveXml(key).empty()) << name;
        VARIANT copy{};
        EXPECT_EQ(invoke(key, clone, DISPATCH_METHOD, {}, &copy), S_OK) << name;
        VariantClear(&copy);
        CComBSTR renamed(u"Walked");
        EXPECT_EQ(invoke(key, keyName, DISPATCH_PROPERTYPUT, {text(renamed)}), S_OK) << name;
        EXPECT_EQ(invoke(key, rootKey, DISPATCH_PROPERTYPUT, {number(LONG(HKEY_CURRENT_USER))}), S_OK) << name;
        EXPECT_EQ(invoke(key, saveToRegistry, DISPATCH_METHOD, {}), S_OK) << name;
        EXPECT_EQ(invoke(key, deleteRegistry, DISPATCH_METHOD, {}), S_OK) << name;
    }
};

bool sameValue(const VARIANT& a, const VARIANT& b)
{
    if (a.vt != b.vt)
        return false;
    switch (a.vt) {
    case VT_R8: return std::memcmp(&a.dblVal, &b.dblVal, sizeof a.dblVal) == 0;
    case VT_CY: return a.cyVal.int64 == b.cyVal.int64;
    case VT_DECIMAL: return std::memcmp(&a, &b, sizeof a) == 0;
    case VT_I4: return a.lVal == b.lVal;
    default: return false;
    }
}

VARIANT real(double d)
{
    VARIANT v{};
    v.vt = VT_R8;
    v.dblVal = d;
    return v;
}

VARIANT currency(int64_t ten_thousandths)
{
    VARIANT v{};
    v.vt = VT_CY;
    v.cyVal.int64 = ten_thousandths;
    return v;
}

VARIANT decimal(uint64_t digits, BYTE scale)
{
    VARIANT v{};
    DECIMAL& d = reinterpret_cast<DECIMAL&>(v);
    d.Lo64 = digits;
    d.scale = scale;
    v.vt = VT_DECIMAL;
    return v;
}
} // namespace

TEST_F(settingsKeyLateBound, AKeyIsNeverItsOwnAncestor)
{
    CComPtr<ISRegistryKey> key = newKey();
    CComPtr<ISRegistryKey> child, grandchild;
    ASSERT_EQ(key->AddSubKey(CComBSTR(u"Child"), &child), S_OK);
    ASSERT_EQ(child->AddSubKey(CComBSTR(u"Grandchild"), &grandchild), S_OK);
    CComBSTR name(u"Loop");
    struct Case {
        const char* name;
        ISRegistryKey* parent;
        ISRegistryKey* put;
    } cases[] = {
        {"the key under itself", key, key},
        {"the key under its child", child, key},
        {"the key under its grandchild", grandchild, key},
        {"a child under its own child", grandchild, child},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(invoke(c.parent, subKey, DISPATCH_PROPERTYPUT, {text(name), object(c.put)}), E_INVALIDARG) << c.name;
        CComPtr<ISRegistryKey> held;
        EXPECT_EQ(c.parent->get_SubKey(name, &held), S_FALSE) << c.name;
    }
    // A key shared by two parents is no loop.
    CComPtr<ISRegistryKey> other = newKey();
    EXPECT_EQ(invoke(other, subKey, DISPATCH_PROPERTYPUT, {text(name), object(grandchild)}), S_OK);
    EXPECT_EQ(invoke(child, subKey, DISPATCH_PROPERTYPUT, {text(name), object(other)}), S_OK);
    walkTheTree(key, "after the refused loops");
}

TEST_F(settingsKeyLateBound, ADocumentWhoseObjectRefersToItselfIsRefusedWithoutALeak)
{
    const std::u16string open =
        u"<QuarzelReports10.CommonControl xmlns=\"urn:quarzel:reports:10\" "
        u"xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:type=\"QuarzelReports10.CommonControl\" "
        u"version=\"2\"><RootKey>-2147483646</RootKey><RegValues/><Subkeys><Item><SubKey>Five</SubKey>"
        u"<Value xsi:type=\"QuarzelReports10.CommonControl\" id=\"5\"><RootKey>-2147483646</RootKey><RegValues/>"
        u"<Subkeys><Item><SubKey>Again</SubKey>";
    const std::u16string close = u"</Item></Subkeys></Value></Item></Subkeys></QuarzelReports10.CommonControl>";
    CComPtr<ISRegistryKey> key = newKey();
    CComBSTR kept(u"Kept");
    ASSERT_EQ(invoke(key, keyName, DISPATCH_PROPERTYPUT, {text(kept)}), S_OK);
    const std::u16string before = saveXml(key);
    struct Case {
        const char* name;
        std::u16string inner;
    } cases[] = {
        {"directly", u"<Value id=\"5\"/>"},
        {"from a nested object",
         u"<Value xsi:type=\"QuarzelReports10.CommonControl\"><RootKey>-2147483646</RootKey><RegValues/><Subkeys><Item>"
         u"<SubKey>Deep</SubKey><Value id=\"5\"/></Item></Subkeys></Value>"},
    };
    for (const Case& c : cases) {
        CComBSTR document{std::u16string_view(open + c.inner + close)};
        EXPECT_EQ(invoke(key, loadFromXml, DISPATCH_METHOD, {text(document)}), E_INVALIDARG) << c.name;
        EXPECT_EQ(saveXml(key), before) << c.name;
    }
    walkTheTree(key, "after the refused documents");
}

// What put Value accepts is saved as text that loads back equal, through XML and through the
// registry; what could not be loaded back is refused when it is put.
TEST_F(settingsKeyLateBound, WhatIsPutLoadsBackEqualOrIsRefusedWhenPut)
{
    const std::u16string longName(512, u'n');
    const std::u16string longestName(511, u'n');
    struct Case {
        const char* name;
        std::u16string valueName;
        VARIANT value;
        HRESULT put;
    } cases[] = {
        {"the largest double", u"Max", real(DBL_MAX), S_OK},
        {"the smallest double", u"Min", real(-DBL_MAX), S_OK},
        {"a double needing 17 digits", u"Sum", real(0.1 + 0.2), S_OK},
        {"the smallest subnormal", u"Tiny", real(std::numeric_limits<double>::denorm_min()), S_OK},
        {"currency maximum", u"CyMax", currency(std::numeric_limits<int64_t>::max()), S_OK},
        {"currency minimum", u"CyMin", currency(std::numeric_limits<int64_t>::min()), S_OK},
        {"currency with four decimals", u"Cy", currency(12345678), S_OK},
        {"a decimal", u"Dec", decimal(15, 1), S_OK},
        {"the longest name the registry lists", longestName, number(7), S_OK},
        {"not a number", u"NaN", real(std::nan("")), E_INVALIDARG},
        {"infinity", u"Inf", real(std::numeric_limits<double>::infinity()), E_INVALIDARG},
        {"minus infinity", u"MinusInf", real(-std::numeric_limits<double>::infinity()), E_INVALIDARG},
        {"a decimal of scale 200", u"Scale", decimal(1, 200), E_INVALIDARG},
        {"a name of 512 characters", longName, number(7), E_INVALIDARG},
    };
    CComPtr<ISRegistryKey> key = newKey();
    CComBSTR location(u"RoundTrip");
    ASSERT_EQ(invoke(key, keyName, DISPATCH_PROPERTYPUT, {text(location)}), S_OK);
    for (const Case& c : cases) {
        CComBSTR name{std::u16string_view(c.valueName)};
        EXPECT_EQ(invoke(key, valueMember, DISPATCH_PROPERTYPUT, {text(name), c.value}), c.put) << c.name;
    }
    const std::u16string saved = saveXml(key);
    ASSERT_FALSE(saved.empty());
    ASSERT_EQ(invoke(key, saveToRegistry, DISPATCH_METHOD, {}), S_OK);

    CComPtr<ISRegistryKey> fromXml = newKey();
    CComBSTR document{std::u16string_view(saved)};
    ASSERT_EQ(invoke(fromXml, loadFromXml, DISPATCH_METHOD, {text(document)}), S_OK);
    CComPtr<ISRegistryKey> fromRegistry = newKey();
    ASSERT_EQ(fromRegistry->put_KeyName(location), S_OK);
    ASSERT_EQ(fromRegistry->LoadFromRegistry(), S_OK);
    for (const Case& c : cases) {
        CComBSTR name{std::u16string_view(c.valueName)};
        CComVariant back;
        const HRESULT found = fromXml->get_Value(name, &back);
        if (c.put != S_OK) {
            EXPECT_EQ(found, S_FALSE) << c.name;
            continue;
        }
        ASSERT_EQ(found, S_OK) << c.name;
        EXPECT_TRUE(sameValue(back, c.value)) << c.name;
        // The registry keeps the same text, which converts back to the same value.
        CComBSTR written, stored;
        ASSERT_EQ(key->get_StringValue(name, &written), S_OK) << c.name;
        ASSERT_EQ(fromRegistry->get_StringValue(name, &stored), S_OK) << c.name;
        EXPECT_EQ(stored.view(), written.view()) << c.name;
        if (c.value.vt == VT_DECIMAL)
            continue;
        const CComVariant storedText{std::u16string_view(stored.view())};
        CComVariant converted;
        EXPECT_EQ(VariantChangeType(&converted, &storedText, 0, c.value.vt), S_OK) << c.name;
        EXPECT_TRUE(sameValue(converted, c.value)) << c.name;
    }
}

TEST_F(settingsKeyLateBound, ReferencesWithoutStorageAndRootsThatAreNoRootsAreRefused)
{
    CComPtr<ISRegistryKey> key = newKey();
    CComBSTR name(u"Value");
    VARIANT nullNumber{};
    nullNumber.vt = VT_BYREF | VT_I4;
    VARIANT nullVariant{};
    nullVariant.vt = VT_BYREF | VT_VARIANT;
    EXPECT_EQ(invoke(key, valueMember, DISPATCH_PROPERTYPUT, {text(name), nullNumber}), E_POINTER);
    EXPECT_EQ(invoke(key, valueMember, DISPATCH_PROPERTYPUT, {text(name), nullVariant}), E_POINTER);
    CComVariant nothing;
    EXPECT_EQ(key->get_Value(name, &nothing), S_FALSE) << "nothing was stored";

    struct Case {
        LONG root;
        HRESULT expected;
    } roots[] = {{5, E_INVALIDARG}, {0, E_INVALIDARG}, {LONG(HKEY_CURRENT_USER), S_OK}, {LONG(HKEY_USERS), S_OK}};
    for (const Case& c : roots)
        EXPECT_EQ(invoke(key, rootKey, DISPATCH_PROPERTYPUT, {number(c.root)}), c.expected) << c.root;
    VARIANT root{};
    ASSERT_EQ(invoke(key, rootKey, DISPATCH_PROPERTYGET, {}, &root), S_OK);
    EXPECT_EQ(root.lVal, LONG(HKEY_USERS));
}

// The settings key driven by dispatch id as a late-bound client drives it, with arguments a
// careful client would not pass: a key put under itself, values that must load back equal
// after a save, names and references that cannot be stored.
#include "settings_key_fixture.h"

#include "ruzo_zedu/lib/sregistrykey_interfaces.h"

#include "com/error_info.h"
#include "com/registry.h"
#include "com/tests/variant_values.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// These are the dispatch ids passed to invoke, each named for the member it is expected to reach.
constexpr DISPID deleteRegistry = 1, saveToRegistry = 3, clone = 6, rootKey = 10, keyName = 12, subKey = 21,
                 valueMember = 30, loadFromXml = 51, saveToXml = 52;
constexpr DISPID keyCopyTo = 5, keyCompanyKey = 11, keyAddSubKey = 20, keyLongValue = 33, keyLoadSubKeys = 54;

class settingsKeyLateBound : public SettingsKeyFixture
{
  protected:
    static VARIANT object(IDispatch* key) { return comtest::object(key); }
    // This returns an empty string when SaveToXML fails or yields no BSTR; SysStringLen of a null
    // BSTR is 0. VariantClear frees the returned text.
    static std::u16string saveXml(IDispatch* key)
    {
        VARIANT text{};
        EXPECT_EQ(invoke(key, saveToXml, DISPATCH_METHOD, {}, &text), S_OK);
        std::u16string result(text.vt == VT_BSTR && text.bstrVal ? text.bstrVal : u"",
                              SysStringLen(text.bstrVal));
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
        // The predefined root handle is passed as a LONG, which is the form the RootKey property
        // takes.
        EXPECT_EQ(invoke(key, rootKey, DISPATCH_PROPERTYPUT, {number(LONG(HKEY_CURRENT_USER))}), S_OK)
            << name;
        EXPECT_EQ(invoke(key, saveToRegistry, DISPATCH_METHOD, {}), S_OK) << name;
        EXPECT_EQ(invoke(key, deleteRegistry, DISPATCH_METHOD, {}), S_OK) << name;
    }
};

bool isInteger(VARTYPE vt)
{
    // Only these six widths count as integers; VT_I8 and VT_BOOL fall through to the exact-type
    // comparison below.
    return vt == VT_I1 || vt == VT_I2 || vt == VT_I4 || vt == VT_UI1 || vt == VT_UI2 || vt == VT_UI4;
}

// Equal values; integers of any width by their number, a single by the double it widens to.
bool sameValue(const VARIANT& a, const VARIANT& b)
{
    // Both sides are widened to VT_I8 and compared by their number. A VT_UI4 of 4000000000
    // therefore equals a VT_UI4 or other listed width holding 4000000000, but not a VT_I4 with the
    // same 32 bits, which widens to -294967296.
    if (isInteger(a.vt) && isInteger(b.vt)) {
        CComVariant x, y;
        return VariantChangeType(&x, &a, 0, VT_I8) == S_OK && VariantChangeType(&y, &b, 0, VT_I8) == S_OK &&
               x.llVal == y.llVal;
    }
    // This covers a single that was put and read back as a double. The double must equal the
    // single's own widened value (double(0.1f)), not the decimal 0.1; only this order of arguments
    // is accepted.
    if (a.vt == VT_R8 && b.vt == VT_R4)
        return a.dblVal == double(b.fltVal);
    if (a.vt != b.vt)
        return false;
    switch (a.vt) {
    case VT_R4:
        return a.fltVal == b.fltVal;
    case VT_DATE:
        return a.date == b.date;
    case VT_R8:
        // Doubles are compared bit for bit, so 0.1 + 0.2 must come back as 0.30000000000000004 and
        // not as 0.3, and -0.0 differs from 0.0.
        return std::memcmp(&a.dblVal, &b.dblVal, sizeof a.dblVal) == 0;
    case VT_CY:
        return a.cyVal.int64 == b.cyVal.int64;
    case VT_DECIMAL:
        // A decimal is compared byte for byte over the whole VARIANT, so its scale and sign must
        // match as well as its number.
        return std::memcmp(&a, &b, sizeof a) == 0;
    case VT_I4:
        return a.lVal == b.lVal;
    // Any other type, such as a string or an object, never counts as equal.
    default:
        return false;
    }
}

using comtest::currency;
using comtest::date;
using comtest::decimal;
using comtest::real;
using comtest::single;
using comtest::typed;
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
        // Putting a key under itself or under any of its descendants must be refused with
        // E_INVALIDARG.
        EXPECT_EQ(invoke(c.parent, subKey, DISPATCH_PROPERTYPUT, {text(name), object(c.put)}), E_INVALIDARG)
            << c.name;
        CComPtr<ISRegistryKey> held;
        // S_FALSE from get_SubKey shows that the refused put left nothing under the name.
        EXPECT_EQ(c.parent->get_SubKey(name, &held), S_FALSE) << c.name;
    }
    // A key shared by two parents is no loop.
    CComPtr<ISRegistryKey> other = newKey();
    // After these two puts, grandchild is reachable from child both directly and through other.
    // That is two paths to one key, not a cycle, so both puts are accepted.
    EXPECT_EQ(invoke(other, subKey, DISPATCH_PROPERTYPUT, {text(name), object(grandchild)}), S_OK);
    EXPECT_EQ(invoke(child, subKey, DISPATCH_PROPERTYPUT, {text(name), object(other)}), S_OK);
    walkTheTree(key, "after the refused loops");
}

TEST_F(settingsKeyLateBound, ADocumentWhoseObjectRefersToItselfIsRefusedWithoutALeak)
{
    // This outer document declares an object with id 5 and opens one of its sub-key items. Each
    // inner case then refers back to id 5 from inside that object, directly or through a nested
    // object.
    const std::u16string open =
        u"<QuarzelReports10.CommonControl xmlns=\"urn:quarzel:reports:10\" "
        u"xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        u"xsi:type=\"QuarzelReports10.CommonControl\" "
        u"version=\"2\"><RootKey>-2147483646</RootKey><RegValues/><Subkeys><Item><SubKey>Five</SubKey>"
        u"<Value xsi:type=\"QuarzelReports10.CommonControl\" "
        u"id=\"5\"><RootKey>-2147483646</RootKey><RegValues/>"
        u"<Subkeys><Item><SubKey>Again</SubKey>";
    const std::u16string close =
        u"</Item></Subkeys></Value></Item></Subkeys></QuarzelReports10.CommonControl>";
    CComPtr<ISRegistryKey> key = newKey();
    CComBSTR kept(u"Kept");
    ASSERT_EQ(invoke(key, keyName, DISPATCH_PROPERTYPUT, {text(kept)}), S_OK);
    // The key's XML before any load, which every refused load must leave unchanged.
    const std::u16string before = saveXml(key);
    struct Case {
        const char* name;
        std::u16string inner;
    } cases[] = {
        {"directly", u"<Value id=\"5\"/>"},
        {"from a nested object", u"<Value "
                                 u"xsi:type=\"QuarzelReports10.CommonControl\"><RootKey>-2147483646</"
                                 u"RootKey><RegValues/><Subkeys><Item>"
                                 u"<SubKey>Deep</SubKey><Value id=\"5\"/></Item></Subkeys></Value>"},
    };
    for (const Case& c : cases) {
        CComBSTR document{std::u16string_view(open + c.inner + close)};
        EXPECT_EQ(invoke(key, loadFromXml, DISPATCH_METHOD, {text(document)}), E_INVALIDARG) << c.name;
        // Equal XML after the refusal shows that a failed load leaves the key as it was, with no
        // partial replacement.
        EXPECT_EQ(saveXml(key), before) << c.name;
    }
    walkTheTree(key, "after the refused documents");
}

// What put Value accepts is saved as text that loads back equal, through XML and through the
// registry; what could not be loaded back is refused when it is put.
TEST_F(settingsKeyLateBound, WhatIsPutLoadsBackEqualOrIsRefusedWhenPut)
{
    // The case names give 511 characters as the longest name the registry lists; one character
    // more must be refused.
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
        {"an unsigned number above the signed range", u"Big", typed(VT_UI4, 4000000000), S_OK},
        {"the largest unsigned number", u"Largest", typed(VT_UI4, 0xFFFFFFFF), S_OK},
        {"a byte", u"Byte", typed(VT_UI1, 200), S_OK},
        {"a signed byte", u"SignedByte", typed(VT_I1, 0xFB), S_OK},
        {"a short", u"Short", typed(VT_I2, 0xFED4), S_OK},
        {"an unsigned short", u"UShort", typed(VT_UI2, 60000), S_OK},
        {"a single that is no short decimal", u"Single", single(0.1f), S_OK},
        {"the first date", u"First", date(-657434.0), S_OK},
        {"the last date", u"Last", date(2958465.5), S_OK},
        {"a date before year 100", u"Early", date(-657435.0), E_INVALIDARG},
        {"a date after year 9999", u"Late", date(2958466.0), E_INVALIDARG},
    };
    CComPtr<ISRegistryKey> key = newKey();
    CComBSTR location(u"RoundTrip");
    ASSERT_EQ(invoke(key, keyName, DISPATCH_PROPERTYPUT, {text(location)}), S_OK);
    for (const Case& c : cases) {
        CComBSTR name{std::u16string_view(c.valueName)};
        // Each value is put separately, so a refused case leaves nothing under its own name and
        // does not affect the rest.
        EXPECT_EQ(invoke(key, valueMember, DISPATCH_PROPERTYPUT, {text(name), c.value}), c.put) << c.name;
    }
    const std::u16string saved = saveXml(key);
    ASSERT_FALSE(saved.empty());
    ASSERT_EQ(invoke(key, saveToRegistry, DISPATCH_METHOD, {}), S_OK);

    // The values are read back along two separate paths: from the saved XML, and from the registry
    // location at "RoundTrip".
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
            // A value that was refused when put must be absent after the round trip too.
            EXPECT_EQ(found, S_FALSE) << c.name;
            continue;
        }
        ASSERT_EQ(found, S_OK) << c.name;
        // sameValue allows the integer width to change and a single to return as its double.
        EXPECT_TRUE(sameValue(back, c.value)) << c.name;
        // The registry keeps the same text, which converts back to the same value.
        CComBSTR written, stored;
        ASSERT_EQ(key->get_StringValue(name, &written), S_OK) << c.name;
        ASSERT_EQ(fromRegistry->get_StringValue(name, &stored), S_OK) << c.name;
        // The text stored in the registry must equal the text the original key gives for the
        // value, so both paths share one written form.
        EXPECT_EQ(stored.view(), written.view()) << c.name;
        if (c.value.vt == VT_DECIMAL || c.value.vt == VT_DATE)
            continue;
        const CComVariant storedText{std::u16string_view(stored.view())};
        CComVariant converted;
        // The stored text, converted back to the original type, must give the same value again;
        // for example, the VT_UI4 0xFFFFFFFF must convert back to 4294967295.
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
    // A by-reference VARIANT whose pointer is null is refused with E_POINTER, and get_Value then
    // finds nothing under the name.
    EXPECT_EQ(invoke(key, valueMember, DISPATCH_PROPERTYPUT, {text(name), nullNumber}), E_POINTER);
    EXPECT_EQ(invoke(key, valueMember, DISPATCH_PROPERTYPUT, {text(name), nullVariant}), E_POINTER);
    CComVariant nothing;
    EXPECT_EQ(key->get_Value(name, &nothing), S_FALSE) << "nothing was stored";
    // A refusal says why: a late-bound client has nothing else to go by.
    EXPECT_EQ(key->put_Value(name, &nothing), E_INVALIDARG);
    CComPtr<IErrorInfo> info;
    CComBSTR description;
    ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
    info->GetDescription(&description);
    EXPECT_EQ(description.view(), u"A value of this type cannot be stored in a settings key.");

    struct Case {
        LONG root;
        HRESULT expected;
    } roots[] = {
        {5, E_INVALIDARG}, {0, E_INVALIDARG}, {LONG(HKEY_CURRENT_USER), S_OK}, {LONG(HKEY_USERS), S_OK}};
    for (const Case& c : roots)
        EXPECT_EQ(invoke(key, rootKey, DISPATCH_PROPERTYPUT, {number(c.root)}), c.expected) << c.root;
    VARIANT root{};
    ASSERT_EQ(invoke(key, rootKey, DISPATCH_PROPERTYGET, {}, &root), S_OK);
    EXPECT_EQ(root.lVal, LONG(HKEY_USERS));
}

// A reference to a VARIANT that is itself a reference (here, to itself) is refused, by a member
// taking a VARIANT and by one whose parameter the value must be converted to.
TEST_F(settingsKeyLateBound, AReferenceToAReferenceIsRefused)
{
    CComPtr<ISRegistryKey> key = newKey();
    CComBSTR name(u"Value");
    VARIANT loop{};
    loop.vt = VT_BYREF | VT_VARIANT;
    // loop is a by-reference VARIANT that points at itself, so following its references would
    // never end.
    loop.pvarVal = &loop;
    VARIANT number = typed(VT_I4, 7);
    VARIANT toNumber{};
    toNumber.vt = VT_BYREF | VT_VARIANT;
    toNumber.pvarVal = &number;
    VARIANT twice{};
    twice.vt = VT_BYREF | VT_VARIANT;
    // twice reaches 7 only through two levels of reference. toNumber reaches it through one level
    // and is the only form accepted.
    twice.pvarVal = &toNumber;
    // valueMember takes the VARIANT as it is, while the LongValue id makes dispatch convert it to
    // a LONG. Both must refuse the nested forms.
    for (DISPID member : {valueMember, keyLongValue}) {
        EXPECT_EQ(invoke(key, member, DISPATCH_PROPERTYPUT, {text(name), loop}), E_INVALIDARG) << member;
        EXPECT_EQ(invoke(key, member, DISPATCH_PROPERTYPUT, {text(name), twice}), E_INVALIDARG) << member;
        EXPECT_EQ(invoke(key, member, DISPATCH_PROPERTYPUT, {text(name), toNumber}), S_OK) << member;
    }
    CComVariant stored;
    // The last accepted put, through LongValue, leaves a VT_I4 holding 7.
    ASSERT_EQ(key->get_Value(name, &stored), S_OK);
    EXPECT_EQ(stored.vt, VT_I4);
    EXPECT_EQ(stored.lVal, 7);
}

// Copied into a key of its own tree, a key's tree is copied as it was before the copy began.
TEST_F(settingsKeyLateBound, CopiedIntoItsOwnSubKeyTheTreeIsCopiedAsItWas)
{
    struct Case {
        const char* name;
        int depth; // of the destination below the key copied
        LONG options;
    } cases[] = {
        {"into its sub-key", 1, -1}, {"into its sub-key's sub-key", 2, -1}, {"without values", 1, 3}};
    for (const Case& c : cases) {
        CComPtr<ISRegistryKey> key = newKey(), child, grandchild;
        key->put_LongValue(CComBSTR(u"Top"), 1);
        ASSERT_EQ(key->AddSubKey(CComBSTR(u"Child"), &child), S_OK);
        child->put_LongValue(CComBSTR(u"Middle"), 2);
        ASSERT_EQ(child->AddSubKey(CComBSTR(u"Grandchild"), &grandchild), S_OK);
        grandchild->put_LongValue(CComBSTR(u"Bottom"), 3);
        CComPtr<ISRegistryKey> expected = newKey();
        // A snapshot of the tree is taken by copying it into an unrelated key, before any copy
        // into its own tree.
        ASSERT_EQ(key->CopyTo(expected, c.options), S_OK);
        CComPtr<ISRegistryKey> destination = c.depth == 1 ? child : grandchild;
        // Copying the key into itself comes first and must succeed.
        ASSERT_EQ(invoke(key, keyCopyTo, DISPATCH_METHOD, {object(key), number(c.options)}), S_OK) << c.name;
        ASSERT_EQ(invoke(key, keyCopyTo, DISPATCH_METHOD, {object(destination), number(c.options)}), S_OK)
            << c.name;
        // The destination lies inside the tree being copied. Its contents equal the snapshot only
        // if the copy read the source before it began writing.
        EXPECT_EQ(saveXml(destination), saveXml(expected)) << c.name;
    }
}

// A key that several keys hold, level under level, is one key to every walk: saved once and
// referred to by its id, copied once, saved to the registry once.
TEST_F(settingsKeyLateBound, KeysHeldBySeveralParentsAreWalkedOnce)
{
    // With 24 levels, each holding the next one twice, an expansion that did not share keys would
    // reach 2^24 = 16777216 paths to the bottom key. A walk that visits each key once stays
    // linear.
    constexpr int depth = 24;
    const std::u16string type = u"QuarzelReports10.CommonControl";
    // Each level holds the next one twice: once whole, once by its id.
    std::u16string level = u"<RootKey>-2147483646</RootKey><RegValues/><Subkeys/>";
    // The document is built from the bottom up, so the deepest object gets id 24 and the top
    // level's children get id 1. Item B at each level only refers to the id that item A defines.
    for (int i = depth; i > 0; --i) {
        const std::u16string id = com::ToUtf16(std::to_string(i));
        level =
            u"<RootKey>-2147483646</RootKey><RegValues/><Subkeys><Item><SubKey>A</SubKey><Value xsi:type=\"" +
            type + u"\" id=\"" + id + u"\">" + level +
            u"</Value></Item><Item><SubKey>B</SubKey><Value id=\"" + id + u"\"/></Item></Subkeys>";
    }
    const std::u16string document = u"<" + type + u" xmlns=\"urn:quarzel:reports:10\" " +
                                    u"xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:type=\"" +
                                    type + u"\" version=\"2\">" + level + u"</" + type + u">";
    CComPtr<ISRegistryKey> key = newKey();
    CComBSTR documentText{std::u16string_view(document)};
    ASSERT_EQ(invoke(key, loadFromXml, DISPATCH_METHOD, {text(documentText)}), S_OK);
    CComPtr<ISRegistryKey> a, b;
    ASSERT_EQ(key->get_SubKey(CComBSTR(u"A"), &a), S_OK);
    ASSERT_EQ(key->get_SubKey(CComBSTR(u"B"), &b), S_OK);
    // Loading resolves a reference by id to the very object defined earlier, not to a copy.
    EXPECT_EQ(a.get(), b.get()) << "one key held twice";

    const std::u16string saved = saveXml(key);
    // The saved document is less than twice the size of the loaded one only if each shared key is
    // written once and referred to by its id after that.
    EXPECT_LT(saved.size(), document.size() * 2) << "each key is written once";
    CComPtr<ISRegistryKey> again = newKey();
    CComBSTR savedText{std::u16string_view(saved)};
    ASSERT_EQ(invoke(again, loadFromXml, DISPATCH_METHOD, {text(savedText)}), S_OK);
    // Reloading and saving again must give identical text, so the ids are written stably.
    EXPECT_EQ(saveXml(again), saved);

    // The same shape made by calls instead of a document.
    CComPtr<ISRegistryKey> built = newKey(), below = built;
    for (int i = 0; i < depth; ++i) {
        CComPtr<ISRegistryKey> next = newKey();
        // The same new key is put under A and under B, which builds by calls the same sharing the
        // document describes.
        for (const char16_t* name : {u"A", u"B"})
            ASSERT_EQ(invoke(below, subKey, DISPATCH_PROPERTYPUT, {text(CComBSTR(name)), object(next)}),
                      S_OK);
        below = next;
    }
    for (ISRegistryKey* tree : {key.get(), built.get()}) {
        walkTheTree(tree, "a tree of shared keys");
        CComPtr<ISRegistryKey> copy = newKey();
        // The copy of a shared tree must save to the same XML, so sharing is kept rather than
        // expanded.
        EXPECT_EQ(invoke(tree, keyCopyTo, DISPATCH_METHOD, {object(copy), number(-1)}), S_OK);
        EXPECT_EQ(saveXml(copy), saveXml(tree));
        CComBSTR company(u"SOFTWARE\\Elsewhere");
        // Putting the company key also walks the tree, and must end even though keys are shared.
        EXPECT_EQ(invoke(tree, keyCompanyKey, DISPATCH_PROPERTYPUT, {text(company)}), S_OK);
    }
}

// A sub-key name the registry cannot list back is refused; the longest it lists is kept.
TEST_F(settingsKeyLateBound, SubKeyNamesAreAsLongAsTheRegistryListsThem)
{
    CComPtr<ISRegistryKey> key = newKey();
    CComBSTR location(u"Names");
    ASSERT_EQ(invoke(key, keyName, DISPATCH_PROPERTYPUT, {text(location)}), S_OK);
    CComBSTR tooLong{std::u16string_view(std::u16string(600, u's'))};
    CComBSTR longest{std::u16string_view(std::u16string(511, u's'))};
    // A 600-character name is refused both by AddSubKey and by put SubKey, while 511 characters
    // are accepted.
    EXPECT_EQ(invoke(key, keyAddSubKey, DISPATCH_METHOD, {text(tooLong)}), E_INVALIDARG);
    EXPECT_EQ(invoke(key, subKey, DISPATCH_PROPERTYPUT, {text(tooLong), object(newKey())}), E_INVALIDARG);
    ASSERT_EQ(invoke(key, keyAddSubKey, DISPATCH_METHOD, {text(longest)}), S_OK);
    CComPtr<ISRegistryKey> sub;
    ASSERT_EQ(key->get_SubKey(longest, &sub), S_OK);
    sub->put_LongValue(CComBSTR(u"Kept"), 1);
    ASSERT_EQ(invoke(key, saveToRegistry, DISPATCH_METHOD, {}), S_OK);

    CComPtr<ISRegistryKey> fresh = newKey();
    ASSERT_EQ(fresh->put_KeyName(location), S_OK);
    // The sub-key with the 511-character name must be listed back from the registry under its full
    // name.
    ASSERT_EQ(invoke(fresh, keyLoadSubKeys, DISPATCH_METHOD, {}), S_OK);
    CComPtr<ISRegistryKey> found;
    EXPECT_EQ(fresh->get_SubKey(longest, &found), S_OK);
}

// An object is kept as a value only when it can be saved and made again from the document: a
// settings key that is not the key itself nor holds it.
TEST_F(settingsKeyLateBound, ObjectValuesAreKeysThatSaveAndLoadBack)
{
    CComPtr<ISRegistryKey> key = newKey(), held = newKey();
    held->put_LongValue(CComBSTR(u"Inner"), 3);
    // The recent-files object is a dispatch object that is not a settings key; it stands for
    // objects that cannot write themselves to the document.
    CComPtr<IDispatch> list = create<IDispatch>(kRecentFilesProgId);
    // The VARIANT points at the caller's IDispatch* variable, which must stay alive until the
    // invoke that uses it returns.
    auto byReference = [](IDispatch*& object) {
        VARIANT v{};
        v.vt = VT_BYREF | VT_DISPATCH;
        v.ppdispVal = &object;
        return v;
    };
    IDispatch* heldObject = held.get();
    IDispatch* itself = key.get();
    IDispatch* other = list.get();
    CComBSTR name(u"Object");
    struct Case {
        const char* name;
        VARIANT value;
        HRESULT put;
    } cases[] = {
        {"another key", byReference(heldObject), S_OK},
        {"the key itself", byReference(itself), E_INVALIDARG},
        {"an object that cannot write itself", byReference(other), E_INVALIDARG},
    };
    for (const Case& c : cases)
        EXPECT_EQ(invoke(key, valueMember, DISPATCH_PROPERTYPUT, {text(name), c.value}), c.put) << c.name;
    // The held key cannot take the key holding it as a sub-key either.
    EXPECT_EQ(invoke(held, subKey, DISPATCH_PROPERTYPUT, {text(name), object(key)}), E_INVALIDARG);

    const std::u16string saved = saveXml(key);
    CComPtr<ISRegistryKey> loaded = newKey();
    CComBSTR document{std::u16string_view(saved)};
    ASSERT_EQ(invoke(loaded, loadFromXml, DISPATCH_METHOD, {text(document)}), S_OK);
    // The loaded key must save the held key as a value again, to the same text.
    EXPECT_EQ(saveXml(loaded), saved);
    VARIANT copy{};
    constexpr DISPID cloneMember = 6;
    ASSERT_EQ(invoke(loaded, cloneMember, DISPATCH_METHOD, {}, &copy), S_OK);
    // Clone's result comes back as a dispatch object inside the VARIANT, and it must save to the
    // same text.
    EXPECT_EQ(saveXml(copy.pdispVal), saved);
    VariantClear(&copy);
}

// The typed members take a date as the value members convert one: its count of days.
TEST_F(settingsKeyLateBound, TypedMembersTakeADateAsItsDayCount)
{
    constexpr DISPID boolValue = 32, longValue = 33, doubleValue = 34;
    CComPtr<ISRegistryKey> key = newKey();
    CComBSTR name(u"When");
    struct Case {
        DISPID member;
        DATE given;
        // Every case is read back through DoubleValue, whichever typed member wrote it.
        double stored; // what DoubleValue then reads
    } cases[] = {
        {doubleValue, 45351.5625, 45351.5625},
        {longValue, 45351.75, 45352},
        {boolValue, 0.0, 0},
        {boolValue, 0.5, -1},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(invoke(key, c.member, DISPATCH_PROPERTYPUT, {text(name), date(c.given)}), S_OK)
            << c.member << " " << c.given;
        double back = 0;
        ASSERT_EQ(key->get_DoubleValue(name, &back), S_OK);
        EXPECT_EQ(back, c.stored) << c.member << " " << c.given;
    }
}

// The settings key written as XML and read back: the text of a new key and of a key with
// typed values and a sub-key, a fresh key loading it equal, and documents that must be
// refused without touching the key.
#include "settings_key_fixture.h"

#include "ruzo_zedu/lib/sregistrykey_interfaces.h"

#include "com/error_info.h"
#include "com/library.h"
#include "com/ptr.h"
#include "com/registry.h"
#include "com/runtime.h"

#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace
{
// The opening tag every saved key's document starts with; the tests compare whole saved texts
// against strings built from it, so its namespaces, attributes and their order must match the
// writer's output exactly.
constexpr char16_t rootOpen[] =
    u"<QuarzelReports10.CommonControl xmlns=\"urn:quarzel:reports:10\" "
    u"xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
    u"xsi:type=\"QuarzelReports10.CommonControl\" version=\"2\">";
constexpr char16_t rootClose[] = u"</QuarzelReports10.CommonControl>";

// Adds to the shared key fixture only a way to wrap element content in the document root, so each
// test writes just the part it cares about.
class settingsKeyXml : public SettingsKeyFixture
{
  protected:
    // Plain concatenation with no escaping: the content goes in as given, so a test can hand in
    // well-formed elements or deliberately broken ones.
    static std::u16string document(std::u16string_view content)
    {
        return rootOpen + std::u16string(content) + rootClose;
    }
};

// Reads the thread's current COM error object and returns it as "source|description"; when no
// error object is set, both halves stay empty and the result is just "|". GetErrorInfo also clears
// the object, so each call sees only what the last failing call left.
std::u16string errorDescription()
{
    CComPtr<IErrorInfo> info;
    CComBSTR description, source;
    if (GetErrorInfo(0, &info) == S_OK && info) {
        info->GetDescription(&description);
        info->GetSource(&source);
    }
    return std::u16string(source.view()) + u"|" + std::u16string(description.view());
}
} // namespace

// A key nobody has touched saves its default root and company path, and empty value and sub-key
// lists written as self-closing elements.
TEST_F(settingsKeyXml, ANewKeyWritesItsLocationAndEmptyContainers)
{
    CComPtr<ISRegistryKey> key = newKey();
    EXPECT_EQ(xmlOf(key),
              document(u"<RootKey>-2147483646</RootKey><CompanyKey>SOFTWARE\\Quarzel Group\\10.0</CompanyKey>"
                       u"<RegValues/><Subkeys/>"));
    // A null output pointer is refused with E_POINTER.
    EXPECT_EQ(key->SaveToXML(nullptr), E_POINTER);
}

// Values appear in the saved text sorted by name (Scale, Title, Visible, Width) whatever order
// they were put in, text is escaped ("&" becomes "&amp;"), and a sub-key carries the parent's
// location with its own name joined by a backslash.
TEST_F(settingsKeyXml, TypedValuesAndSubKeysRoundTripIntoAFreshKey)
{
    CComPtr<ISRegistryKey> key = newKey();
    key->put_KeyName(CComBSTR(u"Settings"));
    key->put_StringValue(CComBSTR(u"Title"), CComBSTR(u"Plan & A"));
    key->put_LongValue(CComBSTR(u"Width"), 5);
    key->put_DoubleValue(CComBSTR(u"Scale"), 2.5);
    key->put_BoolValue(CComBSTR(u"Visible"), VARIANT_TRUE);
    CComPtr<ISRegistryKey> grid;
    ASSERT_EQ(key->AddSubKey(CComBSTR(u"Grid"), &grid), S_OK);
    grid->put_LongValue(CComBSTR(u"Rows"), 12);

    const std::u16string saved = xmlOf(key);
    const std::u16string company =
        u"<RootKey>-2147483646</RootKey><CompanyKey>SOFTWARE\\Quarzel Group\\10.0</CompanyKey>";
    EXPECT_EQ(
        saved,
        document(company +
                 u"<KeyName>Settings</KeyName><RegValues>"
                 u"<RegValue><Name>Scale</Name><Value VariantType=\"Double\">2.5</Value></RegValue>"
                 u"<RegValue><Name>Title</Name><Value VariantType=\"String\">Plan &amp; A</Value></RegValue>"
                 u"<RegValue><Name>Visible</Name><Value VariantType=\"Boolean\">-1</Value></RegValue>"
                 u"<RegValue><Name>Width</Name><Value VariantType=\"Integer\">5</Value></RegValue>"
                 u"</RegValues><Subkeys><Item><SubKey>Grid</SubKey>"
                 u"<Value xsi:type=\"QuarzelReports10.CommonControl\" version=\"2\">" +
                 company +
                 u"<KeyName>Settings\\Grid</KeyName><RegValues><RegValue><Name>Rows</Name>"
                 u"<Value VariantType=\"Integer\">12</Value></RegValue></RegValues><Subkeys/></Value>"
                 u"</Item></Subkeys>"));

    // A fresh key, called by dispatch id as late-bound clients do.
    CComPtr<ISRegistryKey> fresh = newKey();
    // The saved text goes in as a single BSTR argument; DISPPARAMS lists arguments in reverse
    // order, which does not matter with only one.
    CComBSTR text{std::u16string_view(saved)};
    VARIANT argument{};
    argument.vt = VT_BSTR;
    argument.bstrVal = text;
    DISPPARAMS params{&argument, nullptr, 1, 0};
    // Member 51 is called as a method; the checks that follow require it to load the document,
    // since the fresh key must then save the same text.
    ASSERT_EQ(fresh->Invoke(51, GUID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(xmlOf(fresh), saved);
    // Each element type maps back to one variant type: String to VT_BSTR, Integer to VT_I4, Double
    // to VT_R8, Boolean to VT_BOOL.
    struct Expected {
        const char16_t* name;
        VARTYPE type;
    } expected[] = {{u"Title", VT_BSTR}, {u"Width", VT_I4}, {u"Scale", VT_R8}, {u"Visible", VT_BOOL}};
    for (const Expected& e : expected) {
        CComVariant value;
        ASSERT_EQ(fresh->get_Value(CComBSTR(e.name), &value), S_OK);
        EXPECT_EQ(value.vt, e.type) << com::ToUtf8(e.name);
    }
    CComPtr<ISRegistryKey> freshGrid;
    ASSERT_EQ(fresh->get_SubKey(CComBSTR(u"Grid"), &freshGrid), S_OK);
    ASSERT_TRUE(freshGrid);
    LONG rows = 0;
    EXPECT_EQ(freshGrid->get_LongValue(CComBSTR(u"Rows"), &rows), S_OK);
    EXPECT_EQ(rows, 12);
    CComBSTR gridName;
    freshGrid->get_KeyName(&gridName);
    EXPECT_EQ(gridName.view(), u"Settings\\Grid");

    // What the loaded key saves to the registry lands where the document says.
    ASSERT_EQ(fresh->SaveToRegistry(), S_OK);
    // Root key -2147483646 is HKEY_LOCAL_MACHINE (0x80000002 read as a signed 32-bit number), so
    // the sub-key's values land under the company path followed by the joined key name.
    EXPECT_EQ(com::registry::ReadString(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Quarzel Group\\10.0\\Settings\\Grid",
                                        u"Rows"),
              u"12");
}

// A load that succeeds replaces the key's values, sub-keys and location; a load that fails partway
// leaves all of them as they were.
TEST_F(settingsKeyXml, LoadingReplacesTheWholeContentAndRefusesEqualNames)
{
    CComPtr<ISRegistryKey> key = newKey();
    key->put_LongValue(CComBSTR(u"Old"), 1);
    key->AddSubKey(CComBSTR(u"OldKey"), nullptr);
    // Two values of one name (a key keeps one per name, whatever its case) are refused, saying
    // so, and the key stays as it was; one of them alone is taken.
    const std::u16string width1 =
        u"<RegValue><Name>Width</Name><Value VariantType=\"Integer\">1</Value></RegValue>";
    const std::u16string width2 =
        u"<RegValue><Name>WIDTH</Name><Value VariantType=\"Integer\">2</Value></RegValue>";
    // Two rounds: first a name that differs only in case (WIDTH), then an exact repeat of Width;
    // both must be refused.
    for (const std::u16string& second : {width2, width1}) {
        EXPECT_EQ(key->LoadFromXML(CComBSTR(std::u16string_view(
                      document(u"<RootKey>-2147483647</RootKey><KeyName>Mine</KeyName><RegValues>" + width1 +
                               second + u"</RegValues>")))),
                  E_INVALIDARG);
        // "<RegValue><Name>" is 16 characters, so substr(16, 5) takes the second name itself,
        // "WIDTH" in the first round and "Width" in the second, as the error text should name it.
        EXPECT_NE(lastError().find("two values named Width and " + com::ToUtf8(second.substr(16, 5))),
                  std::string::npos)
            << lastError();
        // The value put before the refused load can still be read, showing the key was left
        // untouched.
        LONG old = 0;
        EXPECT_EQ(key->get_LongValue(CComBSTR(u"Old"), &old), S_OK);
    }
    ASSERT_EQ(key->LoadFromXML(CComBSTR(std::u16string_view(
                  document(u"<RootKey>-2147483647</RootKey><KeyName>Mine</KeyName><RegValues>" + width1 +
                           u"</RegValues>")))),
              S_OK);
    LONG width = 0, root = 0;
    // Looking up "width" finds the value loaded as "Width": value names match regardless of case.
    EXPECT_EQ(key->get_LongValue(CComBSTR(u"width"), &width), S_OK);
    EXPECT_EQ(width, 1);
    // S_FALSE, not a failure, is what a missing value returns, so "Old" is gone after the load.
    EXPECT_EQ(key->get_LongValue(CComBSTR(u"Old"), &width), S_FALSE);
    CComPtr<ISRegistryKey> old;
    EXPECT_EQ(key->get_SubKey(CComBSTR(u"OldKey"), &old), S_FALSE);
    key->get_RootKey(&root);
    // -2147483647 is HKEY_CURRENT_USER (0x80000001 as a signed number), taken from the document in
    // place of the default root.
    EXPECT_EQ(root, -2147483647);
    CComBSTR company;
    key->get_CompanyKey(&company);
    EXPECT_EQ(company.view(), u"") << "a missing element reads as an empty text";

    // A document without a root element changes nothing; one without RegValues empties the values.
    ASSERT_EQ(key->LoadFromXML(CComBSTR(std::u16string_view(document(u"<RootKey>-2147483647</RootKey>")))),
              S_OK);
    // Width was loaded just before; a document without a RegValues element leaves the key with no
    // values, so it is gone too.
    EXPECT_EQ(key->get_LongValue(CComBSTR(u"Width"), &width), S_FALSE);
}

// Each document below is refused with a specific HRESULT, its error object starts with the
// expected text, and the key's saved text stays exactly what it was before.
TEST_F(settingsKeyXml, RefusedDocumentsLeaveTheKeyAsItWas)
{
    CComPtr<ISRegistryKey> key = newKey();
    key->put_KeyName(CComBSTR(u"Kept"));
    key->put_LongValue(CComBSTR(u"Width"), 5);
    key->AddSubKey(CComBSTR(u"Grid"), nullptr);
    const std::u16string before = xmlOf(key);
    const std::u16string root = u"<RootKey>-2147483646</RootKey>";
    // The error field holds the expected start of errorDescription's "source|description" text,
    // matched as a prefix.
    struct Case {
        std::u16string xml;
        HRESULT hr;
        const char16_t* error; // the start of "source|description"
    } cases[] = {
        {u"<Key>\n<RootKey>1</Key>", HRESULT(0xC00CE000 | 76), u"msxmldom|(2, 17): "},
        {document(root + u"<RegValues><RegValue><Name>Width</Name></RegValue></RegValues>"), E_UNEXPECTED,
         u""},
        {document(root + u"<Subkeys><Item><Value/></Item></Subkeys>"), E_UNEXPECTED, u""},
        {document(u"<RootKey>5</RootKey>"), E_INVALIDARG,
         u"Anagrid.so|The root key 5 is not a registry root."},
        {document(u"<RootKey>lots</RootKey>"), DISP_E_TYPEMISMATCH, u""},
        {document(root +
                  u"<RegValues><RegValue><Name>W</Name><Value VariantType=\"Integer\">x</Value></RegValue>"
                  u"</RegValues>"),
         DISP_E_TYPEMISMATCH, u""},
        {document(
             root +
             u"<Subkeys><Item><SubKey>Run</SubKey><Value xsi:type=\"Shell.Application\"/></Item></Subkeys>"),
         CLASS_E_CLASSNOTAVAILABLE, u"Anagrid.so|The XML type \"Shell.Application\" cannot be created here."},
        // Values that put Value refuses: a key holding one could not be copied or saved again.
        {document(
             root +
             u"<RegValues><RegValue><Name>W</Name><Value VariantType=\"Nothing\"/></RegValue></RegValues>"),
         E_INVALIDARG, u"Anagrid.so|A value of this type cannot be stored in a settings key."},
        {document(root +
                  u"<RegValues><RegValue><Name>W</Name><Value VariantType=\"Null\"/></RegValue></RegValues>"),
         E_INVALIDARG, u"Anagrid.so|A value of this type cannot be stored in a settings key."},
        {document(root +
                  u"<RegValues><RegValue><Name>W</Name><Value>lost text</Value></RegValue></RegValues>"),
         E_INVALIDARG, u"Anagrid.so|A value of this type cannot be stored in a settings key."},
        {document(
             root +
             u"<RegValues><RegValue><Name>W</Name><Value VariantType=\"Object\"/></RegValue></RegValues>"),
         E_INVALIDARG, u"Anagrid.so|A value of this type cannot be stored in a settings key."},
        {document(root +
                  u"<RegValues><RegValue><Name>W</Name><Value xsi:type=\"dateTime\">0-0-0T0:0:0.0</Value>"
                  u"</RegValue></RegValues>"),
         DISP_E_TYPEMISMATCH, u"Anagrid.so|The text \"0-0-0T0:0:0.0\" is not a date."},
        {document(root + u"<Subkeys><Item><SubKey>" + std::u16string(512, u's') +
                  u"</SubKey><Value/></Item></Subkeys>"),
         E_INVALIDARG, u"Anagrid.so|A sub-key name has at most 511 characters; this one has 512."},
    };
    // The same key is reused across all cases, so a single refused document that changed the key
    // would also show up in every later comparison.
    for (const Case& c : cases) {
        EXPECT_EQ(key->LoadFromXML(CComBSTR(std::u16string_view(c.xml))), c.hr) << com::ToUtf8(c.xml);
        // rfind with position 0 can only match at the start, so this checks that the error text
        // begins with the expected prefix.
        EXPECT_EQ(errorDescription().rfind(c.error, 0), 0u) << com::ToUtf8(errorDescription());
        EXPECT_EQ(xmlOf(key), before) << com::ToUtf8(c.xml);
    }
}

// The key saved first writes Width at the default company path. The second key loads only a root,
// so it has no company path or key name to delete, and the earlier value must still be there
// afterwards.
TEST_F(settingsKeyXml, AKeyWithoutLocationDeletesNothing)
{
    CComPtr<ISRegistryKey> placed = newKey();
    placed->put_LongValue(CComBSTR(u"Width"), 1);
    ASSERT_EQ(placed->SaveToRegistry(), S_OK);

    CComPtr<ISRegistryKey> key = newKey();
    ASSERT_EQ(key->LoadFromXML(CComBSTR(std::u16string_view(document(u"<RootKey>-2147483646</RootKey>")))),
              S_OK);
    EXPECT_TRUE(FAILED(key->DeleteRegistry()));
    EXPECT_EQ(com::registry::ReadString(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Quarzel Group\\10.0", u"Width"),
              u"1");
}

// Documents made by changing saved keys at random (a fixed seed, so every run tries the same
// ones): a refused document leaves the key as it was, an accepted one gives a key whose own
// text loads back equal, and nothing reads or writes outside its memory.
TEST_F(settingsKeyXml, RandomlyDamagedDocumentsAreRefusedOrLoadBackEqual)
{
    // A key with a value of each kind the writer handles, plus two levels of sub-keys, so random
    // edits have text, numbers, money, a date and nesting to damage. The results of these puts are
    // not checked.
    CComPtr<ISRegistryKey> full = newKey();
    full->put_KeyName(CComBSTR(u"Fuzz"));
    full->put_StringValue(CComBSTR(u"Title"), CComBSTR(u"<a & \"b\">"));
    full->put_LongValue(CComBSTR(u"Width"), -7);
    full->put_DoubleValue(CComBSTR(u"Scale"), 1e-300);
    full->put_BoolValue(CComBSTR(u"Visible"), VARIANT_FALSE);
    CComVariant money;
    money.vt = VT_CY;
    money.cyVal.int64 = -12345678;
    full->put_Value(CComBSTR(u"Price"), &money);
    CComVariant when;
    when.vt = VT_DATE;
    when.date = 45000.25;
    full->put_Value(CComBSTR(u"When"), &when);
    CComVariant nothing;
    nothing.vt = VT_NULL;
    full->put_Value(CComBSTR(u"Nothing"), &nothing);
    CComPtr<ISRegistryKey> grid, deep;
    full->AddSubKey(CComBSTR(u"Grid"), &grid);
    grid->put_LongValue(CComBSTR(u"Rows"), 12);
    grid->AddSubKey(CComBSTR(u"Deep"), &deep);
    deep->put_StringValue(CComBSTR(u"Name"), CComBSTR(u"x"));
    // Three starting documents: the full key, an empty new key, and a hand-written one whose
    // second item refers by id to the value declared in the first.
    const std::vector<std::u16string> seeds = {
        xmlOf(full), xmlOf(newKey()),
        document(
            u"<RootKey>-2147483646</RootKey><RegValues/><Subkeys><Item><SubKey>Five</SubKey>"
            u"<Value xsi:type=\"QuarzelReports10.CommonControl\" id=\"5\"><RootKey>-2147483646</RootKey>"
            u"<RegValues/></Value></Item><Item><SubKey>Again</SubKey><Value id=\"5\"/></Item></Subkeys>")};
    // Fragments inserted at random spots: markup characters, entities, numbers at their type
    // limits, id references, every type attribute a value may carry, and text outside the Basic
    // Multilingual Plane.
    const std::u16string pieces[] = {
        u"<", u">", u"/>", u"&", u"&amp;", u"&#0;", u"&#xFFFF;", u"\"", u"=", u"-", u"0", u"9",
        u"99999999999999999999999", u"1e309", u"NaN", u"-2147483648", u" id=\"5\"", u" id=\"1\"",
        u" VariantType=\"Decimal\"", u" VariantType=\"Object\"", u"<Value id=\"5\"/>", u"<Item>", u"</Item>",
        u"<Subkeys>", u"</Value>", u"<![CDATA[", u"<!DOCTYPE x [<!ENTITY e \"e\">]>", u"\u00e9",
        u"\U0001F600",
        // References by id chained through levels, and every type name a value may carry.
        u"<Item><SubKey>R</SubKey><Value id=\"5\"/></Item>", u" id=\"6\"", u"<Value id=\"6\"/>",
        u"<Item><SubKey>S</SubKey><Value xsi:type=\"QuarzelReports10.CommonControl\" "
        u"id=\"6\"><RootKey>1</RootKey>"
        u"<Subkeys><Item><SubKey>T</SubKey><Value id=\"5\"/></Item></Subkeys></Value></Item>",
        u" VariantType=\"Nothing\"", u" VariantType=\"Null\"", u" VariantType=\"Integer\"",
        u" VariantType=\"DateTime\"", u" VariantType=\"Currency\"", u" VariantType=\"Boolean\"",
        u" VariantType=\"String\"", u" xsi:type=\"dateTime\"", u"4294967295", u"-0", u"0-0-0T0:0:0.0"};
    // A fixed seed makes every run generate the same 1500 documents, so any failure can be
    // reproduced from the reported input number.
    std::mt19937 random(20261213);
    // Returns a value in [0, n); it returns 0 when n is 0 so an empty text never causes a modulo
    // by zero.
    auto below = [&random](size_t n) { return n == 0 ? 0 : static_cast<size_t>(random() % n); };
    // key takes every damaged document; again reloads whatever key saves after a successful load,
    // to check that its output loads back unchanged.
    CComPtr<ISRegistryKey> key = newKey(), again = newKey();
    // The text a refused load must leave unchanged; it moves forward only when a load succeeds.
    std::u16string before = xmlOf(key);
    constexpr int kInputs = 1500;
    int loaded = 0;
    for (int i = 0; i < kInputs; ++i) {
        std::u16string text = seeds[below(seeds.size())];
        // Each document gets 1 to 4 edits, each at a position from 0 up to and including the
        // text's length.
        for (size_t edits = 1 + below(4); edits > 0; --edits) {
            const size_t at = below(text.size() + 1);
            // below(5) yields 0 to 4; value 3 has no case of its own and falls to default.
            switch (below(5)) {
            case 0: // a piece put in
                text.insert(at, pieces[below(std::size(pieces))]);
                break;
            case 1: // a stretch taken out
                // erase stops at the end of the string, so a stretch that runs past the end just
                // removes everything after at.
                text.erase(at, 1 + below(40));
                break;
            case 2: // a stretch repeated elsewhere
                // At the end of the text substr returns nothing, so the insert adds nothing;
                // otherwise up to 200 characters starting at at are copied to a second random
                // position.
                text.insert(below(text.size() + 1), text.substr(at, 1 + below(200)));
                break;
            case 4: { // a value's type name changed for another
                static const std::u16string marker = u"VariantType=\"";
                static const char16_t* names[] = {u"String",   u"Integer", u"Boolean",  u"Double",
                                                  u"Currency", u"Decimal", u"DateTime", u"Object",
                                                  u"Nothing",  u"Null",    u"Long"};
                // Searches only from at onward; when no marker or closing quote follows, the text
                // is left as it is.
                const size_t found = text.find(marker, at);
                const size_t end =
                    found == std::u16string::npos ? found : text.find(u'"', found + marker.size());
                if (end != std::u16string::npos)
                    text.replace(found + marker.size(), end - found - marker.size(),
                                 names[below(std::size(names))]);
                break;
            }
            default: // one character changed
                if (at < text.size())
                    text[at] = static_cast<char16_t>(below(2) ? u' ' + below(95) : random());
                break;
            }
        }
        // A failed load must leave the key's saved text identical to the last accepted one.
        const HRESULT hr = key->LoadFromXML(CComBSTR(std::u16string_view(text)));
        if (FAILED(hr)) {
            ASSERT_EQ(xmlOf(key), before) << "input " << i << " was refused but changed the key";
            continue;
        }
        ++loaded;
        // An accepted load is allowed to change the key, so its new text becomes the baseline that
        // later refused loads must leave alone.
        before = xmlOf(key);
        ASSERT_EQ(again->LoadFromXML(CComBSTR(std::u16string_view(before))), S_OK) << "input " << i;
        // Whatever was accepted must save text that loads back into a second key and saves the
        // same text again.
        ASSERT_EQ(xmlOf(again), before) << "input " << i;
    }
    RecordProperty("inputs", kInputs);
    RecordProperty("loaded", loaded);
    // More than 75 of the 1500 inputs must load, so the test is not passing only because every
    // input is refused.
    EXPECT_GT(loaded, kInputs / 20) << "the changes should leave some documents loadable";
}

// Integer and Currency elements written by hand: their texts rounded once from the digits.
TEST_F(settingsKeyXml, NumberElementsAreRoundedOnceFromTheirDigits)
{
    // Each element's digits are rounded once, straight to the stored type. Going through a double
    // first would round twice: 1.4999999999999999999 would become 1.5 and then 2, and
    // -2.5000000000000000001 would become -2.5 and then -2 under round-half-even.
    const struct {
        const char16_t* type;
        const char16_t* text;
        VARTYPE vt;
        // For currency this is the value times 10000: 32568130215615273e-3 is 32568130215615.273,
        // giving 325681302156152730, and 0.00005000000000000001 gives 0.5000000000000001, which is
        // past half and rounds up to 1.
        LONGLONG whole; // the integer, or the currency's ten-thousandths
    } cases[] = {
        {u"Integer", u"1.4999999999999999999", VT_I4, 1},
        {u"Integer", u"-2.5000000000000000001", VT_I4, -3},
        {u"Integer", u"4294967295", VT_UI4, 4294967295},
        {u"Currency", u"32568130215615273e-3", VT_CY, 325681302156152730},
        {u"Currency", u"0.00005000000000000001", VT_CY, 1},
    };
    // 4294967295 does not fit a signed long, so it is stored as VT_UI4 rather than being wrapped
    // or clipped.
    for (const auto& c : cases) {
        const std::u16string xml =
            document(u"<RootKey>-2147483646</RootKey><CompanyKey>SOFTWARE</CompanyKey>"
                     u"<KeyName>Numbers</KeyName><RegValues><RegValue><Name>N</Name>"
                     u"<Value VariantType=\"" +
                     std::u16string(c.type) + u"\">" + c.text + u"</Value></RegValue></RegValues><Subkeys/>");
        CComPtr<ISRegistryKey> key = newKey();
        ASSERT_EQ(key->LoadFromXML(CComBSTR(std::u16string_view(xml))), S_OK)
            << com::ToUtf8(c.text) << " " << lastError();
        CComVariant value;
        ASSERT_EQ(key->get_Value(CComBSTR(u"N"), &value), S_OK);
        ASSERT_EQ(value.vt, c.vt) << com::ToUtf8(c.text);
        // Reads the member that matches the expected type, widening to LONGLONG; currency is
        // compared as its raw scaled integer.
        EXPECT_EQ(c.vt == VT_I4    ? value.lVal
                  : c.vt == VT_UI4 ? LONGLONG(value.ulVal)
                                   : value.cyVal.int64,
                  c.whole)
            << com::ToUtf8(c.text);
    }
}

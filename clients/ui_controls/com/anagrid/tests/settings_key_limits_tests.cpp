// Every way a text or a tree enters a settings key (put, XML, registry) against every way it
// leaves: a tree that put accepts comes back equal through XML and through the registry, and
// a text or name that put refuses is refused by every load too, with a description, leaving
// the key as it was.
#include "settings_key_fixture.h"

#include "com/registry.h"

#include <rapidcheck.h>

#include <functional>

#include <string>
#include <vector>

namespace
{
constexpr std::size_t longestText = 10'000'000;

class settingsKeyLimits : public SettingsKeyFixture
{
  protected:
    // The tree's XML loaded into a fresh key.
    CComPtr<ISRegistryKey> loadedFromXml(ISRegistryKey* saved)
    {
        CComPtr<ISRegistryKey> fresh = newKey();
        EXPECT_EQ(fresh->LoadFromXML(CComBSTR(std::u16string_view(xmlOf(saved)))), S_OK) << lastError();
        return fresh;
    }
    static CComBSTR bstr(std::u16string_view text) { return CComBSTR(text); }
};

// A generated value: what is put, and through which member.
struct GeneratedValue {
    enum Kind { Text, Long, Double, Bool } kind = Text;
    std::u16string name;
    std::u16string text;
    int number = 0;
    double real = 0;
};

struct GeneratedTree {
    std::vector<GeneratedValue> values;
    std::vector<std::pair<std::u16string, GeneratedTree>> subKeys;
};

// Pieces that texts and names are made of: siblings in another case, markup that looks like
// CDATA or a comment, line ends XML rewrites, characters beyond the first plane, and the
// characters no saved key can carry (controls, halves of surrogate pairs, non-characters).
rc::Gen<std::u16string> piece()
{
    static const std::vector<std::u16string> pieces = {
        u"Grid",
        u"grid",
        u"GRID",
        u"Width",
        u"<![CDATA[x]]>",
        u"]]>",
        u"<!--c-->",
        u"&amp;",
        u"&e;",
        u"<a/>",
        u"\r\n",
        u"\r",
        u"\t",
        u" ",
        u"\\",
        u"\u00e9\u20ac",
        u"\U0001F600",
        std::u16string(1, char16_t(0xD800)),
        std::u16string(1, char16_t(0xDC00)),
        std::u16string(1, u'\0'),
        u"\x01",
        u"\x1f",
        u"\xfffe",
    };
    return rc::gen::elementOf(pieces);
}

rc::Gen<std::u16string> joined(int most)
{
    return rc::gen::exec([most] {
        std::u16string text;
        for (int n = *rc::gen::inRange(0, most + 1); n > 0; --n)
            text += *piece();
        return text;
    });
}

// Names about as long as the registry lists, and texts of every size up to a bound.
rc::Gen<std::u16string> longRun(int from, int to)
{
    return rc::gen::map(rc::gen::inRange(from, to + 1),
                        [](int n) { return std::u16string(size_t(n), u'n'); });
}

rc::Gen<std::u16string> name()
{
    return rc::gen::weightedOneOf<std::u16string>({
        {6, rc::gen::elementOf(std::vector<std::u16string>{u"Grid", u"grid", u"GRID", u"Width", u"WIDTH"})},
        {6, rc::gen::resize(
                3, rc::gen::container<std::u16string>(rc::gen::elementOf(std::u16string(u"aB\\ <&"))))},
        {4, joined(2)},
        {1, longRun(509, 513)},
    });
}

rc::Gen<std::u16string> text()
{
    return rc::gen::weightedOneOf<std::u16string>({
        {6, joined(3)},
        {1,
         rc::gen::map(rc::gen::pair(longRun(0, 5000), joined(2)),
                      [](const std::pair<std::u16string, std::u16string>& p) { return p.first + p.second; })},
    });
}

rc::Gen<GeneratedValue> value()
{
    return rc::gen::build<GeneratedValue>(
        rc::gen::set(&GeneratedValue::kind, rc::gen::element(GeneratedValue::Text, GeneratedValue::Long,
                                                             GeneratedValue::Double, GeneratedValue::Bool)),
        rc::gen::set(&GeneratedValue::name, name()), rc::gen::set(&GeneratedValue::text, text()),
        rc::gen::set(&GeneratedValue::number, rc::gen::arbitrary<int>()),
        rc::gen::set(&GeneratedValue::real, rc::gen::arbitrary<double>()));
}

rc::Gen<GeneratedTree> tree(int levels)
{
    return rc::gen::exec([levels] {
        GeneratedTree t;
        for (int n = *rc::gen::inRange(0, 4); n > 0; --n)
            t.values.push_back(*value());
        if (levels > 0)
            for (int n = *rc::gen::inRange(0, 3); n > 0; --n)
                t.subKeys.emplace_back(*name(), *tree(levels - 1));
        return t;
    });
}

HRESULT put(ISRegistryKey* key, const GeneratedValue& v)
{
    const CComBSTR n{std::u16string_view(v.name)};
    switch (v.kind) {
    case GeneratedValue::Text:
        return key->put_StringValue(n, CComBSTR(std::u16string_view(v.text)));
    case GeneratedValue::Long:
        return key->put_LongValue(n, v.number);
    case GeneratedValue::Double:
        return key->put_DoubleValue(n, v.real);
    case GeneratedValue::Bool:
        return key->put_BoolValue(n, v.number % 2 ? VARIANT_TRUE : VARIANT_FALSE);
    }
    return E_FAIL;
}
} // namespace

// A change that is refused says why and leaves the key as it was.
#define RC_ACCEPTED_OR_REFUSED(key, call)                                                                    \
    [&] {                                                                                                    \
        const std::u16string before = xmlOf(key);                                                            \
        const HRESULT hr = (call);                                                                           \
        RC_ASSERT(hr == S_OK || hr == E_INVALIDARG);                                                         \
        if (hr != S_OK) {                                                                                    \
            RC_ASSERT(!lastError().empty());                                                                 \
            RC_ASSERT(xmlOf(key) == before);                                                                 \
        }                                                                                                    \
        return hr == S_OK;                                                                                   \
    }()

TEST_F(settingsKeyLimits, TreesThatPutAcceptsComeBackEqualThroughXmlAndTheRegistry)
{
    int place = 0;
    const bool held = rc::check([&] {
        const std::u16string own = u"Limits" + com::ToUtf16(std::to_string(place++));
        const std::u16string location = *name();
        const GeneratedTree generated = *tree(2);
        CComPtr<ISRegistryKey> root = newKey();
        RC_ASSERT(root->put_KeyName(bstr(own)) == S_OK);
        RC_ACCEPTED_OR_REFUSED(root, root->put_KeyName(bstr(own + u"\\" + location)));
        std::vector<std::pair<CComPtr<ISRegistryKey>, const GeneratedTree*>> pending{{root, &generated}};
        while (!pending.empty()) {
            const auto [key, wanted] = pending.back();
            pending.pop_back();
            for (const GeneratedValue& v : wanted->values)
                RC_ACCEPTED_OR_REFUSED(key, put(key, v));
            for (const auto& [subName, subTree] : wanted->subKeys) {
                CComPtr<ISRegistryKey> sub;
                if (RC_ACCEPTED_OR_REFUSED(key, key->AddSubKey(bstr(subName), &sub)))
                    pending.emplace_back(sub, &subTree);
            }
        }
        const std::u16string xml = xmlOf(root);
        RC_ASSERT(xmlOf(loadedFromXml(root)) == xml);
        CComPtr<ISRegistryKey> clone;
        RC_ASSERT(root->Clone(&clone) == S_OK);
        RC_ASSERT(xmlOf(clone) == xml);
        RC_ASSERT(root->SaveToRegistry() == S_OK);
        RC_ASSERT(registryView(readFromRegistry(root)) == registryView(root));
    });
    EXPECT_TRUE(held);
}

// The longest text a key holds saves and loads back; one character more is refused when put,
// and when it is read from the registry.
TEST_F(settingsKeyLimits, TheLongestTextComesBackAndALongerOneIsRefusedWhereverItEnters)
{
    CComPtr<ISRegistryKey> key = newKey();
    ASSERT_EQ(key->put_KeyName(bstr(u"Longest")), S_OK);
    const std::u16string longest(longestText, u'x');
    ASSERT_EQ(key->put_StringValue(bstr(u"Text"), bstr(longest)), S_OK) << lastError();
    EXPECT_EQ(key->put_StringValue(bstr(u"Longer"), bstr(longest + u"x")), E_INVALIDARG);
    EXPECT_NE(lastError().find("10000000"), std::string::npos) << lastError();
    // With its markup, the document is longer than the parser's own limit on a document.
    CComPtr<ISRegistryKey> loaded = loadedFromXml(key);
    CComBSTR read;
    ASSERT_EQ(loaded->get_StringValue(bstr(u"Text"), &read), S_OK);
    EXPECT_EQ(read.view(), longest);

    // Another program writes a longer text where the key is saved.
    ASSERT_EQ(com::registry::WriteString(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Quarzel Group\\10.0\\Longest",
                                         u"Text", longest + u"x"),
              ERROR_SUCCESS);
    CComPtr<ISRegistryKey> reader = newKey();
    ASSERT_EQ(reader->put_KeyName(bstr(u"Longest")), S_OK);
    EXPECT_EQ(reader->LoadFromRegistry(), E_INVALIDARG);
    EXPECT_NE(lastError().find("10000000"), std::string::npos) << lastError();
    CComPtr<IEnumBSTR> names;
    ASSERT_EQ(reader->EnumValueName(&names), S_OK);
    CComBSTR first;
    EXPECT_EQ(names->Next(1, &first, nullptr), S_FALSE) << "nothing is loaded";
}

namespace
{
std::u16string document(const std::u16string& content, const std::u16string& before = u"")
{
    const std::u16string type = u"QuarzelReports10.CommonControl";
    return before + u"<" + type +
           u" xmlns=\"urn:quarzel:reports:10\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           u"xsi:type=\"" +
           type + u"\" version=\"2\"><RootKey>-2147483646</RootKey>" + content + u"</" + type + u">";
}

std::u16string withValue(const std::u16string& name, const std::u16string& value,
                         const std::u16string& type = u"String")
{
    return document(u"<KeyName>Doc</KeyName><RegValues><RegValue><Name>" + name +
                    u"</Name><Value VariantType=\"" + type + u"\">" + value +
                    u"</Value></RegValue></RegValues>");
}

std::u16string withSubKeys(const std::u16string& first, const std::u16string& second)
{
    auto item = [](const std::u16string& name) {
        return u"<Item><SubKey>" + name +
               u"</SubKey><Value xsi:type=\"QuarzelReports10.CommonControl\"><RootKey>-2147483646</RootKey>"
               u"</Value></Item>";
    };
    return document(u"<KeyName>Doc</KeyName><Subkeys>" + item(first) + item(second) + u"</Subkeys>");
}
} // namespace

// Every text of a document is read whole, through CDATA sections, comments and processing
// instructions; a text that is not one text, or that put refuses, refuses the document.
TEST_F(settingsKeyLimits, DocumentsLoadWithEveryTextWholeOrAreRefused)
{
    const std::u16string lone(1, char16_t(0xD800));
    struct Case {
        const char* name;
        std::u16string document;
        std::u16string valueName; // empty: the document is refused
        std::u16string text;      // the value's text form once loaded
    } cases[] = {
        {"text, CDATA, text", withValue(u"V", u"abc<![CDATA[def]]>ghi"), u"V", u"abcdefghi"},
        {"a comment first", withValue(u"V", u"<!--c-->abcdef"), u"V", u"abcdef"},
        {"a processing instruction between", withValue(u"V", u"ab<?p x?>cd"), u"V", u"abcd"},
        {"markup in CDATA", withValue(u"V", u"<![CDATA[<a>&amp;]]>"), u"V", u"<a>&amp;"},
        {"a name in pieces", withValue(u"N<!--x-->a<![CDATA[me]]>", u"1"), u"Name", u"1"},
        {"an Integer in pieces", withValue(u"V", u"4<!--x-->2", u"Integer"), u"V", u"42"},
        {"a line end written as a reference", withValue(u"V", u"a&#13;&#10;b"), u"V", u"a\r\nb"},
        {"an entity declared in the document",
         withValue(u"V", u"&e;", u"Integer").insert(0, u"<!DOCTYPE x [<!ENTITY e \"42\">]>"), u"", u""},
        {"an entity declared nowhere", withValue(u"V", u"&e;"), u"", u""},
        {"an element inside a text", withValue(u"V", u"ab<b/>cd"), u"", u""},
        {"an element inside a name", withValue(u"a<b/>", u"1"), u"", u""},
        {"half of a surrogate pair in a value", withValue(u"V", u"a" + lone), u"", u""},
        {"half of a surrogate pair in a name", withValue(lone, u"1"), u"", u""},
        {"half of a surrogate pair in a comment", withValue(u"V", u"<!--" + lone + u"-->1"), u"", u""},
        {"a control character by reference", withValue(u"V", u"a&#1;b"), u"", u""},
        {"a NUL", withValue(u"V", std::u16string(u"a\0b", 3)), u"", u""},
        {"a sub-key name in pieces, then one in another case", withSubKeys(u"ab<![CDATA[cd]]>", u"ABCD"), u"",
         u""},
        {"a sub-key name of 512 characters", withSubKeys(std::u16string(512, u's'), u"t"), u"", u""},
        {"a key name part of 600 characters",
         document(u"<KeyName>Doc\\" + std::u16string(600, u'k') + u"</KeyName>"), u"", u""},
    };
    for (const Case& c : cases) {
        CComPtr<ISRegistryKey> key = newKey();
        ASSERT_EQ(key->put_StringValue(bstr(u"Kept"), bstr(u"yes")), S_OK);
        const std::u16string before = xmlOf(key);
        const HRESULT hr = key->LoadFromXML(bstr(c.document));
        if (c.valueName.empty()) {
            EXPECT_TRUE(FAILED(hr)) << c.name;
            EXPECT_FALSE(lastError().empty()) << c.name;
            EXPECT_EQ(xmlOf(key), before) << c.name;
            continue;
        }
        ASSERT_EQ(hr, S_OK) << c.name << " " << lastError();
        CComBSTR text;
        EXPECT_EQ(key->get_StringValue(bstr(c.valueName), &text), S_OK) << c.name;
        EXPECT_EQ(text.view(), c.text) << c.name;
    }
    // A sub-key name read whole, and an exact duplicate dropped.
    CComPtr<ISRegistryKey> key = newKey();
    ASSERT_EQ(key->LoadFromXML(bstr(withSubKeys(u"ab<![CDATA[cd]]>", u"abcd"))), S_OK) << lastError();
    CComPtr<IEnumBSTR> names;
    ASSERT_EQ(key->EnumSubKeyName(&names), S_OK);
    std::vector<std::u16string> read;
    for (CComBSTR n; names->Next(1, &n, nullptr) == S_OK; n = CComBSTR())
        read.emplace_back(n.view());
    EXPECT_EQ(read, std::vector<std::u16string>{u"abcd"});
}

// A registry text that put refuses, written there by another program into a key or into one
// of its sub-keys, refuses the load and leaves the whole tree as it was.
TEST_F(settingsKeyLimits, RegistryTextsThatPutRefusesAreRefusedAtLoad)
{
    struct Case {
        const char* name;
        std::u16string text;
        bool inSubKey;
    } cases[] = {
        {"a NUL inside", std::u16string(u"ab\0cd", 5), false},
        {"a NUL inside, in a sub-key", std::u16string(u"ab\0cd", 5), true},
        {"half of a surrogate pair", std::u16string{u'a', char16_t(0xDC00)}, false},
        {"a control character, in a sub-key", u"a\x02", true},
        {"U+FFFF", u"\xffff", false},
    };
    int index = 0;
    for (const Case& c : cases) {
        const std::u16string place = u"Refused" + com::ToUtf16(std::to_string(index++));
        CComPtr<ISRegistryKey> key = newKey(), sub;
        ASSERT_EQ(key->put_KeyName(bstr(place)), S_OK);
        ASSERT_EQ(key->AddSubKey(bstr(u"Sub"), &sub), S_OK);
        ASSERT_EQ(key->put_StringValue(bstr(u"Top"), bstr(u"old")), S_OK);
        ASSERT_EQ(sub->put_StringValue(bstr(u"Inner"), bstr(u"old")), S_OK);
        ASSERT_EQ(key->SaveToRegistry(), S_OK);
        ASSERT_EQ(com::registry::WriteString(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Quarzel Group\\10.0\\" + place,
                                             u"Top", u"new"),
                  ERROR_SUCCESS);
        const std::u16string badKey =
            u"SOFTWARE\\Quarzel Group\\10.0\\" + place + (c.inSubKey ? u"\\Sub" : u"");
        ASSERT_EQ(com::registry::WriteString(HKEY_LOCAL_MACHINE, badKey, u"Bad", c.text), ERROR_SUCCESS);
        const std::u16string before = xmlOf(key);
        EXPECT_EQ(key->LoadFromRegistry(), E_INVALIDARG) << c.name;
        EXPECT_FALSE(lastError().empty()) << c.name;
        EXPECT_EQ(xmlOf(key), before) << c.name << ": nothing is loaded";
    }
    // A text that ends with more than one terminator is read without them.
    CComPtr<ISRegistryKey> key = newKey();
    ASSERT_EQ(key->put_KeyName(bstr(u"Terminated")), S_OK);
    ASSERT_EQ(com::registry::WriteString(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Quarzel Group\\10.0\\Terminated",
                                         u"T", std::u16string(u"ab\0\0", 4)),
              ERROR_SUCCESS);
    ASSERT_EQ(key->LoadFromRegistry(), S_OK) << lastError();
    CComBSTR text;
    ASSERT_EQ(key->get_StringValue(bstr(u"T"), &text), S_OK);
    EXPECT_EQ(text.view(), u"ab");
}

// Names the registry would merge with a sibling's, or could not list, are refused where they
// are given; the longest that it lists are taken and listed back.
TEST_F(settingsKeyLimits, NamesTheRegistryCannotKeepApartOrListAreRefusedWhereGiven)
{
    const std::u16string longest(511, u'p'), tooLong(512, u'p');
    CComPtr<ISRegistryKey> key = newKey(), grid;
    ASSERT_EQ(key->put_KeyName(bstr(u"Names")), S_OK);
    ASSERT_EQ(key->AddSubKey(bstr(u"Grid"), &grid), S_OK);
    ASSERT_EQ(grid->put_StringValue(bstr(u"Colour"), bstr(u"Blue")), S_OK);
    struct Case {
        const char* name;
        std::function<HRESULT()> call;
        HRESULT expected;
    } cases[] = {
        {"a new sub-key in another case", [&] { return key->AddSubKey(bstr(u"grid"), nullptr); },
         E_INVALIDARG},
        {"a sub-key put in another case", [&] { return key->put_SubKey(bstr(u"GRID"), newKey()); },
         E_INVALIDARG},
        {"the same sub-key name again", [&] { return key->AddSubKey(bstr(u"Grid"), nullptr); }, S_OK},
        {"a letter beyond ASCII in another case", [&] { return key->AddSubKey(bstr(u"\u00c9"), nullptr); },
         S_OK},
        {"... and its other case, which the registry keeps apart",
         [&] { return key->AddSubKey(bstr(u"\u00e9"), nullptr); }, S_OK},
        {"a key name part as long as the registry lists",
         [&] { return newKey()->put_KeyName(bstr(u"Names\\" + longest)); }, S_OK},
        {"a key name part longer", [&] { return newKey()->put_KeyName(bstr(u"Names\\" + tooLong)); },
         E_INVALIDARG},
        {"a company key part longer",
         [&] { return newKey()->put_CompanyKey(bstr(u"SOFTWARE\\" + tooLong + u"\\x")); }, E_INVALIDARG},
        {"a sub-key name longer", [&] { return key->AddSubKey(bstr(tooLong), nullptr); }, E_INVALIDARG},
        {"a sub-key name as long as the registry lists",
         [&] { return key->AddSubKey(bstr(longest), nullptr); }, S_OK},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.call(), c.expected) << c.name;
        if (FAILED(c.expected)) {
            EXPECT_FALSE(lastError().empty()) << c.name;
        }
    }
    ASSERT_EQ(key->SaveToRegistry(), S_OK);
    // The registry lists every sub-key back; one spelt otherwise in memory is the same key.
    CComPtr<ISRegistryKey> reader = newKey(), other;
    ASSERT_EQ(reader->put_KeyName(bstr(u"Names")), S_OK);
    ASSERT_EQ(reader->AddSubKey(bstr(u"GRID"), &other), S_OK);
    ASSERT_EQ(reader->LoadSubKeys(), S_OK) << lastError();
    CComPtr<IEnumBSTR> names;
    ASSERT_EQ(reader->EnumSubKeyName(&names), S_OK);
    std::vector<std::u16string> listed;
    for (CComBSTR n; names->Next(1, &n, nullptr) == S_OK; n = CComBSTR())
        listed.emplace_back(n.view());
    EXPECT_EQ(listed, (std::vector<std::u16string>{u"GRID", longest, u"\u00c9", u"\u00e9"}));
    ASSERT_EQ(reader->LoadFromRegistry(), S_OK);
    CComBSTR colour;
    EXPECT_EQ(other->get_StringValue(bstr(u"Colour"), &colour), S_OK);
    EXPECT_EQ(colour.view(), u"Blue");
}

namespace
{
constexpr double firstDay = -657434.0, lastDay = 2958465.0, millisecondsPerDay = 86400000.0;

// Dates on a whole millisecond, dates between two, times of day before day 0 written as
// negative numbers, and dates just outside the years a key holds.
rc::Gen<double> date()
{
    const auto day = rc::gen::inRange<int>(int(firstDay), int(lastDay) + 1);
    return rc::gen::oneOf(
        rc::gen::map(rc::gen::pair(day, rc::gen::inRange<int>(0, int(millisecondsPerDay))),
                     [](const std::pair<int, int>& p) {
                         const double fraction = p.second / millisecondsPerDay;
                         return p.first >= 0 ? p.first + fraction : p.first - fraction;
                     }),
        rc::gen::map(rc::gen::pair(day, rc::gen::inRange<int64_t>(0, int64_t(1) << 52)),
                     [](const std::pair<int, int64_t>& p) { return p.first + double(p.second) / 0x1p52; }),
        rc::gen::map(rc::gen::inRange<int>(1, 1000), [](int n) { return -n / 1000.0; }),
        rc::gen::element(firstDay - 0.5, lastDay + 1.0, firstDay, lastDay + 0.5));
}
} // namespace

// A date put into a key loads back as the same date, or is refused when it is put.
TEST_F(settingsKeyLimits, DatesComeBackEqualThroughXmlOrAreRefusedWhenPut)
{
    const bool held = rc::check([&] {
        const double when = *date();
        CComPtr<ISRegistryKey> key = newKey();
        VARIANT value{};
        value.vt = VT_DATE;
        value.date = when;
        if (!RC_ACCEPTED_OR_REFUSED(key, key->put_Value(bstr(u"When"), &value)))
            return;
        CComVariant back;
        RC_ASSERT(loadedFromXml(key)->get_Value(bstr(u"When"), &back) == S_OK);
        RC_ASSERT(back.vt == VT_DATE);
        RC_ASSERT(back.date == when);
    });
    EXPECT_TRUE(held);
}

// A sub-key name that put refuses, made in the registry by another program beside names a
// key takes, refuses LoadSubKeys and leaves the key as it was: no sibling is taken either.
TEST_F(settingsKeyLimits, RegistrySubKeyNamesThatPutRefusesLeaveTheKeyAsItWas)
{
    struct Case {
        const char* name;
        std::u16string subKey;
    } cases[] = {
        {"a control character", u"b\x01"},
        {"U+FFFF", u"b\xffff"},
        {"a control character, first", u"\x02"},
    };
    int index = 0;
    for (const Case& c : cases) {
        const std::u16string place = u"RefusedNames" + com::ToUtf16(std::to_string(index++));
        const std::u16string path = u"SOFTWARE\\Quarzel Group\\10.0\\" + place;
        for (const std::u16string& subKey : {std::u16string(u"a"), c.subKey, std::u16string(u"c")})
            ASSERT_EQ(com::registry::WriteString(HKEY_LOCAL_MACHINE, path + u"\\" + subKey, u"V", u"1"),
                      ERROR_SUCCESS)
                << c.name;
        CComPtr<ISRegistryKey> key = newKey();
        ASSERT_EQ(key->put_KeyName(bstr(place)), S_OK);
        const std::u16string before = xmlOf(key);
        EXPECT_EQ(key->LoadSubKeys(), E_INVALIDARG) << c.name;
        EXPECT_FALSE(lastError().empty()) << c.name;
        EXPECT_EQ(xmlOf(key), before) << c.name << ": no sub-key is taken";
    }
}

// A copy that the destination cannot take whole, because it would grow too deep or hold
// itself, is refused before the destination is touched.
TEST_F(settingsKeyLimits, ACopyTheDestinationCannotTakeWholeLeavesItAsItWas)
{
    // `levels` keys below a new key, the deepest returned in `bottom`.
    auto chain = [this](int levels, CComPtr<ISRegistryKey>& bottom) {
        CComPtr<ISRegistryKey> top = newKey();
        bottom = top;
        for (int level = 0; level < levels; ++level) {
            CComPtr<ISRegistryKey> next;
            EXPECT_EQ(bottom->AddSubKey(bstr(u"k"), &next), S_OK);
            bottom = next;
        }
        return top;
    };
    CComPtr<ISRegistryKey> deep;
    const CComPtr<ISRegistryKey> deepTop = chain(82, deep);
    CComPtr<ISRegistryKey> tenBelow;
    const CComPtr<ISRegistryKey> tenLevels = chain(10, tenBelow);
    // A source whose value holds the destination's holder.
    CComPtr<ISRegistryKey> holder = newKey(), held;
    ASSERT_EQ(holder->AddSubKey(bstr(u"Held"), &held), S_OK);
    CComPtr<ISRegistryKey> holdingSource = newKey(), holdingBelow;
    ASSERT_EQ(holdingSource->AddSubKey(bstr(u"Below"), &holdingBelow), S_OK);
    VARIANT byReference{};
    byReference.vt = VT_UNKNOWN | VT_BYREF;
    IUnknown* holderUnknown = holder.get();
    byReference.ppunkVal = &holderUnknown;
    ASSERT_EQ(holdingBelow->put_Value(bstr(u"Holder"), &byReference), S_OK) << lastError();
    struct Case {
        const char* name;
        ISRegistryKey* source;
        ISRegistryKey* destination;
        LONG options;
    } cases[] = {
        {"sub-keys too deep below the destination", tenLevels, deep, -1},
        {"sub-keys too deep, without values", tenLevels, deep, caRegistryKeyCopySubKeys},
        {"a key held by a value, too deep", holdingSource, deep, -1},
        {"a value holding the destination", holdingSource, held, -1},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(c.destination->put_LongValue(bstr(u"Kept"), 1), S_OK);
        const std::u16string before = xmlOf(c.destination);
        EXPECT_EQ(c.source->CopyTo(c.destination, c.options), E_INVALIDARG) << c.name;
        EXPECT_FALSE(lastError().empty()) << c.name;
        EXPECT_EQ(xmlOf(c.destination), before) << c.name;
    }
    // Without the sub-keys the same copy fits.
    EXPECT_EQ(tenLevels->CopyTo(deep, caRegistryKeyCopyValues), S_OK) << lastError();
}

// A registry value that a key cannot take whole, written by another program (bytes that are
// no text, a text of an odd number of bytes, a number of another size), refuses the load and
// leaves the key as it was; texts and numbers of four bytes load.
TEST_F(settingsKeyLimits, RegistryValuesAKeyCannotTakeWholeAreRefusedAtLoad)
{
    struct Case {
        const char* name;
        DWORD type;
        std::vector<BYTE> data;
        const char16_t* loaded; // null: the load is refused
    } cases[] = {
        {"bytes", REG_BINARY, {'a', 0, 'b', 0}, nullptr},
        {"bytes ending with zeros", REG_BINARY, {'a', 0, 0, 0}, nullptr},
        {"a text of an odd number of bytes", REG_SZ, {'a', 0, 'b'}, nullptr},
        {"a number of eight bytes", REG_DWORD, {1, 0, 0, 0, 0, 0, 0, 0}, nullptr},
        {"a number of two bytes", REG_DWORD, {1, 0}, nullptr},
        {"a text with variables", REG_EXPAND_SZ, {'%', 0, 'a', 0, '%', 0, 0, 0}, u"%a%"},
        {"a number", REG_DWORD, {42, 0, 0, 0}, u"42"},
    };
    int index = 0;
    for (const Case& c : cases) {
        const std::u16string place = u"Typed" + com::ToUtf16(std::to_string(index++));
        CComPtr<ISRegistryKey> key = newKey();
        ASSERT_EQ(key->put_KeyName(bstr(place)), S_OK);
        ASSERT_EQ(key->put_StringValue(bstr(u"Kept"), bstr(u"old")), S_OK);
        HKEY written = 0;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, (u"SOFTWARE\\Quarzel Group\\10.0\\" + place).c_str(), 0,
                                  nullptr, 0, KEY_ALL_ACCESS, nullptr, &written, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExW(written, u"V", 0, c.type, c.data.data(), DWORD(c.data.size())),
                  ERROR_SUCCESS);
        RegCloseKey(written);
        const std::u16string before = xmlOf(key);
        const HRESULT hr = key->LoadFromRegistry();
        if (!c.loaded) {
            EXPECT_EQ(hr, E_INVALIDARG) << c.name;
            EXPECT_FALSE(lastError().empty()) << c.name;
            EXPECT_EQ(xmlOf(key), before) << c.name;
            continue;
        }
        ASSERT_EQ(hr, S_OK) << c.name << " " << lastError();
        CComBSTR text;
        EXPECT_EQ(key->get_StringValue(bstr(u"V"), &text), S_OK) << c.name;
        EXPECT_EQ(text.view(), std::u16string_view(c.loaded)) << c.name;
    }
}

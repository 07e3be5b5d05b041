// Settings keys at the edges of what they hold: two threads joining each other's keys at
// once, texts of every kind in every place a key keeps text, and trees as deep as a key may
// grow. What a key takes saves and loads back equal, through XML and through the registry;
// the rest is refused when it is put, with a description, and leaves the key as it was.
#include "settings_key_fixture.h"

#include "ruzo_zedu/lib/sregistrykey_interfaces.h"
#include "ruzo_zedu/lib/xml_interfaces.h"
#include "settings_key_members.h"

#include "com/error_info.h"
#include "com/object.h"
#include "com/registry.h"
#include "testmain/watchdog.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace
{
constexpr int deepest = 84; // levels of keys below a key

class settingsKeyRoundTrip : public SettingsKeyFixture
{
  protected:
    // The key's XML loaded into a fresh key and written again.
    std::u16string xmlAfterLoading(const std::u16string& xml)
    {
        CComPtr<ISRegistryKey> fresh = newKey();
        EXPECT_EQ(fresh->LoadFromXML(CComBSTR(std::u16string_view(xml))), S_OK) << lastError();
        return xmlOf(fresh);
    }

    // Saved both ways, the key comes back equal both ways (by XML only without `registry`: the
    // registry holds a tree, so a key that several keys hold comes back by XML alone). Its
    // sub-keys are first given the locations below it (keys put under it keep their own).
    void expectRoundTrips(ISRegistryKey* key, const char* name, bool registry = true)
    {
        CComBSTR location;
        ASSERT_EQ(key->get_KeyName(&location), S_OK);
        ASSERT_EQ(key->put_KeyName(location), S_OK);
        const std::u16string xml = xmlOf(key);
        EXPECT_EQ(xmlAfterLoading(xml), xml) << name;
        if (!registry)
            return;
        ASSERT_EQ(key->SaveToRegistry(), S_OK) << name << " " << lastError();
        EXPECT_EQ(registryView(readFromRegistry(key)), registryView(key)) << name;
    }

    // `levels` keys below a new key, each with a value; the deepest is returned in `bottom`.
    CComPtr<ISRegistryKey> chain(int levels, CComPtr<ISRegistryKey>& bottom, const std::u16string& name)
    {
        CComPtr<ISRegistryKey> top = newKey();
        EXPECT_EQ(top->put_KeyName(CComBSTR(std::u16string_view(name))), S_OK);
        bottom = top;
        for (int level = 0; level <= levels; ++level) {
            EXPECT_EQ(bottom->put_LongValue(CComBSTR(u"Level"), level), S_OK);
            if (level == levels)
                break;
            CComPtr<ISRegistryKey> next;
            EXPECT_EQ(bottom->AddSubKey(CComBSTR(u"k"), &next), S_OK) << level << " " << lastError();
            bottom = next;
        }
        return top;
    }
};

// A key of another implementation that answers for a settings key it wraps: put under that
// key, it makes a loop no check of the settings key can see.
class ForeignKey : public com::ObjectRoot, public ISRegistryKey, public ISPersistXml
{
  public:
    void* FindInterface(REFIID iid)
    {
        return com::FindIn<ForeignKey, ISRegistryKey, com::Via<IDispatch, ISRegistryKey>, ISPersistXml>(this,
                                                                                                        iid);
    }
    void Wrap(ISRegistryKey* inner)
    {
        inner_ = inner;
        inner->QueryInterface(ISPersistXml::iid, persist_.out());
    }
    void Unwrap()
    {
        inner_ = nullptr;
        persist_ = nullptr;
    }
    // Run by every member before it forwards: a client's own code, called by the keys.
    std::function<void()> beforeEachCall = [] {};
#define FORWARD(member, parameters, arguments)                                                               \
    HRESULT member parameters override                                                                       \
    {                                                                                                        \
        beforeEachCall();                                                                                    \
        return inner_ ? inner_->member arguments : E_UNEXPECTED;                                             \
    }
    SETTINGS_KEY_MEMBERS(FORWARD)
#undef FORWARD
    HRESULT GetInterfaces(ULONG* count, IID** ids) override
    {
        return persist_->GetInterfaces(count, ids);
    }
    HRESULT GetXmlTypeName(BSTR* name) override
    {
        return persist_ ? persist_->GetXmlTypeName(name) : E_UNEXPECTED;
    }
    HRESULT SaveXml(IUnknown* element, LONG flags, IUnknown* context) override
    {
        beforeEachCall();
        return persist_ ? persist_->SaveXml(element, flags, context) : E_UNEXPECTED;
    }
    HRESULT LoadXml(IUnknown* element, IUnknown* context) override
    {
        return persist_ ? persist_->LoadXml(element, context) : E_UNEXPECTED;
    }
    HRESULT GetXmlVersion(LONG* version) override
    {
        return persist_->GetXmlVersion(version);
    }

  private:
    CComPtr<ISRegistryKey> inner_;
    CComPtr<ISPersistXml> persist_;
};

enum class Join { NewSubKey, SubKey, Value };

HRESULT join(ISRegistryKey* parent, ISRegistryKey* held, Join how)
{
    CComBSTR name(u"Joined");
    switch (how) {
    case Join::NewSubKey:
        return parent->AddSubKey(name, nullptr);
    case Join::SubKey:
        return parent->put_SubKey(name, held);
    case Join::Value: {
        IDispatch* object = held;
        VARIANT value{};
        value.vt = VT_BYREF | VT_DISPATCH;
        value.ppdispVal = &object;
        return parent->put_Value(name, &value);
    }
    }
    return E_FAIL;
}
} // namespace

// Two threads each putting the other's key under its own: one of them is refused, every time.
TEST_F(settingsKeyRoundTrip, TwoThreadsJoiningEachOthersKeysMakeNoLoop)
{
    struct Case {
        const char* name;
        Join first, second;
    } cases[] = {
        {"both as sub-keys", Join::SubKey, Join::SubKey},
        {"both as values", Join::Value, Join::Value},
        {"one as a sub-key, one as a value", Join::SubKey, Join::Value},
    };
    // New keys as clones of one: made without looking the class up each time.
    CComPtr<ISRegistryKey> prototype = newKey();
    for (const Case& c : cases)
        for (int round = 0; round < 50; ++round) {
            CComPtr<ISRegistryKey> a, b;
            ASSERT_EQ(prototype->Clone(&a), S_OK);
            ASSERT_EQ(prototype->Clone(&b), S_OK);
            std::atomic<int> ready{0};
            HRESULT results[2] = {E_FAIL, E_FAIL};
            auto run = [&ready](ISRegistryKey* parent, ISRegistryKey* held, Join how, HRESULT* result) {
                ++ready;
                while (ready.load() < 2) {
                }
                *result = join(parent, held, how);
            };
            std::thread one(run, a.get(), b.get(), c.first, &results[0]);
            std::thread two(run, b.get(), a.get(), c.second, &results[1]);
            one.join();
            two.join();
            ASSERT_EQ(int(results[0] == S_OK) + int(results[1] == S_OK), 1) << c.name << ", round " << round;
            EXPECT_TRUE(results[0] == E_INVALIDARG || results[1] == E_INVALIDARG) << c.name;
            if (round == 0) {
                EXPECT_FALSE(xmlOf(a).empty()) << c.name;
                EXPECT_FALSE(xmlOf(b).empty()) << c.name;
            }
        }
}

// Every kind of text, in each place a key keeps text: kept exactly, or refused when put.
TEST_F(settingsKeyRoundTrip, TextsComeBackEqualOrAreRefusedWhenPut)
{
    struct Case {
        const char* name;
        std::u16string text;
        bool kept;       // as a value, a value name, a key name and a company key
        bool subKeyName; // as a sub-key name
    } cases[] = {
        {"letters", u"Plan", true, true},
        {"tab, line feed, carriage return", u"a\tb\nc\rd\r\ne", true, true},
        {"spaces around", u"  padded  ", true, true},
        {"spaces only", u"   ", true, true},
        {"markup characters", u"<a&b>\"'", true, true},
        {"accents and the euro sign", u"\u00e8\u20ac", true, true},
        {"a character beyond the first plane", u"x\U0001F600y", true, true},
        {"delete and a C1 control",
         u"a\x7f"
         u"b\x85"
         u"c",
         true, true},
        {"a backslash", u"a\\b", true, false},
        {"nothing", u"", true, false},
        {"a NUL", std::u16string(u"a\0b", 3), false, false},
        {"start of heading",
         u"a\x01"
         u"b",
         false, false},
        {"unit separator", u"\x1f", false, false},
        {"U+FFFE",
         u"a\xfffe"
         u"b",
         false, false},
        {"U+FFFF", u"\xffff", false, false},
        {"a lone high surrogate", std::u16string{u'a', char16_t(0xD800)}, false, false},
        {"a lone low surrogate", std::u16string{char16_t(0xDC00), u'a'}, false, false},
        {"a pair the wrong way round", std::u16string{char16_t(0xDC00), char16_t(0xD800)}, false, false},
    };
    int index = 0;
    for (const Case& c : cases) {
        const std::u16string place = u"Texts" + com::ToUtf16(std::to_string(index++));
        const CComBSTR text{std::u16string_view(c.text)};
        const HRESULT kept = c.kept ? S_OK : E_INVALIDARG;
        CComPtr<ISRegistryKey> key = newKey();
        EXPECT_EQ(key->put_CompanyKey(CComBSTR(std::u16string_view(u"SOFTWARE\\" + place + u"\\" + c.text))),
                  kept)
            << c.name;
        if (c.kept) {
            EXPECT_EQ(key->put_KeyName(CComBSTR(std::u16string_view(place + u"\\" + c.text))), S_OK)
                << c.name;
        } else {
            EXPECT_EQ(key->put_CompanyKey(CComBSTR(std::u16string_view(u"SOFTWARE\\" + place))), S_OK);
            EXPECT_EQ(key->put_KeyName(CComBSTR(std::u16string_view(place + u"\\" + c.text))), E_INVALIDARG)
                << c.name;
            EXPECT_EQ(key->put_KeyName(CComBSTR(std::u16string_view(place))), S_OK);
        }
        EXPECT_EQ(key->put_StringValue(CComBSTR(u"Text"), text), kept) << c.name;
        EXPECT_EQ(key->put_LongValue(text, 7), kept) << c.name;
        if (!c.kept) {
            EXPECT_FALSE(lastError().empty()) << c.name << ": every refusal says why";
        }
        const HRESULT subKey = c.subKeyName ? S_OK : E_INVALIDARG;
        CComPtr<ISRegistryKey> sub;
        EXPECT_EQ(key->AddSubKey(text, &sub), subKey) << c.name;
        if (sub) {
            EXPECT_EQ(sub->put_StringValue(CComBSTR(u"Inner"), text), S_OK) << c.name;
        }
        CComPtr<ISRegistryKey> scratch = newKey();
        EXPECT_EQ(scratch->put_SubKey(text, newKey()), subKey) << c.name;
        CComVariant absent;
        if (!c.kept) {
            EXPECT_EQ(key->get_Value(text, &absent), S_FALSE) << c.name << ": nothing is stored";
        }
        expectRoundTrips(key, c.name);
    }
    // A null sub-key name would be saved as an empty one.
    CComPtr<ISRegistryKey> key = newKey();
    EXPECT_EQ(key->put_SubKey(nullptr, newKey()), E_INVALIDARG);
}

// Keys joined at and just past the deepest level a key may hold, by each way of joining them.
TEST_F(settingsKeyRoundTrip, TreesAsDeepAsAKeyHoldsComeBackEqualAndDeeperOnesAreRefused)
{
    // The registry holds no key put as a value; two of the trees made by sub-keys stand for
    // all of them there (the registry is slow to walk 85 levels).
    struct Case {
        const char* name;
        int above; // levels above the key joined to
        int below; // levels below the key joined
        Join how;
        bool registry;
    } cases[] = {
        {"a new sub-key at the deepest level", deepest - 1, 0, Join::NewSubKey, true},
        {"a new sub-key past the deepest level", deepest, 0, Join::NewSubKey, false},
        {"a chain put as a sub-key to the deepest level", 50, deepest - 51, Join::SubKey, true},
        {"a chain put as a sub-key past the deepest level", 50, deepest - 50, Join::SubKey, false},
        {"a chain put as a value to the deepest level", 33, deepest - 34, Join::Value, false},
        {"a chain put as a value past the deepest level", 33, deepest - 33, Join::Value, false},
        {"a whole chain under a key of its own", 0, deepest - 1, Join::SubKey, false},
        {"a whole chain past the deepest level under a key of its own", 0, deepest, Join::SubKey, false},
    };
    int index = 0;
    for (const Case& c : cases) {
        // Each case at a registry location of its own.
        const std::u16string place = com::ToUtf16(std::to_string(index++));
        CComPtr<ISRegistryKey> bottom, heldBottom;
        CComPtr<ISRegistryKey> top = chain(c.above, bottom, u"Deep" + place);
        CComPtr<ISRegistryKey> held = chain(c.below, heldBottom, u"Held" + place);
        const bool fits = c.above + 1 + c.below <= deepest;
        const std::u16string before = xmlOf(top);
        EXPECT_EQ(join(bottom, held, c.how), fits ? S_OK : E_INVALIDARG) << c.name;
        if (!fits) {
            EXPECT_NE(lastError().find("84 levels"), std::string::npos) << c.name << ": " << lastError();
            EXPECT_EQ(xmlOf(top), before) << c.name;
            continue;
        }
        expectRoundTrips(top, c.name, c.registry);
    }
}

// Documents nested as deep as a key holds, written whole or as a chain of keys each referring
// to the one before by its id, load and save back; one level more is refused.
TEST_F(settingsKeyRoundTrip, DocumentsAsDeepAsAKeyHoldsLoadAndDeeperOnesAreRefused)
{
    const std::u16string type = u"QuarzelReports10.CommonControl";
    const std::u16string open = u"<" + type + u" xmlns=\"urn:quarzel:reports:10\" " +
                                u"xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:type=\"" +
                                type + u"\" version=\"2\">";
    const std::u16string close = u"</" + type + u">";
    auto content = [](int level, const std::u16string& subKeys) {
        return u"<RootKey>-2147483646</RootKey><RegValues><RegValue><Name>Level</Name><Value "
               u"VariantType=\"Integer\">" +
               com::ToUtf16(std::to_string(level)) + u"</Value></RegValue></RegValues><Subkeys>" + subKeys +
               u"</Subkeys>";
    };
    auto nested = [&](int levels) {
        std::u16string inner = content(levels, u"");
        for (int level = levels - 1; level >= 0; --level)
            inner = content(level, u"<Item><SubKey>k</SubKey><Value xsi:type=\"" + type + u"\">" + inner +
                                       u"</Value></Item>");
        return open + inner + close;
    };
    // Key i holds key i - 1, written before it, by its id: the document stays two levels deep.
    auto flat = [&](int levels) {
        std::u16string items;
        for (int i = 1; i <= levels; ++i) {
            const std::u16string id = com::ToUtf16(std::to_string(i));
            const std::u16string previous = com::ToUtf16(std::to_string(i - 1));
            items +=
                u"<Item><SubKey>K" + id + u"</SubKey><Value xsi:type=\"" + type + u"\" id=\"" + id + u"\">" +
                content(i,
                        i == 1 ? u"" : u"<Item><SubKey>k</SubKey><Value id=\"" + previous + u"\"/></Item>") +
                u"</Value></Item>";
        }
        return open + content(0, items) + close;
    };
    struct Case {
        const char* name;
        std::u16string document;
        bool loads;
        bool tree;
    } cases[] = {
        {"nested to the deepest level", nested(deepest), true, true},
        {"nested past the deepest level", nested(deepest + 1), false, true},
        {"a chain by ids to the deepest level", flat(deepest), true, false},
        {"a chain by ids past the deepest level", flat(deepest + 1), false, false},
    };
    for (const Case& c : cases) {
        CComPtr<ISRegistryKey> key = newKey();
        ASSERT_EQ(key->put_KeyName(CComBSTR(u"Kept")), S_OK);
        const std::u16string before = xmlOf(key);
        const HRESULT loaded = key->LoadFromXML(CComBSTR(std::u16string_view(c.document)));
        if (!c.loads) {
            EXPECT_TRUE(FAILED(loaded)) << c.name;
            EXPECT_EQ(xmlOf(key), before) << c.name;
            continue;
        }
        ASSERT_EQ(loaded, S_OK) << c.name << " " << lastError();
        ASSERT_EQ(key->put_KeyName(CComBSTR(u"Loaded")), S_OK);
        expectRoundTrips(key, c.name, c.tree);
    }
}

// A key held by two parents is written under each of them in the registry.
TEST_F(settingsKeyRoundTrip, AKeyHeldByTwoParentsIsWrittenUnderEach)
{
    CComPtr<ISRegistryKey> key = newKey(), first, second, shared;
    ASSERT_EQ(key->put_KeyName(CComBSTR(u"Shared")), S_OK);
    ASSERT_EQ(key->AddSubKey(CComBSTR(u"First"), &first), S_OK);
    ASSERT_EQ(key->AddSubKey(CComBSTR(u"Second"), &second), S_OK);
    ASSERT_EQ(first->AddSubKey(CComBSTR(u"Held"), &shared), S_OK);
    ASSERT_EQ(shared->put_StringValue(CComBSTR(u"Colour"), CComBSTR(u"Blue")), S_OK);
    ASSERT_EQ(second->put_SubKey(CComBSTR(u"AlsoHeld"), shared), S_OK);
    ASSERT_EQ(key->SaveToRegistry(), S_OK);
    for (const char16_t* path : {u"Shared\\First\\Held", u"Shared\\Second\\AlsoHeld"}) {
        CComPtr<ISRegistryKey> reader = newKey();
        ASSERT_EQ(reader->put_KeyName(CComBSTR(path)), S_OK);
        ASSERT_EQ(reader->LoadFromRegistry(), S_OK) << com::ToUtf8(path);
        CComBSTR colour;
        EXPECT_EQ(reader->get_StringValue(CComBSTR(u"Colour"), &colour), S_OK) << com::ToUtf8(path);
        EXPECT_EQ(colour.view(), u"Blue") << com::ToUtf8(path);
    }
}

// A loop through a key of another implementation: every member that walks the tree ends, with
// a refusal where it would have gone round the loop.
TEST_F(settingsKeyRoundTrip, ALoopThroughAnotherImplementationEndsEveryWalk)
{
    CComPtr<ISRegistryKey> key = newKey(), child;
    ASSERT_EQ(key->put_KeyName(CComBSTR(u"Loop")), S_OK);
    ASSERT_EQ(key->AddSubKey(CComBSTR(u"Child"), &child), S_OK);
    auto* foreign = new com::Object<ForeignKey>();
    CComPtr<ISRegistryKey> wrapper(static_cast<ISRegistryKey*>(foreign));
    foreign->Wrap(key);
    ASSERT_EQ(child->put_SubKey(CComBSTR(u"Back"), wrapper), S_OK) << "no check sees through it";
    CComPtr<ISRegistryKey> copy = newKey(), clone;
    CComBSTR text;
    struct Case {
        const char* name;
        std::function<HRESULT()> call;
        HRESULT expected;
    } cases[] = {
        {"SaveToXML", [&] { return key->SaveToXML(&text); }, E_INVALIDARG},
        {"SaveToRegistry", [&] { return key->SaveToRegistry(); }, E_INVALIDARG},
        {"LoadFromRegistry", [&] { return key->LoadFromRegistry(); }, E_INVALIDARG},
        {"SaveToRegistryAsDefault", [&] { return key->SaveToRegistryAsDefault(); }, E_INVALIDARG},
        {"CopyTo", [&] { return key->CopyTo(copy, -1); }, E_INVALIDARG},
        {"Clone", [&] { return key->Clone(&clone); }, E_INVALIDARG},
        {"DeleteRegistry", [&] { return key->DeleteRegistry(); }, E_INVALIDARG},
        {"KeyName", [&] { return key->put_KeyName(CComBSTR(u"Renamed")); }, E_INVALIDARG},
        {"CompanyKey", [&] { return key->put_CompanyKey(CComBSTR(u"SOFTWARE\\Else")); }, E_INVALIDARG},
        {"RootKey", [&] { return key->put_RootKey(LONG(HKEY_CURRENT_USER)); }, E_INVALIDARG},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.call(), c.expected) << c.name << " " << lastError();
        if (FAILED(c.expected)) {
            EXPECT_FALSE(lastError().empty()) << c.name;
        }
    }
    foreign->Unwrap();
}

using testmain::Watchdog;

// A client's key whose every call waits for a second thread that uses another settings key:
// no member holds the keys' lock while it calls the client, so none of them blocks.
TEST_F(settingsKeyRoundTrip, AClientKeyMayWaitForAThreadThatUsesKeys)
{
    const Watchdog watchdog("a settings key called a client's key while holding its lock");
    CComPtr<ISRegistryKey> key = newKey(), inner = newKey(), elsewhere = newKey();
    ASSERT_EQ(key->put_KeyName(CComBSTR(u"Waits")), S_OK);
    ASSERT_EQ(inner->put_LongValue(CComBSTR(u"Inner"), 1), S_OK);
    auto* foreign = new com::Object<ForeignKey>();
    CComPtr<ISRegistryKey> client(static_cast<ISRegistryKey*>(foreign));
    foreign->Wrap(inner);
    ASSERT_EQ(key->put_SubKey(CComBSTR(u"Client"), client), S_OK);
    int touched = 0;
    foreign->beforeEachCall = [&] {
        std::thread other([&] {
            CComBSTR name;
            if (elsewhere->put_LongValue(CComBSTR(u"Touched"), 1) == S_OK &&
                elsewhere->get_KeyName(&name) == S_OK)
                ++touched;
        });
        other.join();
    };
    CComPtr<ISRegistryKey> copy = newKey(), clone;
    CComBSTR text;
    struct Case {
        const char* name;
        std::function<HRESULT()> call;
    } cases[] = {
        {"SaveToRegistry", [&] { return key->SaveToRegistry(); }},
        {"SaveToRegistryAsDefault", [&] { return key->SaveToRegistryAsDefault(); }},
        {"LoadFromRegistry", [&] { return key->LoadFromRegistry(); }},
        {"SaveToXML", [&] { return key->SaveToXML(&text); }},
        {"CopyTo", [&] { return key->CopyTo(copy, -1); }},
        {"CopyTo the client's key", [&] { return copy->CopyTo(client, -1); }},
        {"Clone", [&] { return key->Clone(&clone); }},
        {"KeyName", [&] { return key->put_KeyName(CComBSTR(u"Renamed")); }},
        {"CompanyKey", [&] { return key->put_CompanyKey(CComBSTR(u"SOFTWARE\\Else")); }},
        {"RootKey", [&] { return key->put_RootKey(LONG(HKEY_CURRENT_USER)); }},
        {"DeleteRegistry", [&] { return key->DeleteRegistry(); }},
    };
    for (const Case& c : cases) {
        const int before = touched;
        EXPECT_EQ(c.call(), S_OK) << c.name << " " << lastError();
        EXPECT_GT(touched, before) << c.name << ": the client's key was called";
    }
    foreign->beforeEachCall = [] {};
    foreign->Unwrap();
}

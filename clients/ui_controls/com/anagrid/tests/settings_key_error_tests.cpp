// A settings key's failing member leaves its own error information: the text it raises, or
// none, never the text of an earlier failure on the thread (every member clears it first, and
// every call a member checks is checked from a cleared state).
#include "settings_key_fixture.h"
#include "settings_key_probe.h"

#include "com/registry.h"

#include <functional>
#include <string>

namespace
{
class settingsKeyErrors : public SettingsKeyFixture
{
};
} // namespace

TEST_F(settingsKeyErrors, EachFailingMemberDescribesItsOwnFailure)
{
    probe::CallOut out;
    // A client's key that fails every member without saying why.
    ProbeKey failing(out, newKey());
    failing.failWith = E_FAIL;
    CComPtr<ISRegistryKey> key = newKey(), other = newKey();
    ASSERT_EQ(key->put_KeyName(CComBSTR(u"Errors\\Missing")), S_OK);
    ASSERT_EQ(key->put_SubKey(CComBSTR(u"Client"), failing.key()), S_OK);
    const CComBSTR tooLong(std::u16string(600, u'n'));
    // Values the typed getters cannot read as their type.
    ASSERT_EQ(key->put_StringValue(CComBSTR(u"Word"), CComBSTR(u"Maybe")), S_OK);
    ASSERT_EQ(key->put_StringValue(CComBSTR(u"Huge"), CComBSTR(u"1e300")), S_OK);
    CComPtr<IUnknown> plainObject(static_cast<IUnknown*>(other.get()));
    struct Case {
        const char* member;
        std::function<HRESULT()> call;
        const char* described; // a part of the text the member raises; none when it raises none
    } cases[] = {
        {"DeleteRegistry", [&] { return key->DeleteRegistry(); }, nullptr},
        {"LoadFromRegistry", [&] { return key->LoadFromRegistry(); }, "Errors\\Missing could not be read"},
        {"SaveToRegistry", [&] { return key->SaveToRegistry(); }, nullptr},
        {"SaveToRegistryAsDefault", [&] { return key->SaveToRegistryAsDefault(); }, nullptr},
        {"CopyTo", [&] { return key->CopyTo(other, -1); }, nullptr},
        {"Clone",
         [&] {
             CComPtr<ISRegistryKey> copy;
             return key->Clone(&copy);
         },
         nullptr},
        {"get RootKey", [&] { return key->get_RootKey(nullptr); }, nullptr},
        {"put RootKey", [&] { return key->put_RootKey(12345); }, "not a registry root"},
        {"get CompanyKey", [&] { return key->get_CompanyKey(nullptr); }, nullptr},
        {"put CompanyKey", [&] { return key->put_CompanyKey(CComBSTR(u"SOFTWARE\\Else")); }, nullptr},
        {"get KeyName", [&] { return key->get_KeyName(nullptr); }, nullptr},
        {"put KeyName", [&] { return key->put_KeyName(CComBSTR(u"Errors\\Renamed")); }, nullptr},
        {"get KeyExist", [&] { return key->get_KeyExist(nullptr); }, nullptr},
        {"AddSubKey", [&] { return key->AddSubKey(CComBSTR(u"a\\b"), nullptr); }, "backslash"},
        {"get SubKey",
         [&] {
             CComPtr<ISRegistryKey> sub;
             return key->get_SubKey(nullptr, &sub);
         },
         nullptr},
        {"put SubKey", [&] { return key->put_SubKey(CComBSTR(u"a\\b"), other); }, "backslash"},
        {"get Value", [&] { return key->get_Value(CComBSTR(u"V"), nullptr); }, nullptr},
        {"put Value",
         [&] {
             CComVariant object;
             object.vt = VT_UNKNOWN;
             object.punkVal = plainObject.get();
             plainObject->AddRef();
             return key->put_Value(CComBSTR(u"V"), &object);
         },
         "only when it is passed by reference"},
        {"get StringValue", [&] { return key->get_StringValue(CComBSTR(u"V"), nullptr); }, nullptr},
        {"put StringValue", [&] { return key->put_StringValue(tooLong, CComBSTR(u"x")); }, "511"},
        {"get BoolValue", [&] { return key->get_BoolValue(CComBSTR(u"V"), nullptr); }, nullptr},
        {"get BoolValue (a word)",
         [&] {
             VARIANT_BOOL value = 0;
             return key->get_BoolValue(CComBSTR(u"Word"), &value);
         },
         "\"Word\" holds \"Maybe\", which is not a Boolean"},
        {"put BoolValue", [&] { return key->put_BoolValue(tooLong, VARIANT_TRUE); }, "511"},
        {"get LongValue", [&] { return key->get_LongValue(CComBSTR(u"V"), nullptr); }, nullptr},
        {"get LongValue (too large)",
         [&] {
             LONG value = 0;
             return key->get_LongValue(CComBSTR(u"Huge"), &value);
         },
         "\"Huge\" holds \"1e300\", which lies outside the range of a 32-bit whole number"},
        {"put LongValue", [&] { return key->put_LongValue(tooLong, 1); }, "511"},
        {"get DoubleValue", [&] { return key->get_DoubleValue(CComBSTR(u"V"), nullptr); }, nullptr},
        {"get DoubleValue (a word)",
         [&] {
             double value = 0;
             return key->get_DoubleValue(CComBSTR(u"Word"), &value);
         },
         "\"Word\" holds \"Maybe\", which is not a double"},
        {"put DoubleValue", [&] { return key->put_DoubleValue(tooLong, 1.5); }, "511"},
        {"EnumValueName", [&] { return key->EnumValueName(nullptr); }, nullptr},
        {"EnumSubKeyName", [&] { return key->EnumSubKeyName(nullptr); }, nullptr},
        {"LoadFromXML", [&] { return key->LoadFromXML(CComBSTR(u"<unclosed")); }, nullptr},
        {"SaveToXML",
         [&] {
             CComBSTR text;
             return key->SaveToXML(&text);
         },
         nullptr},
        {"LoadSubKeys", [&] { return key->LoadSubKeys(); }, "could not be read"},
    };
    for (const Case& c : cases) {
        com::FailWithDescription(E_FAIL, GUID_NULL, nullptr, u"An earlier failure.");
        EXPECT_TRUE(FAILED(c.call())) << c.member;
        const std::string described = lastError();
        EXPECT_EQ(described.find("An earlier failure."), std::string::npos) << c.member << ": " << described;
        if (c.described) {
            EXPECT_NE(described.find(c.described), std::string::npos) << c.member << ": " << described;
        }
    }
    failing.failWith = S_OK;
    EXPECT_EQ(key->RemoveAll(), S_OK);
    EXPECT_EQ(other->RemoveAll(), S_OK);
}

// A late-bound Boolean the key cannot read as one is refused with its own text, not with the
// text of the failure before it.
TEST_F(settingsKeyErrors, ALateBoundBooleanItCannotReadDescribesItself)
{
    CComPtr<ISRegistryKey> key = newKey();
    CComPtr<IDispatch> late;
    ASSERT_EQ(key->QueryInterface(IDispatch::iid, late.out()), S_OK);
    constexpr DISPID boolValue = 32;
    CComVariant arguments[] = {CComVariant(u"maybe"), CComVariant(u"Shown")}; // last argument first
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{arguments, &named, 2, 1};
    EXCEPINFO exception{};
    com::FailWithDescription(E_FAIL, GUID_NULL, nullptr, u"An earlier failure.");
    EXPECT_EQ(
        late->Invoke(boolValue, GUID_NULL, 0, DISPATCH_PROPERTYPUT, &params, nullptr, &exception, nullptr),
        DISP_E_EXCEPTION);
    EXPECT_EQ(exception.scode, DISP_E_TYPEMISMATCH);
    const std::string described =
        com::ToUtf8(std::u16string(exception.bstrDescription ? exception.bstrDescription : u"",
                                   SysStringLen(exception.bstrDescription)));
    EXPECT_NE(described.find("BoolValue is not a Boolean"), std::string::npos) << described;
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrHelpFile);
}

// Every member that calls a client's key, over a key holding clients' keys as a sub-key
// ("Client") and as a value ("Object"): a client that leaves an error on the thread and
// succeeds never lends its text to the member (nor to a later failure); a client that fails
// with its own text has it follow the member's own sentence, which names what failed.
TEST_F(settingsKeyErrors, AFailingClientsTextFollowsTheMembersOwnSentence)
{
    probe::CallOut out;
    CComPtr<ISRegistryKey> inner = newKey(), key = newKey(), source = newKey();
    ProbeKey client(out, inner), object(out, newKey());
    // Each case starts from the same key, saved.
    const auto prepare = [&] {
        for (ProbeKey* p : {&client, &object}) {
            p->says.clear();
            p->failWith = S_OK;
        }
        ASSERT_EQ(key->RemoveAll(), S_OK);
        ASSERT_EQ(key->put_KeyName(CComBSTR(u"Errors\\Own")), S_OK);
        ASSERT_EQ(inner->put_KeyName(CComBSTR(u"Errors\\Inner")), S_OK);
        ASSERT_EQ(key->put_SubKey(CComBSTR(u"Client"), client.key()), S_OK);
        ASSERT_EQ(putObject(key, CComBSTR(u"Object"), object.unknown()), S_OK);
        ASSERT_EQ(key->SaveToRegistry(), S_OK) << lastError();
    };
    ASSERT_EQ(source->put_KeyName(CComBSTR(u"Errors\\Inner")), S_OK);
    ASSERT_EQ(source->put_LongValue(CComBSTR(u"Copied"), 1), S_OK);
    CComBSTR company;
    ASSERT_EQ(key->get_CompanyKey(&company), S_OK);
    const std::string ownKey =
        "of the key \"" + com::ToUtf8(std::u16string(company.view())) + "\\Errors\\Own\"";
    struct Case {
        const char* member;
        std::function<HRESULT()> call;
        std::string sentence;        // the start of the member's own description
        ProbeKey* failing = nullptr; // the client that fails; "Client" when none is named
        HRESULT fails = E_FAIL;
        bool clientTextFollows = true; // else the sentence is the whole description
    } cases[] = {
        {"DeleteRegistry", [&] { return key->DeleteRegistry(); },
         "The sub-key \"Client\" " + ownKey + " could not be deleted from the registry"},
        {"LoadFromRegistry", [&] { return key->LoadFromRegistry(); },
         "The sub-key \"Client\" " + ownKey + " could not be loaded from the registry"},
        {"SaveToRegistry", [&] { return key->SaveToRegistry(); },
         "The sub-key \"Client\" " + ownKey + " could not be saved to the registry"},
        {"SaveToRegistryAsDefault", [&] { return key->SaveToRegistryAsDefault(); },
         "The sub-key \"Client\" " + ownKey + " could not be saved to the registry"},
        {"CopyTo", [&] { return key->CopyTo(newKey(), -1); },
         "Copying the sub-key \"Client\" " + ownKey + " failed: it did not copy itself"},
        {"Clone",
         [&] {
             CComPtr<ISRegistryKey> copy;
             return key->Clone(&copy);
         },
         "Copying the sub-key \"Client\" " + ownKey + " failed: it did not copy itself"},
        {"put RootKey", [&] { return key->put_RootKey(LONG(HKEY_CURRENT_USER)); },
         "The sub-key \"Client\" " + ownKey + " could not take the root key"},
        {"put CompanyKey", [&] { return key->put_CompanyKey(company); },
         "The sub-key \"Client\" " + ownKey + " could not take the company key"},
        {"put KeyName", [&] { return key->put_KeyName(CComBSTR(u"Errors\\Own")); },
         "The sub-key \"Client\" " + ownKey + " could not take its key name"},
        {"SaveToXML",
         [&] {
             CComBSTR text;
             return key->SaveToXML(&text);
         },
         "The value \"Object\" " + ownKey + " could not be written as XML", &object},
        {"put Value (an object it asks for its type)",
         [&] { return putObject(key, CComBSTR(u"Another"), object.unknown()); },
         "The object's XML type cannot be made again from a saved key.", &object, E_INVALIDARG, false},
        {"CopyTo (into a client's key)", [&] { return source->CopyTo(client.key(), -1); },
         "Copying the key \"" + com::ToUtf8(std::u16string(company.view())) +
             "\\Errors\\Inner\" failed: the destination could not be emptied"},
    };
    const std::u16string stray = u"A stray failure.", own = u"The client's own failure.";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        prepare();
        for (ProbeKey* p : {&client, &object}) {
            p->says = stray;
            p->failWith = S_OK;
        }
        EXPECT_EQ(c.call(), S_OK) << lastError();
        EXPECT_EQ(lastError(), "") << "a client's call that succeeded";
        // A client that fails with a text of its own, and one that fails saying nothing (the
        // system's text for its failure follows the sentence).
        for (const std::u16string& says : {own, std::u16string()}) {
            prepare();
            ProbeKey& failing = c.failing ? *c.failing : client;
            failing.says = says;
            failing.failWith = E_FAIL;
            EXPECT_EQ(c.call(), c.fails);
            if (c.clientTextFollows)
                EXPECT_EQ(lastError(),
                          c.sentence + ": " + (says.empty() ? "Unspecified error" : com::ToUtf8(says)));
            else
                EXPECT_EQ(lastError(), c.sentence);
        }
    }
    for (ProbeKey* p : {&client, &object}) {
        p->says.clear();
        p->failWith = S_OK;
    }
    EXPECT_EQ(key->RemoveAll(), S_OK);
}

// A client's sub-key that fails to load fails LoadFromRegistry and leaves the keys of the tree
// as they were; one whose registry key is missing keeps what it holds, as a missing sub-key of
// the key's own class does, and the others load.
TEST_F(settingsKeyErrors, ASubKeyThatFailsToLoadLeavesTheTreeAsItWas)
{
    {
        CComPtr<ISRegistryKey> saved = newKey(), sub;
        ASSERT_EQ(saved->put_KeyName(CComBSTR(u"Loading")), S_OK);
        ASSERT_EQ(saved->put_LongValue(CComBSTR(u"Number"), 1), S_OK);
        ASSERT_EQ(saved->AddSubKey(CComBSTR(u"Own"), &sub), S_OK);
        ASSERT_EQ(sub->put_LongValue(CComBSTR(u"Number"), 2), S_OK);
        ASSERT_EQ(saved->SaveToRegistry(), S_OK) << lastError();
    }
    probe::CallOut out;
    ProbeKey client(out, newKey());
    CComPtr<ISRegistryKey> key = newKey(), own;
    ASSERT_EQ(key->put_KeyName(CComBSTR(u"Loading")), S_OK);
    ASSERT_EQ(key->AddSubKey(CComBSTR(u"Own"), &own), S_OK);
    ASSERT_EQ(key->put_SubKey(CComBSTR(u"Client"), client.key()), S_OK); // walked before "Own"
    const auto number = [](ISRegistryKey* k) {
        LONG value = 0;
        EXPECT_EQ(k->get_LongValue(CComBSTR(u"Number"), &value), S_OK);
        return value;
    };
    const struct {
        const char* client;
        HRESULT answers;
        HRESULT loaded;
        LONG keyNumber, ownNumber;
    } cases[] = {
        {"fails", E_ACCESSDENIED, E_ACCESSDENIED, 10, 20},
        {"finds no registry key", HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), S_OK, 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.client);
        ASSERT_EQ(key->put_LongValue(CComBSTR(u"Number"), 10), S_OK);
        ASSERT_EQ(own->put_LongValue(CComBSTR(u"Number"), 20), S_OK);
        client.failWith = c.answers;
        EXPECT_EQ(key->LoadFromRegistry(), c.loaded) << lastError();
        EXPECT_EQ(number(key), c.keyNumber);
        EXPECT_EQ(number(own), c.ownNumber);
    }
    client.failWith = S_OK;
    EXPECT_EQ(key->RemoveAll(), S_OK);
}

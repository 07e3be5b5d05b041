// A settings key's failing member leaves its own error information: the text it raises, or
// none, never the text of an earlier failure on the thread (every member clears it first, and
// every call a member checks is checked from a cleared state).
#include "settings_key_fixture.h"
#include "settings_key_probe.h"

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

// A settings key stays alive for the whole of each of its members, whatever the member lets go
// of: a client's object held as a value or sub-key may own the last reference to the key that
// holds it, and drop it when the key releases the object or while the object's code runs.
// Run under the address sanitizer, a member that goes on after its key was freed fails here.
#include "settings_key_fixture.h"
#include "settings_key_probe.h"

#include "com/registry.h"

#include <atomic>
#include <functional>
#include <map>
#include <string>

namespace
{

class settingsKeyOwnership : public SettingsKeyFixture
{
};

// A client's key that owns a reference to a settings key and lets it go once: at its own last
// release (as an object freed then would), or from inside any call into it (see `poke`).
class OwningKey : public ProbeKey
{
  public:
    using ProbeKey::ProbeKey;
    void own(ISRegistryKey* key)
    {
        key->AddRef();
        owned_ = key;
    }
    void letGo()
    {
        if (ISRegistryKey* key = owned_.exchange(nullptr))
            key->Release();
    }
    ULONG Release() override
    {
        const ULONG left = ProbeKey::Release();
        if (left == 1 && letGoAtLastRelease)
            letGo(); // only the test's own reference is left
        return left;
    }
    std::atomic<bool> letGoAtLastRelease{false};

  private:
    std::atomic<ISRegistryKey*> owned_{nullptr};
};

// What a member is called with: the client's object is held under the name "Held", and the
// key's registry location holds a value of that name and a sub-key.
struct Arguments {
    CComPtr<ISRegistryKey> other;
    CComBSTR emptyKeyXml;
};
using MemberCall = std::function<void(ISRegistryKey* key, Arguments& with)>;

const CComBSTR held(u"Held");

// A call of each member, with arguments that make it let go of what the key holds where it can.
const std::map<std::string, MemberCall>& memberCalls()
{
    static const std::map<std::string, MemberCall> calls = {
        {"GetTypeInfoCount",
         [](ISRegistryKey* key, Arguments&) {
             UINT count = 0;
             key->GetTypeInfoCount(&count);
         }},
        {"GetTypeInfo",
         [](ISRegistryKey* key, Arguments&) {
             ITypeInfo* info = nullptr; // the key has none to give
             key->GetTypeInfo(0, 0, &info);
         }},
        {"GetIDsOfNames",
         [](ISRegistryKey* key, Arguments&) {
             OLECHAR name[] = u"RemoveAll";
             LPOLESTR names[] = {name};
             DISPID id = 0;
             key->GetIDsOfNames(GUID_NULL, names, 1, 0, &id);
         }},
        {"Invoke",
         [](ISRegistryKey* key, Arguments&) {
             constexpr DISPID removeAll = 53;
             DISPPARAMS none{nullptr, nullptr, 0, 0};
             key->Invoke(removeAll, GUID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr);
         }},
        {"DeleteRegistry", [](ISRegistryKey* key, Arguments&) { key->DeleteRegistry(); }},
        {"LoadFromRegistry", [](ISRegistryKey* key, Arguments&) { key->LoadFromRegistry(); }},
        {"SaveToRegistry", [](ISRegistryKey* key, Arguments&) { key->SaveToRegistry(); }},
        {"SaveToRegistryAsDefault", [](ISRegistryKey* key, Arguments&) { key->SaveToRegistryAsDefault(); }},
        {"CopyTo", [](ISRegistryKey* key, Arguments& with) { key->CopyTo(with.other, -1); }},
        {"Clone",
         [](ISRegistryKey* key, Arguments&) {
             CComPtr<ISRegistryKey> copy;
             key->Clone(&copy);
         }},
        {"get_RootKey",
         [](ISRegistryKey* key, Arguments&) {
             LONG root = 0;
             key->get_RootKey(&root);
         }},
        {"put_RootKey", [](ISRegistryKey* key, Arguments&) { key->put_RootKey(LONG(HKEY_CURRENT_USER)); }},
        {"get_CompanyKey",
         [](ISRegistryKey* key, Arguments&) {
             CComBSTR text;
             key->get_CompanyKey(&text);
         }},
        {"put_CompanyKey",
         [](ISRegistryKey* key, Arguments&) { key->put_CompanyKey(CComBSTR(u"SOFTWARE\\Owned")); }},
        {"get_KeyName",
         [](ISRegistryKey* key, Arguments&) {
             CComBSTR text;
             key->get_KeyName(&text);
         }},
        {"put_KeyName", [](ISRegistryKey* key, Arguments&) { key->put_KeyName(CComBSTR(u"Renamed")); }},
        {"get_KeyExist",
         [](ISRegistryKey* key, Arguments&) {
             VARIANT_BOOL exists = 0;
             key->get_KeyExist(&exists);
         }},
        {"AddSubKey",
         [](ISRegistryKey* key, Arguments&) {
             CComPtr<ISRegistryKey> sub;
             key->AddSubKey(CComBSTR(u"Added"), &sub);
         }},
        {"get_SubKey",
         [](ISRegistryKey* key, Arguments&) {
             CComPtr<ISRegistryKey> sub;
             key->get_SubKey(held, &sub);
         }},
        {"put_SubKey", [](ISRegistryKey* key, Arguments&) { key->put_SubKey(held, nullptr); }},
        {"get_Value",
         [](ISRegistryKey* key, Arguments&) {
             CComVariant value;
             key->get_Value(held, &value);
         }},
        {"put_Value",
         [](ISRegistryKey* key, Arguments&) {
             CComVariant value(LONG(7));
             key->put_Value(held, &value);
         }},
        {"get_StringValue",
         [](ISRegistryKey* key, Arguments&) {
             CComBSTR value;
             key->get_StringValue(held, &value);
         }},
        {"put_StringValue",
         [](ISRegistryKey* key, Arguments&) { key->put_StringValue(held, CComBSTR(u"x")); }},
        {"get_BoolValue",
         [](ISRegistryKey* key, Arguments&) {
             VARIANT_BOOL value = 0;
             key->get_BoolValue(held, &value);
         }},
        {"put_BoolValue", [](ISRegistryKey* key, Arguments&) { key->put_BoolValue(held, VARIANT_TRUE); }},
        {"get_LongValue",
         [](ISRegistryKey* key, Arguments&) {
             LONG value = 0;
             key->get_LongValue(held, &value);
         }},
        {"put_LongValue", [](ISRegistryKey* key, Arguments&) { key->put_LongValue(held, 1); }},
        {"get_DoubleValue",
         [](ISRegistryKey* key, Arguments&) {
             double value = 0;
             key->get_DoubleValue(held, &value);
         }},
        {"put_DoubleValue", [](ISRegistryKey* key, Arguments&) { key->put_DoubleValue(held, 0.5); }},
        {"EnumValueName",
         [](ISRegistryKey* key, Arguments&) {
             CComPtr<IEnumBSTR> names;
             key->EnumValueName(&names);
         }},
        {"EnumSubKeyName",
         [](ISRegistryKey* key, Arguments&) {
             CComPtr<IEnumBSTR> names;
             key->EnumSubKeyName(&names);
         }},
        {"LoadFromXML", [](ISRegistryKey* key, Arguments& with) { key->LoadFromXML(with.emptyKeyXml); }},
        {"SaveToXML",
         [](ISRegistryKey* key, Arguments&) {
             CComBSTR text;
             key->SaveToXML(&text);
         }},
        {"RemoveAll", [](ISRegistryKey* key, Arguments&) { key->RemoveAll(); }},
        {"LoadSubKeys", [](ISRegistryKey* key, Arguments&) { key->LoadSubKeys(); }},
    };
    return calls;
}

#define MEMBER_NAME(member, parameters, arguments) #member,
const char* const everyMember[] = {SETTINGS_KEY_MEMBERS(MEMBER_NAME)};
#undef MEMBER_NAME

} // namespace

// Every member, with the client's object held as a value and as a sub-key, letting go of the
// key's last reference at its own last release and from inside the first call into it: the
// member ends on a live key, and the object's count comes back to the test's own reference.
TEST_F(settingsKeyOwnership, EveryMemberKeepsItsKeyAliveWhileItRuns)
{
    {
        // The registry holds what LoadFromRegistry and LoadSubKeys read over the held object.
        CComPtr<ISRegistryKey> saved = newKey(), sub;
        ASSERT_EQ(saved->put_KeyName(CComBSTR(u"Owned")), S_OK);
        ASSERT_EQ(saved->put_StringValue(held, CComBSTR(u"from the registry")), S_OK);
        ASSERT_EQ(saved->AddSubKey(CComBSTR(u"Stored"), &sub), S_OK);
        ASSERT_EQ(saved->SaveToRegistry(), S_OK) << lastError();
    }
    Arguments with;
    with.other = newKey();
    with.emptyKeyXml = CComBSTR(std::u16string_view(xmlOf(newKey())));
    for (const char* member : everyMember)
        ASSERT_TRUE(memberCalls().count(member)) << member << " is not called here";

    for (const auto& [member, call] : memberCalls())
        for (const bool asValue : {true, false})
            for (const bool atLastRelease : {true, false}) {
                SCOPED_TRACE(member + (asValue ? " (held as a value" : " (held as a sub-key") +
                             (atLastRelease ? ", let go at its last release)" : ", let go when called)"));
                probe::CallOut out;
                OwningKey client(out, newKey());
                CComPtr<ISRegistryKey> key = newKey();
                ASSERT_EQ(key->put_KeyName(CComBSTR(u"Owned")), S_OK);
                ASSERT_EQ(asValue ? putObject(key, held, client.unknown())
                                  : key->put_SubKey(held, client.key()),
                          S_OK);
                // From here the client's object owns the only reference to the key.
                ISRegistryKey* const raw = key.get();
                client.own(raw);
                key.Release();
                if (atLastRelease)
                    client.letGoAtLastRelease = true;
                else
                    out.poke = [&client] { client.letGo(); };
                call(raw, with);
                out.poke = [] {};
                client.letGoAtLastRelease = false;
                // A key the member left alive goes with the client's reference.
                client.letGo();
                EXPECT_EQ(with.other->RemoveAll(), S_OK); // which a copy may have put it into
                EXPECT_EQ(client.refs.load(), 1L);
            }
}

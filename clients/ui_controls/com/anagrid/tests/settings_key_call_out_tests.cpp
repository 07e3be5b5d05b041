// Settings keys hold no lock while a client's key runs: generated runs of every member over
// a tree that holds clients' keys as sub-keys and as values; each of those keys calls back
// into settings keys from inside every QueryInterface, AddRef, Release and member, on this
// thread and on a second one.
#include "settings_key_fixture.h"
#include "settings_key_probe.h"

#include "com/registry.h"

#include <rapidcheck.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

// An empty subclass that gives these property runs their own suite name; newKey and the other
// helpers come from SettingsKeyFixture.
class settingsKeyCallOut : public SettingsKeyFixture
{
};

// One call of a member on the key under test; `name` is one of a few names, `probe` one of
// the clients' keys.
struct Call {
    // A label for the member that the entry exercises.
    const char* member;
    std::function<HRESULT(ISRegistryKey* key, const CComBSTR& name, ProbeKey& probe, ISRegistryKey* other)>
        run;
};

// This mirrors SettingsKeyFixture::putObject at namespace scope, because the table's lambdas sit
// outside the fixture and cannot reach its protected member.
HRESULT byReference(ISRegistryKey* key, const CComBSTR& name, IUnknown* object)
{
    VARIANT value{};
    value.vt = VT_UNKNOWN | VT_BYREF;
    // The VARIANT points at this function's own parameter, so it is valid only until byReference
    // returns; put_Value must take its reference during the call.
    value.ppunkVal = &object;
    return key->put_Value(name, &value);
}

// Every entry is reachable by index, because the generator draws call numbers from 0 up to, but
// not including, std::size(calls).
const Call calls[] = {
    {"put SubKey (a client's key)",
     [](auto key, auto& n, auto& p, auto) { return key->put_SubKey(n, p.key()); }},
    {"put Value (a client's key)",
     [](auto key, auto& n, auto& p, auto) { return byReference(key, n, p.key()); }},
    {"DeleteRegistry", [](auto key, auto&, auto&, auto) { return key->DeleteRegistry(); }},
    {"LoadFromRegistry", [](auto key, auto&, auto&, auto) { return key->LoadFromRegistry(); }},
    {"SaveToRegistry", [](auto key, auto&, auto&, auto) { return key->SaveToRegistry(); }},
    {"SaveToRegistryAsDefault", [](auto key, auto&, auto&, auto) { return key->SaveToRegistryAsDefault(); }},
    {"CopyTo", [](auto key, auto&, auto&, auto other) { return key->CopyTo(other, -1); }},
    {"CopyTo (from another key)", [](auto key, auto&, auto&, auto other) { return other->CopyTo(key, -1); }},
    {"Clone",
     [](auto key, auto&, auto&, auto) {
         CComPtr<ISRegistryKey> copy;
         // The clone is released as soon as the lambda returns, so each step drops the references
         // the clone took on any probes it copied.
         return key->Clone(&copy);
     }},
    {"RootKey", [](auto key, auto&, auto&, auto) { return key->put_RootKey(LONG(HKEY_CURRENT_USER)); }},
    {"CompanyKey",
     [](auto key, auto&, auto&, auto) { return key->put_CompanyKey(CComBSTR(u"SOFTWARE\\Probe")); }},
    {"KeyName", [](auto key, auto& n, auto&, auto) { return key->put_KeyName(n); }},
    {"KeyExist",
     [](auto key, auto&, auto&, auto) {
         VARIANT_BOOL exists = 0;
         return key->get_KeyExist(&exists);
     }},
    {"AddSubKey",
     [](auto key, auto& n, auto&, auto) {
         CComPtr<ISRegistryKey> sub;
         return key->AddSubKey(n, &sub);
     }},
    {"get SubKey",
     [](auto key, auto& n, auto&, auto) {
         CComPtr<ISRegistryKey> sub;
         return key->get_SubKey(n, &sub);
     }},
    {"get Value",
     [](auto key, auto& n, auto&, auto) {
         CComVariant value;
         return key->get_Value(n, &value);
     }},
    {"get StringValue",
     [](auto key, auto& n, auto&, auto) {
         CComBSTR value;
         return key->get_StringValue(n, &value);
     }},
    {"get BoolValue",
     [](auto key, auto& n, auto&, auto) {
         VARIANT_BOOL value = 0;
         return key->get_BoolValue(n, &value);
     }},
    {"get LongValue",
     [](auto key, auto& n, auto&, auto) {
         LONG value = 0;
         return key->get_LongValue(n, &value);
     }},
    {"get DoubleValue",
     [](auto key, auto& n, auto&, auto) {
         double value = 0;
         return key->get_DoubleValue(n, &value);
     }},
    {"put StringValue",
     [](auto key, auto& n, auto&, auto) { return key->put_StringValue(n, CComBSTR(u"text")); }},
    {"put BoolValue", [](auto key, auto& n, auto&, auto) { return key->put_BoolValue(n, VARIANT_TRUE); }},
    {"put LongValue", [](auto key, auto& n, auto&, auto) { return key->put_LongValue(n, 7); }},
    {"put DoubleValue", [](auto key, auto& n, auto&, auto) { return key->put_DoubleValue(n, 2.5); }},
    {"get RootKey",
     [](auto key, auto&, auto&, auto) {
         LONG root = 0;
         return key->get_RootKey(&root);
     }},
    {"get CompanyKey",
     [](auto key, auto&, auto&, auto) {
         CComBSTR text;
         return key->get_CompanyKey(&text);
     }},
    {"get KeyName",
     [](auto key, auto&, auto&, auto) {
         CComBSTR text;
         return key->get_KeyName(&text);
     }},
    {"EnumValueName",
     [](auto key, auto&, auto&, auto) {
         CComPtr<IEnumBSTR> names;
         return key->EnumValueName(&names);
     }},
    {"EnumSubKeyName",
     [](auto key, auto&, auto&, auto) {
         CComPtr<IEnumBSTR> names;
         return key->EnumSubKeyName(&names);
     }},
    {"SaveToXML and LoadFromXML",
     [](auto key, auto&, auto&, auto) {
         CComBSTR text;
         const HRESULT hr = key->SaveToXML(&text);
         // LoadFromXML runs only when SaveToXML succeeded, and it reloads the key from the text
         // that key has just written.
         return FAILED(hr) ? hr : key->LoadFromXML(text);
     }},
    {"RemoveAll", [](auto key, auto&, auto&, auto) { return key->RemoveAll(); }},
    {"LoadSubKeys", [](auto key, auto&, auto&, auto) { return key->LoadSubKeys(); }},
};

} // namespace

// Every member, over clients' keys held as sub-keys and as values: counts balance, no call
// of a client's key runs under the keys' lock, and no second thread waits.
TEST_F(settingsKeyCallOut, NoLockIsHeldWhileAClientsKeyRuns)
{
    const probe::Watchdog watchdog("a settings key called a client's key while holding its lock");
    const long before = com::CalloutsUnderLock();
    // rc::check runs the lambda over many generated step lists and returns whether all of them
    // held. Everything is built inside the lambda, so each run starts from fresh keys and probes.
    const bool held = rc::check([this] {
        probe::CallOut out;
        // Both probes share one CallOut, so its poke and underLock serve the two of them alike.
        ProbeKey probes[] = {ProbeKey(out, newKey()), ProbeKey(out, newKey())};
        CComPtr<ISRegistryKey> key = newKey(), other = newKey(), elsewhere = newKey();
        RC_ASSERT(key->put_KeyName(CComBSTR(u"Probed")) == S_OK);
        // A probe runs this from inside its own members. It writes to an unrelated key and reads
        // the key under test, so a key that kept its lock across a call-out would be re-entered
        // while still locked.
        out.poke = [&] {
            CComBSTR name;
            elsewhere->put_LongValue(CComBSTR(u"Touched"), 1);
            key->get_KeyName(&name);
        };
        const CComBSTR names[] = {CComBSTR(u"A"), CComBSTR(u"B")};
        // Between one and eight steps are generated, because the upper bound of inRange is
        // exclusive. Each step is a tuple of a call index, a name index of 0 or 1, and a probe
        // index of 0 or 1.
        const auto steps = *rc::gen::container<std::vector<std::tuple<size_t, int, int>>>(
            *rc::gen::inRange(1, 9), rc::gen::tuple(rc::gen::inRange<size_t>(0, std::size(calls)),
                                                    rc::gen::inRange(0, 2), rc::gen::inRange(0, 2)));
        for (const auto& [call, name, which] : steps)
            calls[call].run(key, names[name], probes[which], other);
        // The poke lambda captures key and elsewhere by reference. Those are destroyed before the
        // probes and out, so a Release during teardown must not reach them through poke.
        out.poke = [] {};
        // Emptying both keys drops every probe they hold; other can hold probes too, through
        // either CopyTo step.
        RC_ASSERT(key->RemoveAll() == S_OK);
        RC_ASSERT(other->RemoveAll() == S_OK);
        RC_ASSERT(out.underLock.load() == 0L);
        // A count of 1 shows that every AddRef made by the keys and the copies during the run was
        // matched by a Release.
        for (const ProbeKey& p : probes)
            RC_ASSERT(p.refs.load() == 1L);
    });
    EXPECT_TRUE(held);
    EXPECT_EQ(com::CalloutsUnderLock(), before);
}

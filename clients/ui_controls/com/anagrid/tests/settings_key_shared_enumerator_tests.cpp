// A settings key is shared between threads, and so are the name enumerators it hands out: two
// threads reading one enumerator each get whole names of the key or the end, never memory past
// the list. A thread blocked for good ends the program.
#include "com/tests/call_out_probe.h"
#include "settings_key_fixture.h"

#include <atomic>
#include <string>
#include <thread>

namespace
{
class settingsKeySharedEnumerator : public SettingsKeyFixture
{
};
} // namespace

TEST_F(settingsKeySharedEnumerator, NextOnTwoThreadsGivesOnlyTheKeysNames)
{
    CComPtr<ISRegistryKey> key = newKey();
    ASSERT_EQ(key->put_StringValue(CComBSTR(u"OnlyValue"), CComBSTR(u"x")), S_OK);
    ASSERT_EQ(key->AddSubKey(CComBSTR(u"OnlySubKey"), nullptr), S_OK);
    const struct {
        const char* name;
        HRESULT (ISRegistryKey::*enumerate)(IEnumBSTR**);
        std::u16string only;
    } enumerators[] = {{"EnumValueName", &ISRegistryKey::EnumValueName, u"OnlyValue"},
                       {"EnumSubKeyName", &ISRegistryKey::EnumSubKeyName, u"OnlySubKey"}};
    for (const auto& e : enumerators) {
        SCOPED_TRACE(e.name);
        CComPtr<IEnumBSTR> shared;
        ASSERT_EQ(((*key).*e.enumerate)(&shared), S_OK);
        const std::string what = std::string(e.name) + " on two threads";
        probe::Watchdog watchdog(what.c_str());
        std::atomic<long> wrong{0};
        auto use = [&] {
            for (int i = 0; i < 200000; ++i) {
                shared->Reset();
                BSTR name = nullptr;
                if (shared->Next(1, &name, nullptr) == S_OK &&
                    std::u16string(name ? name : u"", SysStringLen(name)) != e.only)
                    ++wrong;
                SysFreeString(name);
            }
        };
        std::thread other(use);
        use();
        other.join();
        EXPECT_EQ(wrong, 0);
    }
}

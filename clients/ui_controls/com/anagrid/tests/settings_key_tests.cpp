// The settings key created from Anagrid: values and sub-keys saved to the registry as
// text, loaded back by a fresh key, its location rules and its failures.
#include "settings_key_fixture.h"

#include "ruzo_zedu/lib/sregistrykey_interfaces.h"

#include "com/library.h"
#include "com/ptr.h"
#include "com/registry.h"
#include "com/runtime.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

namespace
{

class settingsKey : public SettingsKeyFixture
{
};

// Reads the stored text straight from HKEY_LOCAL_MACHINE, not through the key under test, so
// checks see what actually reached the registry; an absent value gives an empty optional, which
// the later EXPECT_FALSE relies on.
std::optional<std::u16string> regText(std::u16string_view path, std::u16string_view name)
{
    return com::registry::ReadString(HKEY_LOCAL_MACHINE, path, name);
}
} // namespace

TEST_F(settingsKey, SavesTypedValuesAndSubKeysAsTextAndAFreshKeyLoadsThemEqual)
{
    CComPtr<ISRegistryKey> key = newKey();
    ASSERT_TRUE(key);
    ASSERT_EQ(key->put_KeyName(CComBSTR(u"Settings")), S_OK);
    ASSERT_EQ(key->put_StringValue(CComBSTR(u"Title"), CComBSTR(u"Plan A")), S_OK);
    ASSERT_EQ(key->put_LongValue(CComBSTR(u"Width"), 5), S_OK);
    ASSERT_EQ(key->put_DoubleValue(CComBSTR(u"Scale"), 2.5), S_OK);
    ASSERT_EQ(key->put_BoolValue(CComBSTR(u"Visible"), VARIANT_TRUE), S_OK);
    ASSERT_EQ(key->put_LongValue(CComBSTR(u"WIDTH"), 7), S_OK); // one entry whatever the case
    CComPtr<ISRegistryKey> grid;
    ASSERT_EQ(key->AddSubKey(CComBSTR(u"Grid"), &grid), S_OK);
    CComBSTR gridName;
    grid->get_KeyName(&gridName);
    EXPECT_EQ(gridName.view(), u"Settings\\Grid");
    ASSERT_EQ(grid->put_LongValue(CComBSTR(u"Rows"), 12), S_OK);
    // One save writes the key and its Grid sub-key; each value lands as a registry string,
    // whatever type it was put with.
    ASSERT_EQ(key->SaveToRegistry(), S_OK);

    const std::u16string path = u"SOFTWARE\\Quarzel Group\\10.0\\Settings";
    EXPECT_EQ(regText(path, u"Title"), u"Plan A");
    // The later put under WIDTH replaced the entry first put as Width, so the single stored value
    // reads 7, not 5.
    EXPECT_EQ(regText(path, u"Width"), u"7");
    EXPECT_EQ(regText(path, u"Scale"), u"2.5");
    // A bool is saved as the word Yes, not as a number.
    EXPECT_EQ(regText(path, u"Visible"), u"Yes");
    EXPECT_EQ(regText(path + u"\\Grid", u"Rows"), u"12");
    // The whole hive is dumped to show Grid became a registry key of its own; the dump is printed
    // if the check fails.
    const std::string dump = com::registry::Dump(u"HKEY_LOCAL_MACHINE");
    EXPECT_NE(dump.find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quarzel Group\\10.0\\Settings\\Grid]"),
              std::string::npos)
        << dump;

    // A fresh key at the same location, read through IDispatch by dispid.
    CComPtr<ISRegistryKey> fresh = newKey();
    CComBSTR name(u"Settings");
    // Each call goes through IDispatch::Invoke with a fixed dispid and text arguments, so these
    // checks depend on the dispid of every member used; renumbering a member breaks them.
    ASSERT_EQ(invoke(fresh, 12, DISPATCH_PROPERTYPUT, {text(name)}), S_OK);
    ASSERT_EQ(invoke(fresh, 2, DISPATCH_METHOD, {}), S_OK);
    CComBSTR rows(u"Grid");
    ASSERT_EQ(invoke(fresh, 20, DISPATCH_METHOD, {text(rows)}), S_OK);
    ASSERT_EQ(invoke(fresh, 2, DISPATCH_METHOD, {}), S_OK);
    VARIANT result{};
    CComBSTR visible(u"Visible"), width(u"width"), scale(u"Scale"), title(u"Title");
    ASSERT_EQ(invoke(fresh, 32, DISPATCH_PROPERTYGET, {text(visible)}, &result), S_OK);
    EXPECT_EQ(result.vt, VT_BOOL);
    EXPECT_EQ(result.boolVal, VARIANT_TRUE);
    // The name is asked for in lower case as width, yet the value saved as Width/WIDTH comes back
    // as 7, so lookup ignores case.
    ASSERT_EQ(invoke(fresh, 33, DISPATCH_PROPERTYGET, {text(width)}, &result), S_OK);
    EXPECT_EQ(result.lVal, 7);
    ASSERT_EQ(invoke(fresh, 34, DISPATCH_PROPERTYGET, {text(scale)}, &result), S_OK);
    EXPECT_EQ(result.dblVal, 2.5);
    ASSERT_EQ(invoke(fresh, 31, DISPATCH_PROPERTYGET, {text(title)}, &result), S_OK);
    EXPECT_EQ(std::u16string(result.bstrVal), u"Plan A");
    // The same VARIANT is reused across gets; the string result owns a BSTR, which is freed here.
    VariantClear(&result);
    CComPtr<ISRegistryKey> freshGrid;
    ASSERT_EQ(fresh->get_SubKey(CComBSTR(u"Grid"), &freshGrid), S_OK);
    LONG value = 0;
    EXPECT_EQ(freshGrid->get_LongValue(CComBSTR(u"Rows"), &value), S_OK);
    EXPECT_EQ(value, 12);
    // A name that is not there gives S_FALSE, not an error code.
    EXPECT_EQ(fresh->get_LongValue(CComBSTR(u"Missing"), &value), S_FALSE);
}

TEST_F(settingsKey, LocationRulesAndRegistryFailures)
{
    CComPtr<ISRegistryKey> key = newKey();
    LONG root = 0;
    key->get_RootKey(&root);
    EXPECT_EQ(root, -2147483646);
    ASSERT_EQ(key->put_LongValue(CComBSTR(u"Width"), 1), S_OK);
    ASSERT_EQ(key->SaveToRegistry(), S_OK);
    // Nothing is written under a sub-path here; the value sits directly in the company key.
    EXPECT_EQ(regText(u"SOFTWARE\\Quarzel Group\\10.0", u"Width"), u"1")
        << "no key name: the company key itself";

    CComPtr<ISRegistryKey> bare;
    ASSERT_EQ(key->AddSubKey(CComBSTR(u"Plans"), &bare), S_OK);
    CComBSTR bareName;
    bare->get_KeyName(&bareName);
    // A sub-key added to a key with no name of its own gets just its own name, with no leading
    // separator, unlike Settings\Grid above.
    EXPECT_EQ(bareName.view(), u"Plans");

    CComPtr<ISRegistryKey> missing = newKey();
    missing->put_KeyName(CComBSTR(u"Nowhere"));
    // Loading a key that is not in the registry returns the Win32 not-found error as an HRESULT,
    // and KeyExist then reports false.
    EXPECT_EQ(missing->LoadFromRegistry(), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    VARIANT_BOOL exists = VARIANT_TRUE;
    missing->get_KeyExist(&exists);
    EXPECT_EQ(exists, VARIANT_FALSE);

    CComPtr<ISRegistryKey> noPath = newKey();
    noPath->put_CompanyKey(CComBSTR(u""));
    // An empty company key leaves the key with no path, and saving fails with the error code
    // checked here.
    EXPECT_EQ(noPath->SaveToRegistry(), HRESULT(0x80070057));

    // KeyExist asks the registry each time: after DeleteRegistry the key is gone.
    key->put_KeyName(CComBSTR(u"Gone"));
    ASSERT_EQ(key->SaveToRegistry(), S_OK);
    key->get_KeyExist(&exists);
    EXPECT_EQ(exists, VARIANT_TRUE);
    ASSERT_EQ(key->DeleteRegistry(), S_OK);
    key->get_KeyExist(&exists);
    EXPECT_EQ(exists, VARIANT_FALSE);
    CComPtr<IEnumBSTR> names;
    // DeleteRegistry also emptied the values held in memory: Width was put earlier, yet the
    // enumerator yields nothing. fetched starts at 9 to prove Next writes 0 into it.
    ASSERT_EQ(key->EnumValueName(&names), S_OK);
    BSTR first = nullptr;
    ULONG fetched = 9;
    EXPECT_EQ(names->Next(1, &first, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);
}

// A fresh key put as a sub-key keeps no key name, and its path is the company key alone:
// saving its holder would write its values there, deleting its holder remove every value
// there. Both are refused, saying which sub-key of which key, before the registry is touched;
// once the sub-key has a name of its own both go through.
TEST_F(settingsKey, ASubKeyWithoutANameOfItsOwnIsNeitherSavedNorDeleted)
{
    const std::u16string company = u"SOFTWARE\\Quarzel Group\\10.0";
    CComPtr<ISRegistryKey> companyKey = newKey();
    ASSERT_EQ(companyKey->put_StringValue(CComBSTR(u"Kept"), CComBSTR(u"there")), S_OK);
    // This value, saved at the company key itself, is what a nameless sub-key would overwrite; the
    // loop below checks that it still reads there.
    ASSERT_EQ(companyKey->SaveToRegistry(), S_OK);

    CComPtr<ISRegistryKey> holder = newKey();
    ASSERT_EQ(holder->put_KeyName(CComBSTR(u"Holder")), S_OK);
    ASSERT_EQ(holder->put_StringValue(CComBSTR(u"Own"), CComBSTR(u"value")), S_OK);
    CComPtr<ISRegistryKey> middle, fresh = newKey();
    ASSERT_EQ(holder->AddSubKey(CComBSTR(u"Middle"), &middle), S_OK);
    ASSERT_EQ(fresh->put_StringValue(CComBSTR(u"Kept"), CComBSTR(u"overwritten")), S_OK);
    // put_SubKey attaches fresh without giving it a name, unlike AddSubKey, which built
    // Settings\Grid above.
    ASSERT_EQ(middle->put_SubKey(CComBSTR(u"Fresh"), fresh), S_OK);

    const struct {
        const char* member;
        HRESULT (ISRegistryKey::*call)();
    } members[] = {{"SaveToRegistry", &ISRegistryKey::SaveToRegistry},
                   {"SaveToRegistryAsDefault", &ISRegistryKey::SaveToRegistryAsDefault},
                   {"DeleteRegistry", &ISRegistryKey::DeleteRegistry}};
    for (const auto& m : members) {
        // All three members must refuse alike, and the message from lastError must name both the
        // sub-key and the path of the key that holds it.
        EXPECT_EQ((holder.get()->*m.call)(), E_INVALIDARG) << m.member;
        const std::string said = lastError();
        EXPECT_NE(said.find("Fresh"), std::string::npos) << m.member << ": " << said;
        EXPECT_NE(said.find("Holder\\Middle"), std::string::npos) << m.member << ": " << said;
        EXPECT_EQ(regText(company, u"Kept"), u"there") << m.member;
        // Holder's own value must not reach the registry either, so the refusal comes before any
        // part of the save is written.
        EXPECT_FALSE(regText(company + u"\\Holder", u"Own")) << m.member << ": nothing was saved";
    }
    CComBSTR own;
    EXPECT_EQ(holder->get_StringValue(CComBSTR(u"Own"), &own), S_OK) << "nothing was deleted in memory";

    // With a full name the nameless case is gone, and the same three calls now succeed.
    ASSERT_EQ(fresh->put_KeyName(CComBSTR(u"Holder\\Middle\\Fresh")), S_OK);
    ASSERT_EQ(holder->SaveToRegistry(), S_OK) << lastError();
    EXPECT_EQ(regText(company + u"\\Holder\\Middle\\Fresh", u"Kept"), u"overwritten");
    ASSERT_EQ(holder->DeleteRegistry(), S_OK) << lastError();
    // Deleting the holder removed only its own path; the company key's value is left.
    EXPECT_EQ(regText(company, u"Kept"), u"there");
}

TEST_F(settingsKey, ValueTypesCopiesAndSubKeyReferences)
{
    CComPtr<ISRegistryKey> key = newKey();
    VARIANT refused{};
    refused.vt = VT_NULL;
    // A VT_NULL value is refused.
    EXPECT_EQ(key->put_Value(CComBSTR(u"x"), &refused), E_INVALIDARG);
    LONG five = 5;
    VARIANT byRef{};
    byRef.vt = VT_I4 | VT_BYREF;
    byRef.plVal = &five;
    // A by-reference VARIANT is stored by its target, so get returns plain VT_I4 5.
    ASSERT_EQ(key->put_Value(CComBSTR(u"x"), &byRef), S_OK);
    VARIANT stored{};
    stored.vt = VT_I2;
    // The out VARIANT's old VT_I2 is replaced by the stored type.
    ASSERT_EQ(key->get_Value(CComBSTR(u"x"), &stored), S_OK);
    EXPECT_EQ(stored.vt, VT_I4);
    EXPECT_EQ(stored.lVal, 5);
    VARIANT untouched{};
    untouched.vt = VT_I2;
    // On a missing name the out VARIANT is left as it was.
    EXPECT_EQ(key->get_Value(CComBSTR(u"y"), &untouched), S_FALSE);
    EXPECT_EQ(untouched.vt, VT_I2);

    ASSERT_EQ(key->AddSubKey(CComBSTR(u"Grid"), nullptr), S_OK);
    // The registry keeps names that differ only in case as one key.
    EXPECT_EQ(key->AddSubKey(CComBSTR(u"GRID"), nullptr), E_INVALIDARG);
    // GRIDS differs by more than case, so it is accepted.
    ASSERT_EQ(key->AddSubKey(CComBSTR(u"GRIDS"), nullptr), S_OK);
    // A null sub-key is kept under its name, and get_SubKey returns S_OK with a null pointer.
    ASSERT_EQ(key->put_SubKey(CComBSTR(u"Empty"), nullptr), S_OK);
    CComPtr<ISRegistryKey> empty;
    EXPECT_EQ(key->get_SubKey(CComBSTR(u"Empty"), &empty), S_OK);
    EXPECT_FALSE(empty);

    CComPtr<ISRegistryKey> copy;
    ASSERT_EQ(key->Clone(&copy), S_OK);
    CComPtr<IEnumBSTR> names;
    ASSERT_EQ(copy->EnumSubKeyName(&names), S_OK);
    std::vector<std::u16string> subKeys;
    BSTR name = nullptr;
    while (names->Next(1, &name, nullptr) == S_OK) {
        subKeys.emplace_back(name);
        SysFreeString(name);
    }
    // The expected order, GRIDS before Grid, is not the order in which they were added, and Clone
    // drops the null Empty reference.
    EXPECT_EQ(subKeys, (std::vector<std::u16string>{u"GRIDS", u"Grid"})) << "empty references are not copied";
    // Copying a key onto itself with -1 as the flags still succeeds.
    EXPECT_EQ(key->CopyTo(key, -1), S_OK);
    CComPtr<ISRegistryKey> valuesOnly = newKey();
    valuesOnly->AddSubKey(CComBSTR(u"Old"), nullptr);
    // Copying only values removes the target's own sub-key Old, shown by S_FALSE, while the value
    // x arrives.
    ASSERT_EQ(key->CopyTo(valuesOnly, caRegistryKeyCopyValues), S_OK);
    CComPtr<ISRegistryKey> old;
    EXPECT_EQ(valuesOnly->get_SubKey(CComBSTR(u"Old"), &old), S_FALSE);
    LONG x = 0;
    EXPECT_EQ(valuesOnly->get_LongValue(CComBSTR(u"x"), &x), S_OK);
    EXPECT_EQ(x, 5);
}

TEST_F(settingsKey, RegistryDwordsLoadAsNumbersAndSaveAsDefaultKeepsWhatIsThere)
{
    const std::u16string path = u"SOFTWARE\\Quarzel Group\\10.0\\Defaults";
    HKEY handle = 0;
    // The value is written directly with the Win32 API as a REG_DWORD, a type the key itself does
    // not write, since it saves text.
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &handle, nullptr),
              ERROR_SUCCESS);
    const DWORD five = 5;
    RegSetValueExW(handle, u"Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&five), 4);
    // 8 bytes is "old" plus its terminator, four UTF-16 units of 2 bytes each.
    RegSetValueExW(handle, u"Kept", 0, REG_SZ, reinterpret_cast<const BYTE*>(u"old"), 8);
    RegCloseKey(handle);

    CComPtr<ISRegistryKey> key = newKey();
    key->put_KeyName(CComBSTR(u"Defaults"));
    ASSERT_EQ(key->LoadFromRegistry(), S_OK);
    VARIANT count{};
    ASSERT_EQ(key->get_Value(CComBSTR(u"Count"), &count), S_OK);
    // A DWORD loads as VT_UI4.
    EXPECT_EQ(count.vt, VT_UI4);
    EXPECT_EQ(count.ulVal, 5u);
    key->put_StringValue(CComBSTR(u"Kept"), CComBSTR(u"new"));
    key->put_StringValue(CComBSTR(u"Added"), CComBSTR(u"fresh"));
    // Saving as default adds only names that are not stored yet: Kept keeps old, while Added is
    // written.
    ASSERT_EQ(key->SaveToRegistryAsDefault(), S_OK);
    EXPECT_EQ(regText(path, u"Kept"), u"old");
    EXPECT_EQ(regText(path, u"Added"), u"fresh");
    ASSERT_EQ(key->SaveToRegistry(), S_OK);
    // A normal save rewrites everything, including the loaded DWORD, which is now the text 5.
    EXPECT_EQ(regText(path, u"Count"), u"5");
    EXPECT_EQ(regText(path, u"Kept"), u"new");
}

TEST_F(settingsKey, OneKeySharedBetweenThreads)
{
    CComPtr<ISRegistryKey> key = newKey();
    auto work = [&](int thread) {
        for (int i = 0; i < 300; ++i) {
            // Each thread uses 50 names, e.g. thread 2 at i=73 gives v2023; the two threads have
            // no name in common, so the key ends with 100 values.
            const std::u16string name = u"v" + com::ToUtf16(std::to_string(thread * 1000 + i % 50));
            key->put_LongValue(CComBSTR(std::u16string_view(name)), i);
            LONG value = 0;
            key->get_LongValue(CComBSTR(std::u16string_view(name)), &value);
            CComPtr<ISRegistryKey> sub;
            // Every pass after the first adds the same Shared name again; the result is ignored,
            // and the point is only concurrent use.
            key->AddSubKey(CComBSTR(u"Shared"), &sub);
            CComPtr<IEnumBSTR> names;
            key->EnumValueName(&names);
        }
    };
    std::thread a(work, 1), b(work, 2);
    a.join();
    b.join();
    CComPtr<IEnumBSTR> names;
    ASSERT_EQ(key->EnumValueName(&names), S_OK);
    std::vector<BSTR> all(200);
    ULONG fetched = 0;
    // 200 slots are more than the key holds, so fetched reports the full count in one call.
    names->Next(200, all.data(), &fetched);
    EXPECT_EQ(fetched, 100u);
    for (ULONG i = 0; i < fetched; ++i)
        SysFreeString(all[i]);
}

TEST_F(settingsKey, AReadOnlyRegistryReportsWhatCannotBeWritten)
{
    CComPtr<ISRegistryKey> key = newKey();
    key->put_KeyName(CComBSTR(u"Locked"));
    key->put_LongValue(CComBSTR(u"Width"), 5);
    // A registry folder that cannot be made (its parent is a file) refuses every write.
    {
        // The temporary stream writes and closes the file before the folder path is changed.
        std::ofstream(folder_ + "/file") << "x";
    }
    setenv("TESMOCAD_REGISTRY_DIR", (folder_ + "/file/registry").c_str(), 1);
    const HRESULT denied = HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);
    EXPECT_EQ(key->SaveToRegistry(), denied);
    EXPECT_EQ(key->SaveToRegistryAsDefault(), denied);
    VARIANT_BOOL exists = VARIANT_TRUE;
    key->get_KeyExist(&exists);
    // With the folder unusable, KeyExist reports false.
    EXPECT_EQ(exists, VARIANT_FALSE);
    // The folder is set back so later steps use the working registry.
    setenv("TESMOCAD_REGISTRY_DIR", folder_.c_str(), 1);
}

TEST_F(settingsKey, ProbeAndRegistryToolShowASavedKeyAndAFreshKeyLoadsItEqual)
{
    // The probe drives the object by its ProgID from a command line of steps joined by +.
    const std::string probe = std::string(COMPROBE) + " QuarzelReports10.CommonControl.RegistryKey.1 ";
    std::string out =
        RunCommand(probe + "put KeyName Settings + put StringValue Title 'Plan A' + put LongValue Width 5"
                           " + put DoubleValue Scale s:2.5 + put BoolValue Visible -1 + call AddSubKey Grid"
                           " + call SaveToRegistry");
    // The test takes the absence of an invoke: line in the output as every step having gone
    // through.
    EXPECT_EQ(out.find("invoke:"), std::string::npos) << out;

    // A separate tool dumps HKLM, so the saved key is checked outside the probe process.
    out = RunCommand(std::string(COMREG) + " dump HKLM");
    for (const char* line :
         {"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quarzel Group\\10.0\\Settings]", "\"Title\"=\"Plan A\"",
          "\"Width\"=\"5\"", "\"Scale\"=\"2.5\"", "\"Visible\"=\"Yes\"",
          "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quarzel Group\\10.0\\Settings\\Grid]"})
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;

    out = RunCommand(
        probe + "put KeyName Settings + call LoadFromRegistry + call LoadSubKeys + get StringValue Title"
                " + get LongValue Width + get DoubleValue Scale + get BoolValue Visible + call SaveToXML");
    // The four results must come in this order in one block; the bool reads back as True.
    const size_t title = out.find("result: Plan A\nresult: 5\nresult: 2.5\nresult: True\n");
    EXPECT_NE(title, std::string::npos) << out;
    // The XML shows that LoadSubKeys brought in Grid under its full name.
    EXPECT_NE(out.find("<KeyName>Settings\\Grid</KeyName>"), std::string::npos) << out;
}

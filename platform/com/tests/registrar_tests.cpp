// The registrar: registry scripts with replacements, registering and unregistering.
#include "registry_fixture.h"

#include "com/registrar.h"
#include "com/registry.h"

namespace
{
using com::registry::KeyExists;
using com::registry::ReadString;

// Each test runs against an empty registry in a folder of its own from FreshRegistry, so keys
// written by one test never reach another.
class comRegistrar : public FreshRegistry
{
};

// From what the test expects of it: NoRemove keeps CLSID and Software when unregistering,
// ForceRemove clears a key's old contents before writing it, Delete removes a key while
// registering, val writes a named value, d takes decimal or 0x-prefixed numbers, and b takes hex
// bytes.
constexpr const char16_t* script = uR"(
HKCR
{
    %ProgID% = s '%HelpString%'
    {
        CLSID = s '%ClassUUID%'
    }
    NoRemove CLSID
    {
        ForceRemove %ClassUUID% = s '%HelpString%'
        {
            ProgID = s '%ProgID%'
            ForceRemove 'Programmable'
            InprocServer32 = s '%MODULE%'
            {
                val ThreadingModel = s 'Both'
            }
            'TypeLib' = s '%TypeLibUUID%'
            'Version' = s '10.0'
        }
    }
}
HKLM
{
    NoRemove Software
    {
        Sample
        {
            val Count = d '42'
            val Hex = d '0x10'
            val Blob = b '01FF'
            Delete Obsolete
        }
    }
}
)";

// Each %Name% in the script is replaced by the text here; the MODULE path holds a space and an
// apostrophe so the test can check that a quote in a replacement reaches the registry unchanged.
const com::Replacements replacements = {
    {u"ClassUUID", u"{11111111-2222-3333-4444-555555555555}"},
    {u"HelpString", u"Sample Class"},
    {u"ProgID", u"Test.Sample.1"},
    {u"TypeLibUUID", u"{66666666-2222-3333-4444-555555555555}"},
    {u"MODULE", u"/opt/it's here/Sample.so"},
};

// Reads a REG_DWORD and returns 0 when the key cannot be opened or the value is missing, because
// value starts at 0 and is only filled by a successful query; the type is read but not checked.
DWORD readDword(HKEY root, const char16_t* path, const char16_t* name)
{
    HKEY key = 0;
    // size is 4 so the query never writes past the one DWORD.
    DWORD value = 0, size = 4, type = 0;
    if (RegOpenKeyExW(root, path, 0, KEY_READ, &key) == ERROR_SUCCESS) {
        RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
        RegCloseKey(key);
    }
    return value;
}
} // namespace

// Foreign entries go in first, so the test can show what registering clears and what unregistering
// leaves alone.
TEST_F(comRegistrar, RegistersAndUnregisters)
{
    // Something of another server under CLSID and a stale key that ForceRemove clears.
    com::registry::WriteString(HKEY_CLASSES_ROOT, u"CLSID\\{OTHER}", u"", u"other");
    // A leftover sub-key under this class's own CLSID; the ForceRemove on that key has to clear
    // it.
    com::registry::WriteString(HKEY_CLASSES_ROOT, u"CLSID\\{11111111-2222-3333-4444-555555555555}\\Stale",
                               u"", u"x");
    // Removed during registration by the script's Delete Obsolete.
    com::registry::WriteString(HKEY_LOCAL_MACHINE, u"Software\\Sample\\Obsolete", u"", u"x");

    // true registers, so the script's keys and values are written.
    ASSERT_EQ(com::RunRegistryScript(script, replacements, true), S_OK);
    const std::u16string clsidKey = u"CLSID\\{11111111-2222-3333-4444-555555555555}";
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, u"Test.Sample.1"), u"Sample Class");
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, u"Test.Sample.1\\CLSID"),
              u"{11111111-2222-3333-4444-555555555555}");
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, clsidKey + u"\\InprocServer32"), u"/opt/it's here/Sample.so");
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, clsidKey + u"\\InprocServer32", u"ThreadingModel"), u"Both");
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, clsidKey + u"\\Version"), u"10.0");
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, clsidKey + u"\\Programmable"));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, clsidKey + u"\\Stale"));
    EXPECT_EQ(readDword(HKEY_LOCAL_MACHINE, u"Software\\Sample", u"Count"), 42u);
    // '0x10' is read as hex, giving 16.
    EXPECT_EQ(readDword(HKEY_LOCAL_MACHINE, u"Software\\Sample", u"Hex"), 16u);
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, u"Software\\Sample\\Obsolete"));

    // false unregisters and removes the keys the script wrote, except those marked NoRemove.
    ASSERT_EQ(com::RunRegistryScript(script, replacements, false), S_OK);
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, u"Test.Sample.1"));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, clsidKey));
    // NoRemove keeps CLSID, so the other server's {OTHER} entry under it survives.
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, u"CLSID"));
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, u"CLSID\\{OTHER}"));
    // Sample has no NoRemove and goes, while Software stays because of NoRemove.
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, u"Software\\Sample"));
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, u"Software"));
    // Unregistering what is not there is not an error.
    EXPECT_EQ(com::RunRegistryScript(script, replacements, false), S_OK);
}

TEST_F(comRegistrar, KeyWithForeignContentSurvivesUnregistration)
{
    ASSERT_EQ(com::RunRegistryScript(script, replacements, true), S_OK);
    // A sub-key the script does not describe, added after registration.
    com::registry::WriteString(HKEY_CLASSES_ROOT, u"Test.Sample.1\\Shell", u"", u"someone else's");
    ASSERT_EQ(com::RunRegistryScript(script, replacements, false), S_OK);
    // Unregistering removes the script's own sub-keys but keeps a key that still holds something
    // else.
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, u"Test.Sample.1\\Shell"));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, u"Test.Sample.1\\CLSID"));
}

TEST_F(comRegistrar, BadScriptsWriteNothing)
{
    // Each script is broken in one way, and why names the fault in the failure message.
    const struct {
        const char16_t* script;
        const char* why;
    } cases[] = {
        {u"HKCR { A = s 'x' ", "missing brace"},
        {u"HKXX { A }", "unknown root"},
        {u"HKCR { A = q 'x' }", "unknown value type"},
        {u"HKCR { A = s 'unterminated }", "open quote"},
        {u"HKCR { A { val = s 'x' } }", "value without name"},
        {u"HKCR { A = d 'twelve' }", "number that is not one"},
        {u"HKCR { A = b '0G' }", "bytes that are not hex"},
        {u"HKCR { %Unknown% }", "unknown replacement"},
        {u"HKCR { val X = s 'x' }", "value outside a key"},
    };
    for (const auto& c : cases) {
        // Every bad script gives E_INVALIDARG, and the next check shows that A is not there, so
        // none of these scripts wrote anything before it failed.
        EXPECT_EQ(com::RunRegistryScript(c.script, replacements, true), E_INVALIDARG) << c.why;
        EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, u"A")) << c.why;
    }
    // A replacement with quotes and braces stays text: it cannot add keys.
    const com::Replacements hostile = {{u"Name", u"x' } NewKey { '"}};
    // Replacement text goes into the value as it is and is not parsed as script, so its quotes and
    // braces cannot close the value or open NewKey.
    ASSERT_EQ(com::RunRegistryScript(u"HKCR { A = s '%Name%' }", hostile, true), S_OK);
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, u"A"), u"x' } NewKey { '");
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, u"NewKey"));
    // %% writes one literal %, even with no replacements at all.
    EXPECT_EQ(com::RunRegistryScript(u"HKCR { B = s '100%%' }", {}, true), S_OK);
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, u"B"), u"100%");
}

// The registry on SQLite: keys, typed values, enumeration, deletion, read-only folders and
// the text form.
#include "registry_fixture.h"

#include "com/registry.h"
#include "com/utf.h"
#include "testmain/child_process.h"

#include <algorithm>
#include <rapidcheck.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
using com::registry::ReadString;
using com::registry::WriteString;

class comRegistry : public FreshRegistry
{
};

HKEY create(HKEY root, const char16_t* path)
{
    HKEY key = 0;
    EXPECT_EQ(RegCreateKeyExW(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    return key;
}

} // namespace

TEST_F(comRegistry, KeysAndValuesIgnoreCaseAndKeepSpelling)
{
    ASSERT_EQ(WriteString(HKEY_CURRENT_USER, u"Software\\Quarzel Group\\10.0", u"LastUserName", u"anna"),
              ERROR_SUCCESS);
    EXPECT_EQ(ReadString(HKEY_CURRENT_USER, u"SOFTWARE\\quarzel group\\10.0", u"lastusername"), u"anna");
    EXPECT_EQ(com::registry::SubKeyNames(HKEY_CURRENT_USER, u"software"),
              std::vector<std::u16string>{u"Quarzel Group"});
    EXPECT_FALSE(ReadString(HKEY_LOCAL_MACHINE, u"Software\\Quarzel Group\\10.0", u"LastUserName"));

    HKEY key = create(HKEY_CURRENT_USER, u"Software\\Quarzel Group\\10.0");
    const DWORD count = 5;
    ASSERT_EQ(RegSetValueExW(key, u"FileCount", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&count), 4),
              ERROR_SUCCESS);
    DWORD type = 0, read = 0, size = 4;
    ASSERT_EQ(RegQueryValueExW(key, u"FILECOUNT", nullptr, &type, reinterpret_cast<BYTE*>(&read), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(read, 5u);
    // A buffer too small says how much is needed and copies nothing.
    char16_t small[2] = {u'x', u'x'};
    size = sizeof small;
    EXPECT_EQ(RegQueryValueExW(key, u"LastUserName", nullptr, &type, reinterpret_cast<BYTE*>(small), &size),
              ERROR_MORE_DATA);
    EXPECT_EQ(size, 10u);
    EXPECT_EQ(small[0], u'x');
    // Values enumerate in the order they were first written; rewriting keeps the place.
    ASSERT_EQ(WriteString(HKEY_CURRENT_USER, u"Software\\Quarzel Group\\10.0", u"lastUserName", u"bruno"),
              ERROR_SUCCESS);
    const auto values = com::registry::Values(HKEY_CURRENT_USER, u"Software\\Quarzel Group\\10.0");
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].name, u"LastUserName");
    EXPECT_EQ(values[1].name, u"FileCount");
    EXPECT_EQ(RegDeleteValueW(key, u"filecount"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueW(key, u"filecount"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
}

TEST_F(comRegistry, DeletingKeys)
{
    HKEY parent = create(HKEY_CLASSES_ROOT, u"CLSID\\{A}\\InprocServer32");
    RegCloseKey(parent);
    HKEY open = create(HKEY_CLASSES_ROOT, u"CLSID\\{A}");
    // A key with sub-keys is not deleted by the plain call; the tree call takes all.
    EXPECT_EQ(RegDeleteKeyW(HKEY_CLASSES_ROOT, u"CLSID\\{A}"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteTreeW(HKEY_CLASSES_ROOT, u"CLSID\\{A}"), ERROR_SUCCESS);
    EXPECT_FALSE(com::registry::KeyExists(HKEY_CLASSES_ROOT, u"CLSID\\{A}\\InprocServer32"));
    EXPECT_TRUE(com::registry::KeyExists(HKEY_CLASSES_ROOT, u"CLSID"));
    // A handle to a deleted key says so instead of writing into nowhere.
    const DWORD one = 1;
    EXPECT_EQ(RegSetValueExW(open, u"x", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4),
              ERROR_KEY_DELETED);
    RegCloseKey(open);
    EXPECT_EQ(RegDeleteKeyW(HKEY_CLASSES_ROOT, u"CLSID\\{missing}"), ERROR_FILE_NOT_FOUND);
}

TEST_F(comRegistry, ReadOnlyFolderRefusesWritesAndStillReads)
{
    ASSERT_EQ(WriteString(HKEY_LOCAL_MACHINE, u"Software\\Test", u"Value", u"kept"), ERROR_SUCCESS);
    // A folder that cannot even be made (its parent is a file): an empty registry that
    // refuses writes, for every user.
    {
        std::ofstream(folder_ + "/file") << "x";
    }
    setenv("TESMOCAD_REGISTRY_DIR", (folder_ + "/file/registry").c_str(), 1);
    EXPECT_FALSE(ReadString(HKEY_LOCAL_MACHINE, u"Software\\Test", u"Value"));
    EXPECT_EQ(WriteString(HKEY_LOCAL_MACHINE, u"Software\\Test", u"Value", u"x"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(com::registry::Import("[HKEY_CURRENT_USER\\A]\n"), ERROR_ACCESS_DENIED);
    setenv("TESMOCAD_REGISTRY_DIR", folder_.c_str(), 1);
    EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, u"Software\\Test", u"Value"), u"kept");
    // A second folder whose database exists but cannot be written, as a user who may only
    // read it finds it (root writes through any permission: it looks as an ordinary user).
    const std::string copy = folder_ + "/readonly";
    std::filesystem::create_directory(copy);
    setenv("TESMOCAD_REGISTRY_DIR", copy.c_str(), 1);
    ASSERT_EQ(WriteString(HKEY_LOCAL_MACHINE, u"Software\\Test", u"Value", u"kept"), ERROR_SUCCESS);
    setenv("TESMOCAD_REGISTRY_DIR", folder_.c_str(), 1); // close the writable connection
    ReadString(HKEY_LOCAL_MACHINE, u"Software", u"");
    using std::filesystem::perms;
    for (const auto& entry : std::filesystem::directory_iterator(copy))
        std::filesystem::permissions(entry.path(), perms::owner_read | perms::others_read);
    std::filesystem::permissions(copy, perms::owner_read | perms::owner_exec | perms::others_read |
                                           perms::others_exec);
    std::filesystem::permissions(folder_, perms::owner_all | perms::others_exec);
    // Each failed check sets one bit of the exit code.
    const auto readOnlyChecks = [&copy] {
        setenv("TESMOCAD_REGISTRY_DIR", copy.c_str(), 1);
        int failed = 0;
        if (ReadString(HKEY_LOCAL_MACHINE, u"Software\\Test", u"Value") != u"kept")
            failed |= 1;
        if (WriteString(HKEY_LOCAL_MACHINE, u"Software\\Test", u"Value", u"changed") != ERROR_ACCESS_DENIED)
            failed |= 2;
        if (WriteString(HKEY_LOCAL_MACHINE, u"Software\\New", u"Value", u"x") != ERROR_ACCESS_DENIED)
            failed |= 4;
        if (ReadString(HKEY_LOCAL_MACHINE, u"Software\\Test", u"Value") != u"kept")
            failed |= 8;
        if (!com::registry::KeyExists(HKEY_LOCAL_MACHINE, u"Software\\Test"))
            failed |= 16;
        return failed;
    };
    if (geteuid() != 0) {
        EXPECT_EQ(readOnlyChecks(), 0);
    } else {
        const pid_t parent = getpid();
        const pid_t child = testmain::ForkTiedToThisThread();
        ASSERT_NE(child, -1);
        if (child == 0) {
            const uid_t nobody = 65534;
            if (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0)
                _exit(64);
            testmain::TieToParent(parent); // the change of user dropped the tie
            _exit(readOnlyChecks());
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0)
            << "1, 8: not read; 2, 4: written; 16: key missing; 64: no other user";
    }
    setenv("TESMOCAD_REGISTRY_DIR", folder_.c_str(), 1);
    std::filesystem::permissions(copy, perms::owner_all);
}

TEST_F(comRegistry, KeyOpenedForReadingCannotWrite)
{
    RegCloseKey(create(HKEY_CURRENT_USER, u"Software\\Test"));
    HKEY key = 0;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Test", 0, KEY_READ, &key), ERROR_SUCCESS);
    const DWORD one = 1;
    EXPECT_EQ(RegSetValueExW(key, u"x", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4),
              ERROR_ACCESS_DENIED);
    RegCloseKey(key);
}

TEST_F(comRegistry, TextFormRoundTripsAndImportIsAllOrNothing)
{
    const std::string text = "REGEDIT4\n"
                             "\n[HKEY_CURRENT_USER\\Software\\Test]\n"
                             "@=\"default \\\"quoted\\\" \\\\ back\"\n"
                             "\"Count\"=dword:0000002a\n"
                             "\"Bytes\"=hex:01,ff,\\\n  10\n"
                             "\"Lines\"=hex(7):61,00,00,00,00,00\n";
    ASSERT_EQ(com::registry::Import(text), ERROR_SUCCESS);
    EXPECT_EQ(ReadString(HKEY_CURRENT_USER, u"Software\\Test"), u"default \"quoted\" \\ back");
    const std::string dump = com::registry::Dump(u"HKCU");
    EXPECT_NE(dump.find("\"Count\"=dword:0000002a"), std::string::npos) << dump;
    EXPECT_NE(dump.find("\"Bytes\"=hex:01,ff,10"), std::string::npos) << dump;
    EXPECT_NE(dump.find("\"Lines\"=hex(7):61,00,00,00,00,00"), std::string::npos) << dump;

    // Dumping, wiping and importing again gives the same registry.
    ASSERT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, u"Software"), ERROR_SUCCESS);
    ASSERT_EQ(com::registry::Import(dump), ERROR_SUCCESS);
    EXPECT_EQ(com::registry::Dump(u"HKCU"), dump);

    // A bad line anywhere leaves everything as it was.
    EXPECT_EQ(com::registry::Import("[HKEY_CURRENT_USER\\Software\\Other]\n\"a\"=\"1\"\n\"b\"=nonsense\n"),
              ERROR_INVALID_DATA);
    EXPECT_FALSE(com::registry::KeyExists(HKEY_CURRENT_USER, u"Software\\Other"));
    EXPECT_EQ(com::registry::Import("[HKEY_NOWHERE\\x]\n"), ERROR_INVALID_DATA);
    ASSERT_EQ(com::registry::Import("[-HKEY_CURRENT_USER\\Software\\Test]\n"), ERROR_SUCCESS);
    EXPECT_FALSE(com::registry::KeyExists(HKEY_CURRENT_USER, u"Software\\Test"));
}

// Several processes creating keys in one registry at once: each waits its turn for the
// database, and every key of every process is there afterwards.
TEST_F(comRegistry, ProcessesSavingAtOnceAllSave)
{
    constexpr int processes = 4, keysEach = 20;
    // The database is made first, as the program makes it before anything else runs.
    ASSERT_EQ(WriteString(HKEY_CURRENT_USER, u"Software\\Race", u"Made", u"yes"), ERROR_SUCCESS);
    int start[2];
    ASSERT_EQ(pipe(start), 0);
    std::vector<pid_t> children;
    for (int p = 0; p < processes; ++p) {
        const pid_t child = testmain::ForkTiedToThisThread();
        ASSERT_NE(child, -1);
        if (child == 0) {
            close(start[1]);
            char go = 0;
            // All start together, when the parent closes the pipe.
            while (read(start[0], &go, 1) > 0) {
            }
            // A path spelt otherwise makes this process open a connection of its own.
            setenv("TESMOCAD_REGISTRY_DIR", (folder_ + "/.").c_str(), 1);
            int failed = 0;
            for (int k = 0; k < keysEach; ++k) {
                const std::u16string path = u"Software\\Race\\P" + com::ToUtf16(std::to_string(p)) + u"\\K" +
                                            com::ToUtf16(std::to_string(k));
                if (WriteString(HKEY_CURRENT_USER, path, u"Value", path) != ERROR_SUCCESS)
                    ++failed;
            }
            _exit(std::min(failed, 100));
        }
        children.push_back(child);
    }
    close(start[0]);
    close(start[1]);
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "saves that failed";
    }
    for (int p = 0; p < processes; ++p)
        for (int k = 0; k < keysEach; ++k) {
            const std::u16string path = u"Software\\Race\\P" + com::ToUtf16(std::to_string(p)) + u"\\K" +
                                        com::ToUtf16(std::to_string(k));
            EXPECT_EQ(ReadString(HKEY_CURRENT_USER, path, u"Value"), path);
        }
}

// Every value name, whatever characters it holds, comes back through the text form: a dump
// imported into a wiped registry gives the same registry.
TEST_F(comRegistry, ValueNamesOfEveryKindComeBackThroughTheTextForm)
{
    const bool held = rc::check([] {
        const auto names = *rc::gen::container<std::vector<std::u16string>>(
            3, rc::gen::exec([] {
                std::u16string name;
                for (int n = *rc::gen::inRange(0, 5); n > 0; --n)
                    name += *rc::gen::element<std::u16string>(u"a", u"\n", u"\r", u"\r\n", u"\"", u"\\", u"@",
                                                              u"=", u" ", u"]", u"\t", u"\u00e9");
                return name;
            }));
        RegDeleteTreeW(HKEY_CURRENT_USER, u"Software");
        for (const std::u16string& name : names)
            RC_ASSERT(WriteString(HKEY_CURRENT_USER, u"Software\\Names", name, u"v" + name) == ERROR_SUCCESS);
        const auto before = com::registry::Values(HKEY_CURRENT_USER, u"Software\\Names");
        const std::string dump = com::registry::Dump(u"HKCU");
        RC_ASSERT(RegDeleteTreeW(HKEY_CURRENT_USER, u"Software") == ERROR_SUCCESS);
        RC_ASSERT(com::registry::Import(dump) == ERROR_SUCCESS);
        const auto after = com::registry::Values(HKEY_CURRENT_USER, u"Software\\Names");
        RC_ASSERT(after.size() == before.size());
        for (size_t i = 0; i < before.size(); ++i) {
            RC_ASSERT(after[i].name == before[i].name);
            RC_ASSERT(after[i].type == before[i].type);
            RC_ASSERT(after[i].data == before[i].data);
        }
        RC_ASSERT(com::registry::Dump(u"HKCU") == dump);
    });
    EXPECT_TRUE(held);
}

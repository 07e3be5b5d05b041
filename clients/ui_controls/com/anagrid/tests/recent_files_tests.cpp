// The recent-file list created from Anagrid and driven by dispatch id: adds, flush and
// reload in order, the clamped maximum, index arguments, stale and long registry values,
// enumerators and copies.
#include "anagrid_fixture.h"

#include "recent_files.h"

#include "com/registry.h"

#include <filesystem>
#include <fstream>
#include <thread>

namespace
{
// Every list bound to a key in these tests, and every direct registry read or write, uses this key
// under HKEY_CURRENT_USER.
constexpr char16_t keyPath[] = u"Software\\Quarzel\\Recent";

// Dispatch ids of IRecentFiles.
constexpr DISPID regKey = 1, flush = 2, maxCount = 3, fileCount = 4, fileName = 5, filePath = 6, addFile = 7,
                 removeFile = 8, newEnum = 10, option = 11, copyTo = 12, cloneList = 13;

class recentFiles : public AnagridFixture
{
  protected:
    // Putting RegKey through dispatch binds the list to the key and loads what is stored there.
    // With nullptr the list stays unbound, which keeps these tests from touching the registry.
    CComPtr<IRecentFiles> newList(const char16_t* path = keyPath)
    {
        CComPtr<IRecentFiles> list = create<IRecentFiles>(kRecentFilesProgId);
        if (path) {
            CComBSTR key(path);
            EXPECT_EQ(invoke(list, regKey, DISPATCH_PROPERTYPUT, {text(key)}), S_OK);
        }
        return list;
    }
    // The newest entry goes to index 0, so the path put at index 0 belongs to the name just added.
    // Each entry `N` therefore gets the path /plans/N.
    static void add(IRecentFiles* list, std::initializer_list<const char16_t*> names)
    {
        for (const char16_t* name : names) {
            CComBSTR n(name);
            ASSERT_EQ(invoke(list, addFile, DISPATCH_METHOD, {text(n)}), S_OK);
            CComBSTR path(std::u16string(u"/plans/") + name);
            ASSERT_EQ(invoke(list, filePath, DISPATCH_PROPERTYPUT, {number(0), text(path)}), S_OK);
        }
    }
    // The result's lVal is read without checking vt, so a failed get yields whatever the zeroed
    // VARIANT held.
    static LONG longOf(IRecentFiles* list, DISPID id)
    {
        VARIANT result{};
        EXPECT_EQ(invoke(list, id, DISPATCH_PROPERTYGET, {}, &result), S_OK);
        return result.lVal;
    }
    // FileCount is read again on every pass. A null BSTR, as FileName gives past the end, is read
    // as an empty name.
    static std::vector<std::u16string> names(IRecentFiles* list)
    {
        std::vector<std::u16string> all;
        for (LONG i = 0; i < longOf(list, fileCount); ++i) {
            CComVariant name;
            EXPECT_EQ(invoke(list, fileName, DISPATCH_PROPERTYGET, {number(i)}, &name), S_OK);
            all.emplace_back(name.bstrVal ? name.bstrVal : u"");
        }
        return all;
    }
    static std::optional<std::u16string> stored(const std::u16string& name)
    {
        return com::registry::ReadString(HKEY_CURRENT_USER, keyPath, name);
    }
    // Reads the stored FileCount as a 4-byte DWORD and gives 0 when it is missing or another size.
    // It holds the maximum, not the number of entries: three entries store 5.
    static DWORD storedCount()
    {
        for (const auto& value : com::registry::Values(HKEY_CURRENT_USER, keyPath))
            if (value.name == u"FileCount" && value.data.size() == 4)
                return *reinterpret_cast<const DWORD*>(value.data.data());
        return 0;
    }
    // Plants a raw REG_DWORD the list never wrote itself; errors from the registry calls are
    // ignored.
    static void writeValue(const std::u16string& name, DWORD number)
    {
        HKEY key = 0;
        RegCreateKeyExW(HKEY_CURRENT_USER, keyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
        RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4);
        RegCloseKey(key);
    }
};

using Names = std::vector<std::u16string>;
} // namespace

TEST_F(recentFiles, AddsFlushAndReloadInOrder)
{
    CComPtr<IRecentFiles> list = newList();
    // A new list allows 5 entries.
    EXPECT_EQ(longOf(list, maxCount), 5);
    add(list, {u"A.tmc", u"B.tmc", u"C.tmc"});
    EXPECT_EQ(names(list), (Names{u"C.tmc", u"B.tmc", u"A.tmc"}));
    CComBSTR lower(u"b.tmc");
    // Adding "b.tmc" matches B.tmc regardless of case. It moves that entry to the front and keeps
    // its stored spelling rather than adding a second entry.
    ASSERT_EQ(invoke(list, addFile, DISPATCH_METHOD, {text(lower)}), S_OK);
    EXPECT_EQ(names(list), (Names{u"B.tmc", u"C.tmc", u"A.tmc"})) << "the stored spelling stays";
    CComBSTR readOnly(u"read-only");
    ASSERT_EQ(invoke(list, option, DISPATCH_PROPERTYPUT, {number(0), text(readOnly)}), S_OK);
    EXPECT_FALSE(stored(u"0FileName")) << "nothing is written before the flush";

    ASSERT_EQ(invoke(list, flush, DISPATCH_METHOD, {}), S_OK);
    EXPECT_EQ(storedCount(), 5u);
    EXPECT_EQ(stored(u"0FileName"), u"B.tmc");
    EXPECT_EQ(stored(u"0FilePath"), u"/plans/B.tmc");
    EXPECT_EQ(stored(u"0Option"), u"read-only");
    EXPECT_EQ(stored(u"2FileName"), u"A.tmc");
    // An entry with no option is stored with an empty Option value rather than none.
    EXPECT_EQ(stored(u"1Option"), u"");

    CComPtr<IRecentFiles> reloaded = newList();
    EXPECT_EQ(names(reloaded), (Names{u"B.tmc", u"C.tmc", u"A.tmc"}));
    CComVariant path;
    CComBSTR byName(u"A.TMC");
    // A string index looks the entry up by name regardless of case.
    ASSERT_EQ(invoke(reloaded, filePath, DISPATCH_PROPERTYGET, {text(byName)}, &path), S_OK);
    EXPECT_EQ(std::u16string(path.bstrVal), u"/plans/A.tmc");
    // Setting the same key again reads it again instead of adding its entries twice.
    CComBSTR key(keyPath);
    // Reading the same key again replaces the entries, so the count stays at 3 rather than 6.
    ASSERT_EQ(invoke(reloaded, regKey, DISPATCH_PROPERTYPUT, {text(key)}), S_OK);
    EXPECT_EQ(longOf(reloaded, fileCount), 3);
}

TEST_F(recentFiles, TheMaximumIsClampedAndAShorterOneSavesAtOnce)
{
    CComPtr<IRecentFiles> list = newList();
    ASSERT_EQ(invoke(list, maxCount, DISPATCH_PROPERTYPUT, {number(2)}), S_OK);
    // With a maximum of 2, adding A, B and C drops the oldest, so C and B remain.
    add(list, {u"A", u"B", u"C"});
    EXPECT_EQ(names(list), (Names{u"C", u"B"}));
    struct Case {
        LONG put;
        LONG got;
    } cases[] = {{0, 1}, {-7, 1}, {100, 100}, {1000000, 100}, {3, 3}};
    for (const Case& c : cases) {
        ASSERT_EQ(invoke(list, maxCount, DISPATCH_PROPERTYPUT, {number(c.put)}), S_OK);
        EXPECT_EQ(longOf(list, maxCount), c.got) << c.put;
    }
    add(list, {u"D"});
    // The maximum is 3 at this point and the list holds D, C and B. Lowering the maximum to 1
    // keeps only D and writes the registry without a flush.
    ASSERT_EQ(invoke(list, maxCount, DISPATCH_PROPERTYPUT, {number(1)}), S_OK);
    EXPECT_EQ(names(list), (Names{u"D"}));
    EXPECT_EQ(storedCount(), 1u) << "shortening writes the registry at once";
    EXPECT_EQ(stored(u"0FileName"), u"D");
    EXPECT_FALSE(stored(u"1FileName"));

    // A stored maximum far too large loads as the largest allowed.
    writeValue(u"FileCount", 4000000000u);
    CComPtr<IRecentFiles> huge = newList();
    EXPECT_EQ(longOf(huge, maxCount), 100);
    EXPECT_EQ(names(huge), (Names{u"D"}));
}

TEST_F(recentFiles, IndexArgumentsAndTheirErrors)
{
    // No key is set, so this test leaves the registry alone.
    CComPtr<IRecentFiles> list = newList(nullptr);
    add(list, {u"A", u"B"});
    CComBSTR a(u"a"), unknown(u"Z");
    struct Case {
        DISPID id;
        WORD flags;
        VARIANT index;
        HRESULT hr;
    } cases[] = {
        {filePath, DISPATCH_PROPERTYGET, number(1, VT_I2), E_INVALIDARG},
        {filePath, DISPATCH_PROPERTYGET, number(2), E_INVALIDARG},
        {filePath, DISPATCH_PROPERTYGET, number(-1), E_INVALIDARG},
        {filePath, DISPATCH_PROPERTYGET, text(unknown), E_INVALIDARG},
        {filePath, DISPATCH_PROPERTYGET, text(a), S_OK},
        {option, DISPATCH_PROPERTYGET, number(1), S_OK},
        {fileName, DISPATCH_PROPERTYGET, number(7), S_OK},
        {removeFile, DISPATCH_METHOD, text(unknown), E_FAIL},
        {removeFile, DISPATCH_METHOD, number(9), S_OK},
        {removeFile, DISPATCH_METHOD, number(1, VT_I2), E_INVALIDARG},
    };
    for (Case& c : cases) {
        CComVariant result;
        EXPECT_EQ(invoke(list, c.id, c.flags, {c.index}, &result), c.hr) << c.id << " " << c.index.vt;
    }
    EXPECT_EQ(names(list), (Names{u"B", u"A"})) << "nothing was removed";
    CComVariant missing;
    ASSERT_EQ(invoke(list, fileName, DISPATCH_PROPERTYGET, {number(7)}, &missing), S_OK);
    EXPECT_EQ(missing.bstrVal, nullptr);

    LONG added = 5;
    // A null name fails and still resets `added` to -1; a null `added` is allowed.
    EXPECT_EQ(list->AddFile(nullptr, &added), E_FAIL);
    EXPECT_EQ(added, -1);
    EXPECT_EQ(list->AddFile(CComBSTR(u"C"), nullptr), S_OK);
    ASSERT_EQ(invoke(list, removeFile, DISPATCH_METHOD, {text(a)}), S_OK);
    EXPECT_EQ(names(list), (Names{u"C", u"B"}));
    ASSERT_EQ(invoke(list, removeFile, DISPATCH_METHOD, {number(0)}), S_OK);
    EXPECT_EQ(names(list), (Names{u"B"}));
}

TEST_F(recentFiles, StaleEntriesGoAndLongOrGappedValuesReadWhole)
{
    CComPtr<IRecentFiles> list = newList();
    // A maximum of 20 lets all 12 entries stay.
    ASSERT_EQ(invoke(list, maxCount, DISPATCH_PROPERTYPUT, {number(20)}), S_OK);
    for (int i = 0; i < 12; ++i)
        add(list, {com::ToUtf16("F" + std::to_string(i)).c_str()});
    ASSERT_EQ(invoke(list, flush, DISPATCH_METHOD, {}), S_OK);
    EXPECT_EQ(stored(u"11FileName"), u"F0");
    for (int i = 0; i < 9; ++i)
        ASSERT_EQ(invoke(list, removeFile, DISPATCH_METHOD, {number(0)}), S_OK);
    ASSERT_EQ(invoke(list, flush, DISPATCH_METHOD, {}), S_OK);
    EXPECT_EQ(stored(u"2FileName"), u"F0");
    // The second flush deletes the values of indices 3 to 11 that the first flush left behind.
    for (const char16_t* gone : {u"3FileName", u"9FilePath", u"10FileName", u"11Option"})
        EXPECT_FALSE(stored(gone)) << com::ToUtf8(gone);

    // A name longer than any buffer, and a gap in the numbers: each entry keeps its own path.
    const std::u16string longName(3000, u'n');
    com::registry::WriteString(HKEY_CURRENT_USER, keyPath, u"0FileName", longName);
    com::registry::WriteString(HKEY_CURRENT_USER, keyPath, u"1FileName", u"");
    HKEY key = 0;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, keyPath, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    // 1FileName is deleted, but 1FilePath still holds /plans/F1. On reload, F0 from index 2 moves
    // up to index 1 and must bring its own path, /plans/F0. The 3000-character name is read whole.
    RegDeleteValueW(key, u"1FileName");
    RegCloseKey(key);
    CComPtr<IRecentFiles> reloaded = newList();
    EXPECT_EQ(names(reloaded), (Names{longName, u"F0"}));
    CComVariant path;
    ASSERT_EQ(invoke(reloaded, filePath, DISPATCH_PROPERTYGET, {number(1)}, &path), S_OK);
    EXPECT_EQ(std::u16string(path.bstrVal), u"/plans/F0");
}

TEST_F(recentFiles, EnumeratorsAndCopiesKeepTheOrder)
{
    CComPtr<IRecentFiles> list = newList(nullptr);
    add(list, {u"A", u"B"});
    CComBSTR opt(u"o");
    ASSERT_EQ(invoke(list, option, DISPATCH_PROPERTYPUT, {number(0), text(opt)}), S_OK);

    IEnumBSTR* options = nullptr;
    VARIANT out{};
    // The third argument is a by-reference IUnknown slot that receives the options enumerator. The
    // first two are marked as not passed (VT_ERROR with DISP_E_PARAMNOTFOUND), so no name or path
    // enumerator is asked for.
    out.vt = VT_BYREF | VT_UNKNOWN;
    out.byref = &options;
    VARIANT missing{};
    missing.vt = VT_ERROR;
    missing.scode = DISP_E_PARAMNOTFOUND;
    ASSERT_EQ(invoke(list, newEnum, DISPATCH_METHOD, {missing, missing, out}), S_OK);
    ASSERT_NE(options, nullptr);
    BSTR first = nullptr;
    // The first option belongs to index 0, which is B, the entry given option "o".
    EXPECT_EQ(options->Next(1, &first, nullptr), S_OK);
    EXPECT_EQ(std::u16string(first), u"o");
    SysFreeString(first);
    options->Release();
    // Asking for no enumerator at all fails with E_POINTER.
    EXPECT_EQ(list->NewEnum(nullptr, nullptr, nullptr), E_POINTER);

    CComVariant copy;
    // The clone comes back as an object in the VARIANT and is reached through QueryInterface; it
    // keeps both the order and the options.
    ASSERT_EQ(invoke(list, cloneList, DISPATCH_METHOD, {}, &copy), S_OK);
    CComPtr<IRecentFiles> clone;
    ASSERT_EQ(copy.punkVal->QueryInterface(IRecentFiles::iid, clone.out()), S_OK);
    EXPECT_EQ(names(clone), (Names{u"B", u"A"}));
    CComVariant cloneOption;
    ASSERT_EQ(invoke(clone, option, DISPATCH_PROPERTYGET, {number(0)}, &cloneOption), S_OK);
    EXPECT_EQ(std::u16string(cloneOption.bstrVal), u"o");

    CComPtr<IRecentFiles> target = newList(nullptr);
    add(target, {u"Old"});
    VARIANT destination{};
    destination.vt = VT_DISPATCH;
    destination.pdispVal = target;
    // Passed as VT_DISPATCH, the copy replaces the target's Old entry with B and A, in order.
    ASSERT_EQ(invoke(list, copyTo, DISPATCH_METHOD, {destination}), S_OK);
    EXPECT_EQ(names(target), (Names{u"B", u"A"}));

    CComPtr<IConnectionPointContainer> container;
    ASSERT_EQ(list.QueryInterface(container), S_OK);
    CComPtr<IConnectionPoint> point;
    EXPECT_EQ(container->FindConnectionPoint(IDispatch::iid, &point), CONNECT_E_NOCONNECTION);
}

TEST_F(recentFiles, AReadOnlyRegistryLeavesTheListWithoutKey)
{
    CComPtr<IRecentFiles> list = create<IRecentFiles>(kRecentFilesProgId);
    // A registry folder that cannot be made (its parent is a file) refuses every write.
    {
        // A file placed where the registry folder's parent should be means the folder can never be
        // created.
        std::ofstream(folder_ + "/file") << "x";
    }
    setenv("TESMOCAD_REGISTRY_DIR", (folder_ + "/file/registry").c_str(), 1);
    CComBSTR key(keyPath);
    // Binding fails with access denied. The list stays without a key, so the later flush succeeds
    // having nothing to write.
    EXPECT_EQ(invoke(list, regKey, DISPATCH_PROPERTYPUT, {text(key)}),
              HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED));
    add(list, {u"A"});
    EXPECT_EQ(invoke(list, flush, DISPATCH_METHOD, {}), S_OK);
    // The registry folder is set back to the fixture's, for the tests that follow.
    setenv("TESMOCAD_REGISTRY_DIR", folder_.c_str(), 1);
}

TEST_F(recentFiles, TwoListsCopyingIntoEachOtherDoNotBlock)
{
    CComPtr<IRecentFiles> a = newList(nullptr), b = newList(nullptr);
    add(a, {u"A1", u"A2"});
    add(b, {u"B1"});
    auto copy = [](IRecentFiles* from, IRecentFiles* to) {
        for (int i = 0; i < 200; ++i)
            from->CopyTo(to);
    };
    // Each thread copies one list into the other 200 times at the same moment; both joins must
    // return for the test to end.
    std::thread one(copy, a.get(), b.get()), two(copy, b.get(), a.get());
    one.join();
    two.join();
    // Whatever the interleaving, each list ends with known names, each at most once.
    for (IRecentFiles* list : {a.get(), b.get()}) {
        Names all = names(list);
        std::sort(all.begin(), all.end());
        // After sorting, no two neighbours are equal, so no name appears twice.
        EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
        for (const std::u16string& name : all)
            EXPECT_TRUE(name == u"A1" || name == u"A2" || name == u"B1") << com::ToUtf8(name);
    }
}

// Structured storage and the rowset provider driven the way a careless or hostile client
// drives them: children kept past their root, a copy into the storage's own branch, property
// lists and positions no caller should send. Each case runs in a child process of its own, so
// that one that brings the process down fails its case and leaves the others to run.
#include "counted_client.h"

#include "com/error_info.h"
#include "com/object.h"
#include "com/oledb.h"
#include "com/ptr.h"
#include "com/rowset_provider.h"
#include "com/storage/storage.h"
#include "com/task_memory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

// Runs `body` in a child; the case holds when the child ends on its own with `body`'s verdict.
template <class Body> void ExpectEndsWell(Body body)
{
    EXPECT_EXIT(
        {
            const bool held = body();
            std::fflush(nullptr);
            _exit(held ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
}

std::string ScratchFile(const char* name)
{
    return (std::filesystem::temp_directory_path() / (std::string(name) + "." + std::to_string(getpid())))
        .string();
}

TEST(StorageAbuse, ChildCommittedAfterItsRootIsGone)
{
    // A client may keep a sub-storage and let the root go first; the child's Commit then has
    // nothing to write into, and must say so rather than read what is gone.
    ExpectEndsWell([] {
        const std::string path = ScratchFile("child_after_root.stg");
        CComPtr<IStorage> root, child;
        if (FAILED(com::CreateStorageFile(path, STGM_CREATE | STGM_READWRITE, &root)) ||
            FAILED(root->CreateStorage(u"Branch", STGM_CREATE | STGM_READWRITE, 0, 0, &child)))
            return false;
        root = nullptr;
        child->Commit(STGC_DEFAULT);
        child = nullptr;
        std::filesystem::remove(path);
        return true;
    });
}

TEST(StorageAbuse, CopyIntoItsOwnBranchEnds)
{
    // Copying a storage into one of its own sub-storages grows the target while the walk goes
    // down it: the copy must end (with an error or with the branch copied once).
    ExpectEndsWell([] {
        CComPtr<IStorage> root, branch;
        if (FAILED(com::CreateMemoryStorage(&root)) ||
            FAILED(root->CreateStorage(u"Branch", STGM_CREATE | STGM_READWRITE, 0, 0, &branch)))
            return false;
        root->CopyTo(0, nullptr, nullptr, branch);
        return true;
    });
}

// A client's storage that passes every call on to one of ours, and hands out its sub-storages
// passed on the same way: no cast tells any of them for ours. The test owns all it made.
class PassingOn final : public comtest::CountedClient<IStorage>
{
  public:
    PassingOn(IStorage* inner, std::vector<std::unique_ptr<PassingOn>>& made) : inner_(inner), made_(made) {}
    HRESULT CreateStream(LPCOLESTR n, DWORD m, DWORD a, DWORD b, IStream** s) override
    {
        return inner_->CreateStream(n, m, a, b, s);
    }
    HRESULT OpenStream(LPCOLESTR n, void* a, DWORD m, DWORD b, IStream** s) override
    {
        return inner_->OpenStream(n, a, m, b, s);
    }
    HRESULT CreateStorage(LPCOLESTR n, DWORD m, DWORD a, DWORD b, IStorage** s) override
    {
        CComPtr<IStorage> sub;
        const HRESULT hr = inner_->CreateStorage(n, m, a, b, &sub);
        if (FAILED(hr))
            return hr;
        made_.push_back(std::make_unique<PassingOn>(sub, made_));
        *s = made_.back().get();
        (*s)->AddRef();
        return hr;
    }
    HRESULT OpenStorage(LPCOLESTR n, IStorage* p, DWORD m, void* e, DWORD r, IStorage** s) override
    {
        return inner_->OpenStorage(n, p, m, e, r, s);
    }
    HRESULT CopyTo(DWORD c, const IID* e, void* n, IStorage* t) override
    {
        return inner_->CopyTo(c, e, n, t);
    }
    HRESULT MoveElementTo(LPCOLESTR n, IStorage* t, LPCOLESTR m, DWORD f) override
    {
        return inner_->MoveElementTo(n, t, m, f);
    }
    HRESULT Commit(DWORD f) override { return inner_->Commit(f); }
    HRESULT Revert() override { return inner_->Revert(); }
    HRESULT EnumElements(DWORD a, void* b, DWORD c, IEnumSTATSTG** e) override
    {
        return inner_->EnumElements(a, b, c, e);
    }
    HRESULT DestroyElement(LPCOLESTR n) override { return inner_->DestroyElement(n); }
    HRESULT RenameElement(LPCOLESTR o, LPCOLESTR n) override { return inner_->RenameElement(o, n); }
    HRESULT SetElementTimes(LPCOLESTR n, const FILETIME* c, const FILETIME* a, const FILETIME* m) override
    {
        return inner_->SetElementTimes(n, c, a, m);
    }
    HRESULT SetClass(REFCLSID c) override { return inner_->SetClass(c); }
    HRESULT SetStateBits(DWORD b, DWORD m) override { return inner_->SetStateBits(b, m); }
    HRESULT Stat(STATSTG* s, DWORD f) override { return inner_->Stat(s, f); }

  private:
    CComPtr<IStorage> inner_;
    std::vector<std::unique_ptr<PassingOn>>& made_;
};

TEST(StorageAbuse, CopyIntoItsOwnBranchThroughAClientsStorageEnds)
{
    // The branch as it was when the copy began is copied once, into itself.
    ExpectEndsWell([] {
        CComPtr<IStorage> root, branch;
        if (FAILED(com::CreateMemoryStorage(&root)) ||
            FAILED(root->CreateStorage(u"Branch", STGM_CREATE | STGM_READWRITE, 0, 0, &branch)))
            return false;
        std::vector<std::unique_ptr<PassingOn>> made;
        PassingOn target(branch, made);
        return SUCCEEDED(root->CopyTo(0, nullptr, nullptr, &target));
    });
}

// The storage's elements, depth first, a sub-storage's as "name/..." and a stream's with its
// bytes: two trees alike give the same text.
std::string Listing(IStorage* storage)
{
    CComPtr<IEnumSTATSTG> elements;
    if (FAILED(storage->EnumElements(0, nullptr, 0, &elements)))
        return "?";
    std::string listing;
    STATSTG stat{};
    ULONG fetched = 0;
    while (elements->Next(1, &stat, &fetched) == S_OK && fetched == 1) {
        const std::u16string name(stat.pwcsName);
        CoTaskMemFree(stat.pwcsName);
        listing += std::string(name.begin(), name.end());
        if (stat.type == STGTY_STORAGE) {
            CComPtr<IStorage> sub;
            if (FAILED(storage->OpenStorage(name.c_str(), nullptr, STGM_READ, nullptr, 0, &sub)))
                return "?";
            listing += "/(" + Listing(sub) + ")";
        } else {
            CComPtr<IStream> stream;
            char bytes[64] = {};
            ULONG read = 0;
            if (FAILED(storage->OpenStream(name.c_str(), nullptr, STGM_READ, 0, &stream)) ||
                FAILED(stream->Read(bytes, sizeof bytes, &read)))
                return "?";
            listing += "=" + std::string(bytes, read);
        }
        listing += ";";
    }
    return listing;
}

bool WriteStream(IStorage* storage, const char16_t* name, const std::string& bytes)
{
    CComPtr<IStream> stream;
    return SUCCEEDED(storage->CreateStream(name, STGM_CREATE | STGM_READWRITE, 0, 0, &stream)) &&
           SUCCEEDED(stream->Write(bytes.data(), ULONG(bytes.size()), nullptr));
}

TEST(StorageAbuse, ChildKeptPastItsRootCommitsTheWholeTree)
{
    // The child holds the tree it belongs to: what it writes after its root went is saved, beside
    // what the root had.
    const std::string path = ScratchFile("child_kept.stg");
    {
        CComPtr<IStorage> root, child;
        ASSERT_EQ(com::CreateStorageFile(path, STGM_CREATE | STGM_READWRITE, &root), S_OK);
        ASSERT_TRUE(WriteStream(root, u"Top", "top"));
        ASSERT_EQ(root->CreateStorage(u"Branch", STGM_CREATE | STGM_READWRITE, 0, 0, &child), S_OK);
        root = nullptr;
        ASSERT_TRUE(WriteStream(child, u"Late", "late"));
        EXPECT_EQ(child->Commit(STGC_DEFAULT), S_OK);
    }
    CComPtr<IStorage> reopened;
    ASSERT_EQ(com::OpenStorageFile(path, STGM_READ, &reopened), S_OK);
    EXPECT_EQ(Listing(reopened), "Branch/(Late=late;);Top=top;");
    reopened = nullptr;
    std::filesystem::remove(path);
}

TEST(StorageAbuse, CopyIntoItselfIsRefusedAndChangesNothing)
{
    // Root holds A (a stream and B, which holds C) and a sibling D; A is copied into each target.
    struct Case {
        const char* what;
        const char16_t* path[3]; // the target, from the root
        HRESULT answer;
    };
    const Case cases[] = {
        {"itself", {u"A"}, STG_E_ACCESSDENIED},
        {"its sub-storage", {u"A", u"B"}, STG_E_ACCESSDENIED},
        {"a sub-storage two levels down", {u"A", u"B", u"C"}, STG_E_ACCESSDENIED},
        {"a sibling", {u"D"}, S_OK},
    };
    for (const Case& copy : cases) {
        SCOPED_TRACE(copy.what);
        CComPtr<IStorage> root, a, b, c, d;
        ASSERT_EQ(com::CreateMemoryStorage(&root), S_OK);
        ASSERT_EQ(root->CreateStorage(u"A", STGM_CREATE | STGM_READWRITE, 0, 0, &a), S_OK);
        ASSERT_EQ(root->CreateStorage(u"D", STGM_CREATE | STGM_READWRITE, 0, 0, &d), S_OK);
        ASSERT_TRUE(WriteStream(a, u"s", "bytes"));
        ASSERT_EQ(a->CreateStorage(u"B", STGM_CREATE | STGM_READWRITE, 0, 0, &b), S_OK);
        ASSERT_EQ(b->CreateStorage(u"C", STGM_CREATE | STGM_READWRITE, 0, 0, &c), S_OK);
        const std::string before = Listing(root);

        CComPtr<IStorage> target = root;
        for (const char16_t* name : copy.path) {
            if (!name)
                break;
            CComPtr<IStorage> next;
            ASSERT_EQ(target->OpenStorage(name, nullptr, STGM_READWRITE, nullptr, 0, &next), S_OK);
            target = next;
        }
        SetErrorInfo(0, nullptr);
        EXPECT_EQ(a->CopyTo(0, nullptr, nullptr, target), copy.answer);
        CComPtr<IErrorInfo> info;
        const bool described = GetErrorInfo(0, &info) == S_OK && info;
        if (FAILED(copy.answer)) {
            EXPECT_EQ(Listing(root), before);
            ASSERT_TRUE(described);
            CComBSTR text;
            EXPECT_EQ(info->GetDescription(&text), S_OK);
            EXPECT_GT(SysStringLen(text), 0u);
        } else {
            EXPECT_FALSE(described);
            EXPECT_EQ(Listing(d), Listing(a));
        }
    }
}

// One I4 column and `rows` rows whose value is the row's index.
class CountingRowset : public com::ObjectRoot, public com::oledb::RowsetProvider
{
  public:
    void* FindInterface(REFIID iid)
    {
        return com::FindIn<CountingRowset, IRowset, IAccessor, IRowsetInfo, IColumnsInfo, IConvertType>(this,
                                                                                                        iid);
    }
    static CComPtr<IRowset> Make()
    {
        com::Object<CountingRowset>* made = nullptr;
        CComPtr<IRowset> rowset;
        if (SUCCEEDED(com::Object<CountingRowset>::Make(&made)))
            made->QueryInterface(IRowset::iid, rowset.out());
        return rowset;
    }

  protected:
    HRESULT BuildColumns(std::vector<Column>& columns) override
    {
        columns.push_back(Column{u"N", DBCOLUMNFLAGS_ISFIXEDLENGTH, 4, DBTYPE_I4});
        LayOut(columns);
        return S_OK;
    }
    HRESULT RowCountFor(DBROWCOUNT, DBROWCOUNT* rows) override
    {
        *rows = 3;
        return S_OK;
    }
    HRESULT LoadRow(DBROWCOUNT index, Row& row) override
    {
        row.values.assign(1, CComVariant(LONG(index)));
        return S_OK;
    }
};

TEST(RowsetProviderAbuse, PropertyIdsNamedButNotGiven)
{
    // A set that counts property ids but gives no list is the caller's mistake, answered as one.
    ExpectEndsWell([] {
        const CComPtr<IRowset> rowset = CountingRowset::Make();
        CComPtr<IRowsetInfo> info;
        if (!rowset || FAILED(rowset.QueryInterface(info)))
            return false;
        DBPROPIDSET asked{};
        asked.guidPropertySet = DBPROPSET_ROWSET;
        asked.cPropertyIDs = 2;
        asked.rgPropertyIDs = nullptr;
        ULONG setCount = 0;
        DBPROPSET* sets = nullptr;
        const HRESULT hr = info->GetProperties(1, &asked, &setCount, &sets);
        return hr == E_INVALIDARG && setCount == 0 && sets == nullptr;
    });
}

TEST(RowsetProviderAbuse, OffsetPastTheLargestPosition)
{
    // After one row the position is 1: an offset that would carry it past the largest position
    // is no row, not a position that wraps.
    ExpectEndsWell([] {
        const CComPtr<IRowset> rowset = CountingRowset::Make();
        if (!rowset)
            return false;
        DBCOUNTITEM obtained = 0;
        HROW* rows = nullptr;
        if (rowset->GetNextRows(DB_NULL_HCHAPTER, 0, 1, &obtained, &rows) != S_OK || obtained != 1)
            return false;
        rowset->ReleaseRows(obtained, rows, nullptr, nullptr, nullptr);
        CoTaskMemFree(rows);
        rows = nullptr;
        const HRESULT hr = rowset->GetNextRows(DB_NULL_HCHAPTER, std::numeric_limits<DBROWOFFSET>::max(), 1,
                                               &obtained, &rows);
        CoTaskMemFree(rows);
        return hr == DB_S_ENDOFROWSET && obtained == 0;
    });
}

TEST(RowsetProviderAbuse, CountPastTheLargestPosition)
{
    ExpectEndsWell([] {
        const CComPtr<IRowset> rowset = CountingRowset::Make();
        if (!rowset)
            return false;
        DBCOUNTITEM obtained = 0;
        HROW* rows = nullptr;
        if (rowset->GetNextRows(DB_NULL_HCHAPTER, 1, 1, &obtained, &rows) != S_OK || obtained != 1)
            return false;
        rowset->ReleaseRows(obtained, rows, nullptr, nullptr, nullptr);
        CoTaskMemFree(rows);
        rows = nullptr;
        const HRESULT hr = rowset->GetNextRows(DB_NULL_HCHAPTER, 0, std::numeric_limits<DBROWCOUNT>::max(),
                                               &obtained, &rows);
        if (obtained)
            rowset->ReleaseRows(obtained, rows, nullptr, nullptr, nullptr);
        CoTaskMemFree(rows);
        return hr == DB_S_ENDOFROWSET && obtained == 1;
    });
}

} // namespace

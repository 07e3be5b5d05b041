// A list of recent files copied into a client's list that refuses part of the copy: the copy
// does not report success over the entries it could not write.
#include "anagrid_fixture.h"

#include "recent_files.h"

#include "com/tests/counted_client.h"

#include <gtest/gtest.h>

namespace
{

// A client's list that keeps its entries in a list of ours but refuses what `refuses` names.
class RefusingList final : public comtest::FreeingClient<IRecentFiles>
{
  public:
    // Which single call the list refuses. AddFile refuses every add, FilePath refuses every path
    // write, and RemoveAll refuses the clearing, so the destination would keep its own entries
    // next to the copied ones.
    enum class Refuses { AddFile, FilePath, RemoveAll };
    // The list is held through a CComPtr, and every call that is not refused is passed on to it
    // unchanged.
    RefusingList(CComPtr<IRecentFiles> inner, Refuses refuses) : inner_(std::move(inner)), refuses_(refuses)
    {
    }
    void* Find(REFIID iid) override
    {
        return com::FindIn<RefusingList, IRecentFiles, com::Via<IDispatch, IRecentFiles>>(this, iid);
    }
    // Every dispatch member answers E_NOTIMPL, so only the IRecentFiles methods themselves reach
    // the inner list.
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }
    HRESULT put_RegKey(BSTR path) override { return inner_->put_RegKey(path); }
    HRESULT FlushToRegistry() override { return inner_->FlushToRegistry(); }
    HRESULT get_MaxCount(LONG* count) override { return inner_->get_MaxCount(count); }
    HRESULT put_MaxCount(LONG count) override { return inner_->put_MaxCount(count); }
    HRESULT get_FileCount(LONG* count) override { return inner_->get_FileCount(count); }
    HRESULT get_FileName(LONG idx, BSTR* name) override { return inner_->get_FileName(idx, name); }
    HRESULT get_FilePath(VARIANT index, BSTR* path) override { return inner_->get_FilePath(index, path); }
    HRESULT put_FilePath(VARIANT index, BSTR path) override
    {
        return refuses_ == Refuses::FilePath ? E_ACCESSDENIED : inner_->put_FilePath(index, path);
    }
    HRESULT get_Option(VARIANT index, BSTR* option) override { return inner_->get_Option(index, option); }
    HRESULT put_Option(VARIANT index, BSTR option) override { return inner_->put_Option(index, option); }
    HRESULT AddFile(BSTR name, LONG* added) override
    {
        if (refuses_ == Refuses::AddFile) {
            // Like the list itself on a failed add, a refused add leaves -1 in `added` when a
            // place for it is given, so no index reads as valid.
            if (added)
                *added = -1;
            return E_ACCESSDENIED;
        }
        return inner_->AddFile(name, added);
    }
    HRESULT RemoveFile(VARIANT index) override { return inner_->RemoveFile(index); }
    HRESULT NewEnum(IEnumBSTR** names, IEnumBSTR** paths, IEnumBSTR** options) override
    {
        return inner_->NewEnum(names, paths, options);
    }
    // CopyTo and Clone are passed on, so copying from this wrapper copies the inner list.
    HRESULT CopyTo(IRecentFiles* copy) override { return inner_->CopyTo(copy); }
    HRESULT Clone(IRecentFiles** copy) override { return inner_->Clone(copy); }
    HRESULT RemoveAll() override
    {
        return refuses_ == Refuses::RemoveAll ? E_ACCESSDENIED : inner_->RemoveAll();
    }

  private:
    CComPtr<IRecentFiles> inner_;
    Refuses refuses_;
};

class recentFilesCopy : public AnagridFixture
{
};

} // namespace

// The source holds one entry, Plan, with its path at index 0. The destination already holds Old.
// Whichever single call the destination refuses, CopyTo must come back with a failure code rather
// than S_OK.
TEST_F(recentFilesCopy, ACopyThatTheDestinationRefusedInPartIsNoSuccess)
{
    const struct {
        const char* what;
        RefusingList::Refuses refuses;
    } cases[] = {
        {"every AddFile", RefusingList::Refuses::AddFile},
        {"every put_FilePath", RefusingList::Refuses::FilePath},
        {"RemoveAll, keeping its own entries", RefusingList::Refuses::RemoveAll},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CComPtr<IRecentFiles> source = create<IRecentFiles>(kRecentFilesProgId);
        // Both adds write their index here; its value is not checked.
        LONG added = -1;
        ASSERT_EQ(source->AddFile(CComBSTR(u"Plan"), &added), S_OK);
        ASSERT_EQ(source->put_FilePath(CComVariant(LONG(0)), CComBSTR(u"/plans/Plan")), S_OK);
        CComPtr<IRecentFiles> kept = create<IRecentFiles>(kRecentFilesProgId);
        ASSERT_EQ(kept->AddFile(CComBSTR(u"Old"), &added), S_OK);
        // The raw pointer is let go by the Release after CopyTo; `kept` stays held by both the
        // test and inner_.
        auto* destination = new RefusingList(kept, c.refuses);
        EXPECT_TRUE(FAILED(source->CopyTo(destination)));
        destination->Release();
    }
}

// The list of edit items: order, references held per entry, refusals.
#include "editors_fixture.h"

#include "editors/edititems/edit_items.h"

#include "com/object.h"

#include <gtest/gtest.h>

namespace
{
// An item of a caller's model that counts the references it is given.
class CountedItem final : public IEditItem
{
  public:
    // Answers only IUnknown and IEditItem, handing out this with an AddRef.
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = iid == IUnknown::iid || iid == IEditItem::iid ? this : nullptr;
        return *object ? (AddRef(), S_OK) : E_NOINTERFACE;
    }
    // AddRef and Release only count and never delete, since the items live on the stack; refs
    // starts at 1 for the test's own hold.
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    HRESULT GetName(BSTR*) override { return E_NOTIMPL; }
    HRESULT SetName(BSTR) override { return E_NOTIMPL; }
    HRESULT GetStatus(EI_STATUS*) override { return E_NOTIMPL; }
    HRESULT SetStatus(EI_STATUS) override { return E_NOTIMPL; }

    ULONG refs = 1;
};

// The CComPtr releases the fetched reference on return, so the raw pointer serves only for
// comparison and the count ends where it began.
IEditItem* itemAt(IEditItems* list, LONG index, HRESULT* hr)
{
    CComPtr<IEditItem> item;
    *hr = list->GetItem(index, &item);
    return item.get();
}
} // namespace

TEST_F(AnagridEditors, EditItemsKeepOrderAndOneReferencePerEntry)
{
    CountedItem a, b;
    {
        auto list = make<IEditItems>(CLSID_EditItems);
        ASSERT_TRUE(list);
        LONG count = -1;
        EXPECT_EQ(list->GetCount(&count), S_OK);
        EXPECT_EQ(count, 0);

        // Adding a twice and b once takes a to 1 + 2 = 3 references and b to 2, one per entry.
        EXPECT_EQ(list->Add(&a), S_OK);
        EXPECT_EQ(list->Add(&b), S_OK);
        EXPECT_EQ(list->Add(&a), S_OK) << "the same item twice is two entries";
        EXPECT_EQ(list->Add(nullptr), E_POINTER) << "a null entry could never be released";
        EXPECT_EQ(list->GetCount(&count), S_OK);
        EXPECT_EQ(count, 3);
        EXPECT_EQ(a.refs, 3u);
        EXPECT_EQ(b.refs, 2u);

        const struct {
            LONG index;
            IEditItem* expected;
        } cases[] = {{0, &a}, {1, &b}, {2, &a}, {3, nullptr}, {-1, nullptr}, {LONG(0x7fffffff), nullptr}};
        for (const auto& c : cases) {
            HRESULT hr = E_FAIL;
            EXPECT_EQ(itemAt(list, c.index, &hr), c.expected) << c.index;
            EXPECT_EQ(hr, S_OK) << c.index;
        }
        EXPECT_EQ(a.refs, 3u) << "a fetched item's reference is the caller's";
        EXPECT_EQ(list->GetCount(nullptr), E_POINTER);
        EXPECT_EQ(list->GetItem(0, nullptr), E_POINTER);
    }
    // Leaving the scope destroys the list, which must release one reference per entry and bring
    // both items back to 1.
    EXPECT_EQ(a.refs, 1u) << "released once per entry";
    EXPECT_EQ(b.refs, 1u);
}

TEST_F(AnagridEditors, EditItemsAnswerOnlyTheirListInterfaceAndMayBeAggregated)
{
    auto list = make<IEditItems>(CLSID_EditItems);
    CComPtr<IUnknown> other;
    EXPECT_EQ(list->QueryInterface(IDispatch::iid, other.out()), E_NOINTERFACE);
    EXPECT_EQ(list->QueryInterface(IEditItem::iid, other.out()), E_NOINTERFACE);
    EXPECT_EQ(list->QueryInterface(IUnknown::iid, other.out()), S_OK);

    // The probe output must name the class and contain no CLASS_E_ code when the object is created
    // as part of an outer object.
    std::string out = probe("--outer QuarzelReports10.CommonControl.EditItems.1");
    EXPECT_NE(out.find("class: {8A52A565-E550-4582-8467-324F6DA9AE96}"), std::string::npos) << out;
    EXPECT_EQ(out.find("CLASS_E_"), std::string::npos) << out;
    // DllCanUnloadNow must answer S_FALSE while an object lives and S_OK once it has been
    // released.
    out = probe("--unload-check QuarzelReports10.CommonControl.EditItems.1");
    EXPECT_NE(out.find("DllCanUnloadNow while the object lives: S_FALSE"), std::string::npos) << out;
    EXPECT_NE(out.find("DllCanUnloadNow after release: S_OK"), std::string::npos) << out;
}

TEST(EditItemContract, StatusValuesAndInterfaceIdentifiers)
{
    // Pins the status values to 0 through 3 and the two interface ids to fixed GUIDs, so the
    // contract cannot drift.
    EXPECT_EQ(IES_UNKNOWN, 0);
    EXPECT_EQ(IES_RESOLVED, 1);
    EXPECT_EQ(IES_MULTICHIOCES, 2);
    EXPECT_EQ(IES_LASTCHIOCE, 3);
    EXPECT_EQ(IEditItem::iid, com::Guid("{B3051DE0-4FB1-4A42-849F-1BFA4E729983}"));
    EXPECT_EQ(IEditItems::iid, com::Guid("{5E7CDB5A-60DE-4448-8E0E-7D153D633639}"));
}

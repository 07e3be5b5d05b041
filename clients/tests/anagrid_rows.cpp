// Rows of Anagrid's objects that are no controls: the list of edit items, whose entries are
// the caller's items.
#include "module_rows.h"

#include "editors/edititems/edit_items.h"

#include "com/ptr.h"
#include "com/runtime.h"

#include <gtest/gtest.h>

namespace modulerows
{
namespace
{

class ItemClient : public clienttable::Client<IEditItem>
{
  public:
    using Client::Client;
    HRESULT GetName(BSTR* name) override
    {
        script_.Inside("GetName");
        *name = SysAllocString(u"an item");
        return S_OK;
    }
    HRESULT SetName(BSTR) override
    {
        script_.Inside("SetName");
        return S_OK;
    }
    HRESULT GetStatus(EI_STATUS* status) override
    {
        script_.Inside("GetStatus");
        *status = IES_UNKNOWN;
        return S_OK;
    }
    HRESULT SetStatus(EI_STATUS) override
    {
        script_.Inside("SetStatus");
        return S_OK;
    }
};

IEditItem* Item(Clients& clients)
{
    return clients.Make<ItemClient>("edit item");
}

// A list of two items of the case.
CComPtr<IUnknown> EditItems(Clients& clients)
{
    CComPtr<IEditItems> list;
    EXPECT_EQ(CoCreateInstance(CLSID_EditItems, nullptr, CLSCTX_INPROC_SERVER, IEditItems::iid, list.out()),
              S_OK);
    if (!list)
        return nullptr;
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(list->Add(Item(clients)), S_OK);
    return CComPtr<IUnknown>(list.get());
}

void AddAnItem(IUnknown* object, Clients& clients)
{
    As<IEditItems>(object)->Add(Item(clients));
}

// Every entry is an item of the case, whatever was added meanwhile.
void EntriesAreItems(IUnknown* object, Clients&, Act)
{
    LONG count = 0;
    ASSERT_EQ(As<IEditItems>(object)->GetCount(&count), S_OK);
    EXPECT_GE(count, 2);
    for (LONG i = 0; i < count; ++i) {
        CComPtr<IEditItem> item;
        ASSERT_EQ(As<IEditItems>(object)->GetItem(i, &item), S_OK);
        CComBSTR name;
        ASSERT_TRUE(item);
        EXPECT_EQ(item->GetName(&name), S_OK);
    }
}

} // namespace

std::vector<Row> AnagridRows()
{
    const char* const list = "CSSEditItems";
    return {
        {"Anagrid",
         {list, "Add", EditItems,
          [](IUnknown* o, Clients& c, Kept&) { return As<IEditItems>(o)->Add(Item(c)); }, AddAnItem,
          EntriesAreItems}},
        {"Anagrid",
         {list, "GetItem", EditItems,
          [](IUnknown* o, Clients&, Kept& kept) {
              IEditItem* item = nullptr;
              const HRESULT hr = As<IEditItems>(o)->GetItem(1, &item);
              kept.Take(item);
              return hr;
          },
          AddAnItem, EntriesAreItems}},
    };
}

} // namespace modulerows

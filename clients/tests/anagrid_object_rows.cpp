// Rows of Anagrid's objects that hold or call a client's object beside the lists of edit
// items: the data object (its collection, advise sinks and media), the selected nodes of a
// tree, the rowset over a client's value grid, the spreadsheet helper given a client's
// workbook, and the settings key holding a client's key as a sub-key (an object other than a
// key of the class is refused as a value before it is called).
#include "module_rows.h"

#include "editors/treenodes/multi_select_tree_nodes.h"
#include "sadataobject/sadataobject.h"
#include "sregistrykey.h"
#include "valuegrids/rowset_on_value_grid.h"

#include "tests/settings_key_members.h"
#include "uilib/clipboard/excel_opener.h"

#include "com/global_memory.h"
#include "com/oledb.h"
#include "com/ptr.h"
#include "com/task_memory.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace modulerows
{
namespace
{

// Another interface of the row's object, without a reference of the row's own: the case's
// clients may drop the object's last one.
template <class I> I* Facet(IUnknown* object)
{
    I* facet = nullptr;
    if (FAILED(object->QueryInterface(I::iid, reinterpret_cast<void**>(&facet))) || !facet)
        return nullptr;
    facet->Release();
    return facet;
}

// ---- the data object ----

// The format the data object carries, by the name every process registers it under.
CLIPFORMAT ObjectsFormat()
{
    return CLIPFORMAT(RegisterClipboardFormatW(u"CF_SASERIALIZEDOBJECTS"));
}

IQZXGenObjCollection* GenObjects(Clients& clients)
{
    // The collection's interface has no member of its own: any client's object stands for it.
    return reinterpret_cast<IQZXGenObjCollection*>(static_cast<IUnknown*>(clients.Object()));
}

// A client that owns a medium's block: releasing the medium releases it, and the block goes
// with the case's pool.
class BlockOwner : public clienttable::Client<IUnknown>
{
  public:
    using Client::Client;
    ~BlockOwner() override { GlobalFree(block); }
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 8);
};

// A medium of the data object's format, handed over with its release left to a client.
STGMEDIUM ClientsMedium(Clients& clients)
{
    auto* owner = clients.Make<BlockOwner>("medium's owner");
    // The medium's reference is the caller's own, taken without running the client's code.
    ++owner->refs;
    STGMEDIUM medium{};
    medium.tymed = TYMED_HGLOBAL;
    medium.hGlobal = owner->block;
    medium.pUnkForRelease = owner;
    return medium;
}

HRESULT SetClientsMedium(IUnknown* object, Clients& clients)
{
    FORMATETC format{ObjectsFormat(), nullptr, 0, -1, TYMED_HGLOBAL};
    STGMEDIUM medium = ClientsMedium(clients);
    const HRESULT hr = As<IDataObject>(object)->SetData(&format, &medium, TRUE);
    if (FAILED(hr))
        ReleaseStgMedium(&medium);
    return hr;
}

// A data object holding a client's collection, one advise sink and a medium of a client.
CComPtr<IUnknown> DataObject(Clients& clients)
{
    CComPtr<IQZXDataObject> made = Made<IQZXDataObject>(com::Guid("{A7498948-4833-49DE-A322-AD3760DABC49}"));
    if (!made)
        return nullptr;
    EXPECT_EQ(made->put_Objects(GenObjects(clients)), S_OK);
    CComPtr<IDataObject> data;
    made.QueryInterface(data);
    FORMATETC format{ObjectsFormat(), nullptr, 0, -1, TYMED_HGLOBAL};
    EXPECT_EQ(data->DAdvise(&format, 0, clients.Sink(), &clients.cookie), S_OK);
    EXPECT_EQ(SetClientsMedium(data, clients), S_OK);
    return CComPtr<IUnknown>(data.get());
}

void ReshapeDataObject(IUnknown* object, Clients& clients)
{
    Facet<IQZXDataObject>(object)->put_Objects(GenObjects(clients));
    SetClientsMedium(object, clients);
    FORMATETC format{ObjectsFormat(), nullptr, 0, -1, TYMED_HGLOBAL};
    DWORD cookie = 0;
    if (SUCCEEDED(As<IDataObject>(object)->DAdvise(&format, 0, clients.Sink(), &cookie)))
        As<IDataObject>(object)->DUnadvise(cookie);
}

HRESULT OnCollection(IUnknown* object, const std::function<HRESULT(IQZXDataObject*)>& call)
{
    IQZXDataObject* own = Facet<IQZXDataObject>(object);
    return own ? call(own) : E_NOINTERFACE;
}

std::vector<Row> DataObjectRows()
{
    const char* const name = "CSADataObject";
    return {
        {"Anagrid",
         {name, "put_Objects", DataObject,
          [](IUnknown* o, Clients& c, Kept&) {
              return OnCollection(o, [&](IQZXDataObject* data) { return data->put_Objects(GenObjects(c)); });
          },
          ReshapeDataObject}},
        {"Anagrid",
         {name, "get_Objects", DataObject,
          [](IUnknown* o, Clients&, Kept& kept) {
              return OnCollection(o, [&](IQZXDataObject* data) {
                  IQZXGenObjCollection* objects = nullptr;
                  const HRESULT hr = data->get_Objects(&objects);
                  kept.Take(reinterpret_cast<IUnknown*>(objects));
                  return hr;
              });
          },
          ReshapeDataObject}},
        {"Anagrid",
         {name, "SetData over a client's medium", DataObject,
          [](IUnknown* o, Clients& c, Kept&) { return SetClientsMedium(o, c); }, ReshapeDataObject}},
        {"Anagrid",
         {name, "DAdvise", DataObject,
          [](IUnknown* o, Clients& c, Kept&) {
              FORMATETC format{ObjectsFormat(), nullptr, 0, -1, TYMED_HGLOBAL};
              DWORD cookie = 0;
              return As<IDataObject>(o)->DAdvise(&format, 0, c.Sink(), &cookie);
          },
          ReshapeDataObject}},
        {"Anagrid",
         {name, "DUnadvise", DataObject,
          [](IUnknown* o, Clients& c, Kept&) { return As<IDataObject>(o)->DUnadvise(c.cookie); },
          ReshapeDataObject}},
    };
}

// ---- the selected nodes of a tree ----

class NodeClient : public clienttable::DispatchClient<ISATreeControlNode, IDispatch>
{
  public:
    using DispatchClient::DispatchClient;
    HRESULT get_data(IDispatch** v) override { return No("get_data", v); }
    HRESULT put_data(IDispatch*) override { return No("put_data"); }
    HRESULT get_AuxData(IDispatch** v) override { return No("get_AuxData", v); }
    HRESULT put_AuxData(IDispatch*) override { return No("put_AuxData"); }
    HRESULT get_Name(BSTR* v) override { return No("get_Name", v); }
    HRESULT put_Name(BSTR) override { return No("put_Name"); }
    HRESULT get_HasChildren(VARIANT_BOOL* v) override { return No("get_HasChildren", v); }
    HRESULT get_type(LONG* v) override { return No("get_type", v); }
    HRESULT put_type(LONG) override { return No("put_type"); }
    HRESULT get_ControlNodeData(LONG* v) override { return No("get_ControlNodeData", v); }
    HRESULT put_ControlNodeData(LONG) override { return No("put_ControlNodeData"); }
    HRESULT get_DisplayType(LONG* v) override { return No("get_DisplayType", v); }
    HRESULT put_DisplayType(LONG) override { return No("put_DisplayType"); }

  private:
    template <class T = int> HRESULT No(const char* what, T* out = nullptr)
    {
        script_.Inside(what);
        if (out)
            *out = T{};
        return E_NOTIMPL;
    }
};

ISATreeControlNode* Node(Clients& clients)
{
    return clients.Make<NodeClient>("tree node");
}

ISATreeControlNodes* AsNodes(IUnknown* object)
{
    return As<ISATreeControlNodes>(object);
}

// Three nodes of the case, the first of them kept by the pool to be found or moved.
CComPtr<IUnknown> Nodes(Clients& clients)
{
    CComPtr<ISATreeControlNodes> nodes = Made<ISATreeControlNodes>(CLSID_MultiSelectTreeNodes);
    if (!nodes)
        return nullptr;
    for (int i = 0; i < 3; ++i) {
        ISATreeControlNode* node = Node(clients);
        EXPECT_EQ(nodes->AddUnique(node), S_OK);
        if (i == 0)
            clients.held.push_back(CComPtr<IUnknown>(node));
    }
    return CComPtr<IUnknown>(nodes.get());
}

void ReshapeNodes(IUnknown* object, Clients& clients)
{
    AsNodes(object)->AddUnique(Node(clients));
    AsNodes(object)->Remove(0);
}

// Every entry is a node, and each is there once.
void NodesAreWhole(IUnknown* object, Clients&, Act)
{
    LONG count = 0;
    ASSERT_EQ(AsNodes(object)->get_Count(&count), S_OK);
    for (LONG i = 0; i < count; ++i) {
        CComPtr<ISATreeControlNode> node;
        ASSERT_EQ(AsNodes(object)->get_Item(i, &node), S_OK);
        ASSERT_TRUE(node);
        LONG at = -1;
        EXPECT_EQ(AsNodes(object)->FindIndexOf(node, &at), S_OK);
        EXPECT_EQ(at, i);
    }
}

std::vector<Row> NodesRows()
{
    const char* const name = "CSAMultiSelectTreeNodes";
    const auto row = [name](const char* member, std::function<HRESULT(IUnknown*, Clients&, Kept&)> call) {
        return Row{"Anagrid", {name, member, Nodes, std::move(call), ReshapeNodes, NodesAreWhole}};
    };
    return {
        row("AddUnique", [](IUnknown* o, Clients& c, Kept&) { return AsNodes(o)->AddUnique(Node(c)); }),
        row("put_Item", [](IUnknown* o, Clients& c, Kept&) { return AsNodes(o)->put_Item(1, Node(c)); }),
        row("Insert",
            [](IUnknown* o, Clients& c, Kept&) {
                return AsNodes(o)->Insert(2, static_cast<ISATreeControlNode*>(c.held[0].get()));
            }),
        row("FindIndexOf",
            [](IUnknown* o, Clients& c, Kept&) {
                LONG at = -1;
                return AsNodes(o)->FindIndexOf(static_cast<ISATreeControlNode*>(c.held[0].get()), &at);
            }),
        row("get_Item",
            [](IUnknown* o, Clients&, Kept& kept) {
                ISATreeControlNode* node = nullptr;
                const HRESULT hr = AsNodes(o)->get_Item(0, &node);
                kept.Take(node);
                return hr;
            }),
        row("get__NewEnum",
            [](IUnknown* o, Clients&, Kept& kept) {
                IUnknown* listed = nullptr;
                const HRESULT hr = AsNodes(o)->get__NewEnum(&listed);
                kept.Take(listed);
                return hr;
            }),
        row("Remove", [](IUnknown* o, Clients&, Kept&) { return AsNodes(o)->Remove(0); }),
        row("RemoveAll", [](IUnknown* o, Clients&, Kept&) { return AsNodes(o)->RemoveAll(); }),
    };
}

// ---- the rowset over a value grid ----

// A client's value grid of one row that cannot describe its columns.
class GridClient : public clienttable::Client<ISAValueGrid>
{
  public:
    using Client::Client;
    HRESULT RowCount(LONG* rows) override { return Answer("RowCount", rows, 1); }
    HRESULT ColumnCount(LONG* columns) override { return Answer("ColumnCount", columns, 1); }
    HRESULT Header(LONG, VARIANT* header) override
    {
        script_.Inside("Header");
        VariantInit(header);
        return S_OK;
    }
    HRESULT value(LONG row, LONG, VARIANT* cell) override
    {
        script_.Inside("value");
        VariantInit(cell);
        return row == 0 ? S_OK : S_FALSE;
    }
    HRESULT LastRecordFetched(VARIANT_BOOL* last) override { return Answer("LastRecordFetched", last, -1); }
    HRESULT ColumnInfo(IQZXRowsetMetaData** metaData) override
    {
        script_.Inside("ColumnInfo");
        *metaData = nullptr;
        return E_NOTIMPL;
    }
    HRESULT Refresh() override { return Answer<int>("Refresh", nullptr, 0); }
    HRESULT Advise(ISAValueGridListener*) override { return Answer<int>("Advise", nullptr, 0); }
    HRESULT Unadvise(ISAValueGridListener*) override { return Answer<int>("Unadvise", nullptr, 0); }

  private:
    template <class T> HRESULT Answer(const char* what, T* out, int value)
    {
        script_.Inside(what);
        if (out)
            *out = T(value);
        return S_OK;
    }
};

ISAValueGrid* Grid(Clients& clients)
{
    return clients.Make<GridClient>("value grid");
}

HRESULT OnRowset(IUnknown* object, const std::function<HRESULT(IRowsetOnValueGrid*)>& call)
{
    IRowsetOnValueGrid* rowset = Facet<IRowsetOnValueGrid>(object);
    return rowset ? call(rowset) : E_NOINTERFACE;
}

// A rowset over a client's grid.
CComPtr<IUnknown> RowsetOverGrid(Clients& clients)
{
    CComPtr<IRowsetOnValueGrid> made = Made<IRowsetOnValueGrid>(CLSID_CIRowsetOnValueGrid);
    if (!made)
        return nullptr;
    EXPECT_EQ(made->put_ValueGrid(Grid(clients)), S_OK);
    return CComPtr<IUnknown>(made.get());
}

void ReshapeRowset(IUnknown* object, Clients& clients)
{
    OnRowset(object, [&](IRowsetOnValueGrid* rowset) { return rowset->put_ValueGrid(Grid(clients)); });
}

std::vector<Row> RowsetRows()
{
    const char* const name = "CIRowsetOnValueGrid";
    return {
        {"Anagrid",
         {name, "put_ValueGrid", RowsetOverGrid,
          [](IUnknown* o, Clients& c, Kept&) {
              return OnRowset(o, [&](IRowsetOnValueGrid* rowset) { return rowset->put_ValueGrid(Grid(c)); });
          },
          ReshapeRowset}},
        {"Anagrid",
         {name, "get_ValueGrid", RowsetOverGrid,
          [](IUnknown* o, Clients&, Kept& kept) {
              return OnRowset(o, [&](IRowsetOnValueGrid* rowset) {
                  ISAValueGrid* grid = nullptr;
                  const HRESULT hr = rowset->get_ValueGrid(&grid);
                  kept.Take(grid);
                  return hr;
              });
          },
          ReshapeRowset}},
        {"Anagrid",
         {name, "GetColumnInfo", RowsetOverGrid,
          [](IUnknown* o, Clients&, Kept&) {
              IColumnsInfo* columns = Facet<IColumnsInfo>(o);
              DBORDINAL count = 0;
              DBCOLUMNINFO* info = nullptr;
              OLECHAR* names = nullptr;
              const HRESULT hr = columns->GetColumnInfo(&count, &info, &names);
              CoTaskMemFree(info);
              CoTaskMemFree(names);
              return hr;
          },
          ReshapeRowset}},
    };
}

// ---- the spreadsheet helper ----

// A client's workbook that knows none of the members the helper asks for.
class WorkbookClient : public clienttable::DispatchClient<IDispatch>
{
  public:
    using DispatchClient::DispatchClient;
};

std::vector<Row> SpreadsheetRows()
{
    const CLSID helper = com::Guid("{C9951739-53B5-4C5D-A3B2-3181BED8BB48}");
    return {
        {"Anagrid",
         {"CExcelOpenerObj", "StartExcelEx, on a thread of no apartment",
          [helper](Clients&) { return CComPtr<IUnknown>(Made<IExcelOpenerObj>(helper).get()); },
          [](IUnknown* o, Clients& c, Kept&) {
              // The helper joins the calling thread to an apartment of one thread, as a client's
              // window thread is: a thread of the process's apartment is refused before anything.
              HRESULT hr = E_UNEXPECTED;
              IDispatch* workbook = c.Make<WorkbookClient>("workbook");
              std::thread([&] {
                  VARIANT_BOOL ok = VARIANT_FALSE;
                  hr = As<IExcelOpenerObj>(o)->StartExcelEx(workbook, nullptr, nullptr, &ok);
              }).join();
              return hr;
          },
          [](IUnknown*, Clients&) {}}},
    };
}

// ---- the settings key ----

// A client's key: every member runs the case's script, then is answered by a key of the
// registered class.
class KeyClient : public clienttable::Client<ISRegistryKey, IDispatch>
{
  public:
    KeyClient(clienttable::Script& script) : Client(script), inner_(Made<ISRegistryKey>(CLSID_SRegistryKey))
    {
    }
#define FORWARD(member, parameters, arguments)                                                               \
    HRESULT member parameters override                                                                       \
    {                                                                                                        \
        script_.Inside(#member);                                                                             \
        return inner_->member arguments;                                                                     \
    }
    SETTINGS_KEY_MEMBERS(FORWARD)
#undef FORWARD

  private:
    CComPtr<ISRegistryKey> inner_;
};

ISRegistryKey* AsKey(IUnknown* object)
{
    return As<ISRegistryKey>(object);
}

ISRegistryKey* ClientsKey(Clients& clients)
{
    return clients.Make<KeyClient>("settings key");
}

// A key holding a number and a client's key as a sub-key. An object other than a key of
// the class is refused as a value before it is called.
CComPtr<IUnknown> KeyWithClients(Clients& clients)
{
    CComPtr<ISRegistryKey> key = Made<ISRegistryKey>(CLSID_SRegistryKey);
    if (!key)
        return nullptr;
    EXPECT_EQ(key->put_KeyName(CComBSTR(u"Rows")), S_OK);
    EXPECT_EQ(key->put_LongValue(CComBSTR(u"Number"), 7), S_OK);
    EXPECT_EQ(key->put_SubKey(CComBSTR(u"Client"), ClientsKey(clients)), S_OK);
    return CComPtr<IUnknown>(key.get());
}

void ReshapeKey(IUnknown* object, Clients& clients)
{
    AsKey(object)->put_LongValue(CComBSTR(u"Another"), 8);
    AsKey(object)->put_SubKey(CComBSTR(u"Client"), ClientsKey(clients));
    CComPtr<ISRegistryKey> added;
    AsKey(object)->AddSubKey(CComBSTR(u"Added"), &added);
}

// The key still answers for its values and keys.
void KeyIsWhole(IUnknown* object, Clients&, Act)
{
    LONG number = 0;
    EXPECT_EQ(AsKey(object)->get_LongValue(CComBSTR(u"Number"), &number), S_OK);
    EXPECT_EQ(number, 7);
    CComPtr<IEnumBSTR> names;
    EXPECT_EQ(AsKey(object)->EnumSubKeyName(&names), S_OK);
}

std::vector<Row> SettingsKeyRows()
{
    const char* const name = "CSRegistryKey";
    return {
        {"Anagrid",
         {name, "put_SubKey of a client's key", KeyWithClients,
          [](IUnknown* o, Clients& c, Kept&) {
              return AsKey(o)->put_SubKey(CComBSTR(u"Client"), ClientsKey(c));
          },
          ReshapeKey, KeyIsWhole}},
        {"Anagrid",
         {name, "get_SubKey of a client's key", KeyWithClients,
          [](IUnknown* o, Clients&, Kept& kept) {
              ISRegistryKey* key = nullptr;
              const HRESULT hr = AsKey(o)->get_SubKey(CComBSTR(u"Client"), &key);
              kept.Take(key);
              return hr;
          },
          ReshapeKey, KeyIsWhole}},
        {"Anagrid",
         {name, "CopyTo a client's key", KeyWithClients,
          [](IUnknown* o, Clients& c, Kept&) { return AsKey(o)->CopyTo(ClientsKey(c), 0); }, ReshapeKey,
          KeyIsWhole}},
        {"Anagrid",
         {name, "SaveToXML", KeyWithClients,
          [](IUnknown* o, Clients&, Kept& kept) {
              BSTR xml = nullptr;
              const HRESULT hr = AsKey(o)->SaveToXML(&xml);
              kept.Take(xml);
              return hr;
          },
          ReshapeKey, KeyIsWhole}},
    };
}

} // namespace

std::vector<Row> AnagridObjectRows()
{
    std::vector<Row> rows;
    for (std::vector<Row> part :
         {DataObjectRows(), NodesRows(), RowsetRows(), SpreadsheetRows(), SettingsKeyRows()})
        for (Row& row : part)
            rows.push_back(std::move(row));
    return rows;
}

} // namespace modulerows

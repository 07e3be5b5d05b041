// Rows of Anagrid's objects that hold or call a client's object beside the lists of edit
// items: the data object (its collection, advise sinks and media), the selected nodes of a
// tree, the rowset over a client's value grid, the spreadsheet helper given a client's
// workbook and the settings key given clients' objects as values and keys.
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

#include <gtest/gtest.h>

namespace modulerows
{
namespace
{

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
    CComPtr<IQZXDataObject> own;
    object->QueryInterface(IQZXDataObject::iid, reinterpret_cast<void**>(own.out()));
    own->put_Objects(GenObjects(clients));
    SetClientsMedium(object, clients);
    FORMATETC format{ObjectsFormat(), nullptr, 0, -1, TYMED_HGLOBAL};
    DWORD cookie = 0;
    if (SUCCEEDED(As<IDataObject>(object)->DAdvise(&format, 0, clients.Sink(), &cookie)))
        As<IDataObject>(object)->DUnadvise(cookie);
}

HRESULT OnCollection(IUnknown* object, const std::function<HRESULT(IQZXDataObject*)>& call)
{
    CComPtr<IQZXDataObject> own;
    object->QueryInterface(IQZXDataObject::iid, reinterpret_cast<void**>(own.out()));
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

} // namespace

std::vector<Row> AnagridObjectRows()
{
    std::vector<Row> rows;
    for (std::vector<Row> part : {DataObjectRows(), NodesRows()})
        for (Row& row : part)
            rows.push_back(std::move(row));
    return rows;
}

} // namespace modulerows

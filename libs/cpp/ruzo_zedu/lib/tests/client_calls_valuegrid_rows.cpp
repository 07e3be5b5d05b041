// Rows of the value grid over an OLE DB rowset: the rowset it reads and the listeners it
// tells around each read are clients of the case.
#include "client_calls_rows.h"

#include "ruzo_zedu/valuegridimpl/tests/memory_rowset.h"

#include "ruzo_zedu/valuegridimpl/value_grid_on_irowset.h"

#include <gtest/gtest.h>

#include <string>

namespace clientrows
{
namespace
{

class Listener : public clienttable::Client<ISAValueGridListener>
{
  public:
    using Client::Client;
    HRESULT OnValueReading() override { return Told("OnValueReading"); }
    HRESULT OnValueRead() override { return Told("OnValueRead"); }
    HRESULT OnValueRefreshing() override { return Told("OnValueRefreshing"); }
    HRESULT OnValueRefreshed() override { return Told("OnValueRefreshed"); }

  private:
    HRESULT Told(const char* what)
    {
        script_.Inside(what);
        return S_OK;
    }
};

// A client's rowset of numbered rows: asking it for an interface and giving a row's data run
// the case's script.
class ClientRowset : public MemoryRowset
{
  public:
    void* FindInterface(REFIID iid)
    {
        script->Inside("QueryInterface");
        return MemoryRowset::FindInterface(iid);
    }
    HRESULT GetData(HROW row, HACCESSOR accessor, void* data) override
    {
        script->Inside("GetData");
        return MemoryRowset::GetData(row, accessor, data);
    }
    clienttable::Script* script = nullptr;
};

// 250 rows (three batches), kept by the pool.
IUnknown* Rowset(Clients& clients)
{
    com::Object<ClientRowset>* made = nullptr;
    com::Object<ClientRowset>::Make(&made);
    made->script = &clients.script();
    made->columns = {column(u"N", DBTYPE_I4, 4)};
    for (LONG n = 0; n < 250; ++n)
        made->rows.push_back({CComVariant(n)});
    CComPtr<IUnknown> rowset;
    made->QueryInterface(IUnknown::iid, rowset.out());
    clients.held.push_back(rowset);
    return rowset;
}

// Two listeners (the pool's first two objects) and, when asked, a rowset (its third).
template <class I> CComPtr<I> Grid(Clients& clients, bool withRowset)
{
    CComPtr<ISAValueGridOnIRowset> grid;
    EXPECT_EQ(
        CreateValueGridOnIRowset(nullptr, ISAValueGridOnIRowset::iid, reinterpret_cast<void**>(grid.out())),
        S_OK);
    CComPtr<ISAValueGrid> values;
    grid.QueryInterface(values);
    for (int i = 0; i < 2; ++i) {
        Listener* listener = clients.Make<Listener>("listener");
        clients.held.push_back(CComPtr<IUnknown>(listener));
        values->Advise(listener);
    }
    if (withRowset)
        grid->put_Rowset(Rowset(clients));
    CComPtr<I> wanted;
    grid.QueryInterface(wanted);
    return wanted;
}

ISAValueGridListener* HeldListener(Clients& clients, size_t index)
{
    return static_cast<ISAValueGridListener*>(clients.held[index].get());
}

// A listener advised, the first one unadvised, another rowset put (the first two times: a
// client that puts new rows whenever it is told of a read leaves the grid nothing to finish)
// and a row read.
void ReshapeGrid(IUnknown* object, Clients& clients)
{
    CComPtr<ISAValueGridOnIRowset> grid;
    object->QueryInterface(ISAValueGridOnIRowset::iid, grid.out());
    CComPtr<ISAValueGrid> values;
    grid.QueryInterface(values);
    values->Advise(clients.Make<Listener>("listener"));
    values->Unadvise(HeldListener(clients, 0));
    if (clients.count++ < 2)
        grid->put_Rowset(Rowset(clients));
    VARIANT cell;
    VariantInit(&cell);
    values->value(5, 0, &cell);
    VariantClear(&cell);
}

const char* const grid = "CSAValueGridOnIRowset";

} // namespace

std::vector<Row> ValueGridRows()
{
    const auto gridValues = [](Clients& c) { return CComPtr<IUnknown>(Grid<ISAValueGrid>(c, true).get()); };
    const auto gridItself = [](Clients& c) {
        return CComPtr<IUnknown>(Grid<ISAValueGridOnIRowset>(c, true).get());
    };
    return {
        {grid, "put_Rowset",
         [](Clients& c) {
             CComPtr<IUnknown> made(Grid<ISAValueGridOnIRowset>(c, false).get());
             Rowset(c);
             return made;
         },
         [](IUnknown* o, Clients& c, Kept&) { return As<ISAValueGridOnIRowset>(o)->put_Rowset(c.held[2]); },
         ReshapeGrid},
        {grid, "get_Rowset", gridItself,
         [](IUnknown* o, Clients&, Kept& kept) {
             IUnknown* rowset = nullptr;
             const HRESULT hr = As<ISAValueGridOnIRowset>(o)->get_Rowset(&rowset);
             kept.Take(rowset);
             return hr;
         },
         ReshapeGrid},
        {grid, "value of a row not read yet", gridValues,
         [](IUnknown* o, Clients&, Kept& kept) {
             VARIANT cell;
             VariantInit(&cell);
             const HRESULT hr = As<ISAValueGrid>(o)->value(150, 0, &cell);
             kept.Take(cell);
             return hr;
         },
         ReshapeGrid},
        {grid, "Advise", gridValues,
         [](IUnknown* o, Clients& c, Kept&) {
             return As<ISAValueGrid>(o)->Advise(c.Make<Listener>("listener"));
         },
         ReshapeGrid},
        {grid, "Unadvise", gridValues,
         [](IUnknown* o, Clients& c, Kept&) { return As<ISAValueGrid>(o)->Unadvise(HeldListener(c, 1)); },
         ReshapeGrid},
    };
}

} // namespace clientrows

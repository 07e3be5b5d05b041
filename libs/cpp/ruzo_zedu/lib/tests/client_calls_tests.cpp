// Every object of the component runtime and of the support libraries that calls a client's
// object, member by member, against clients that drop the object's last reference, come back
// into the member, reshape its lists, call it from a second thread or set the thread's error
// from inside their own calls (client_table.h). The classes are those the built libraries make
// objects of (built_classes.h): a class added to one of them fails the first test until the
// table says which of its members call clients, or that it calls none.
#include "ruzo_zedu/lib/property_bag.h"
#include "ruzo_zedu/lib/xml_context.h"
#include "ruzo_zedu/lib/xml_interfaces.h"

#include "com/tests/built_classes.h"
#include "com/tests/client_table.h"

#include "com/data_transfer.h"
#include "com/storage/storage.h"
#include "com/stream.h"
#include "com/undo.h"
#include "com/utf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace
{

using clienttable::Act;
using clienttable::Clients;
using clienttable::Kept;
using clienttable::Row;

template <class I> I* As(IUnknown* object)
{
    return static_cast<I*>(object);
}

// ---- the undo manager ----

CComPtr<IOleUndoManager> Manager(Clients& clients, int units)
{
    CComPtr<IOleUndoManager> manager;
    EXPECT_EQ(CreateOleUndoManager(&manager), S_OK);
    for (int i = 0; i < units; ++i)
        manager->Add(clients.Unit());
    return manager;
}

// A manager with one step to redo: its undo unit is let go once undone.
CComPtr<IOleUndoManager> ManagerToRedo(Clients& clients)
{
    CComPtr<IOleUndoManager> manager = Manager(clients, 0);
    clienttable::UndoUnitClient* step = clients.Unit();
    step->redoneBy = clients.Unit();
    manager->Add(step);
    manager->UndoTo(nullptr);
    return manager;
}

// A manager with `parent` open on it.
CComPtr<IOleUndoManager> ManagerOpen(Clients& clients, IOleParentUndoUnit* parent)
{
    CComPtr<IOleUndoManager> manager = Manager(clients, 1);
    manager->Open(parent);
    return manager;
}

void ReshapeManager(IUnknown* object, Clients& clients)
{
    auto* manager = As<IOleUndoManager>(object);
    manager->Add(clients.Unit());
    manager->DiscardFrom(nullptr);
    manager->Add(clients.Unit());
    manager->Add(clients.Unit());
}

const char* const undoManager = "(anonymous namespace)::UndoManager";

std::vector<Row> UndoManagerRows()
{
    return {
        {undoManager, "Open", [](Clients& c) { return CComPtr<IUnknown>(Manager(c, 1)); },
         [](IUnknown* o, Clients& c, Kept&) { return As<IOleUndoManager>(o)->Open(c.Unit()); },
         ReshapeManager},
        {undoManager, "Open inside an open parent",
         [](Clients& c) { return CComPtr<IUnknown>(ManagerOpen(c, c.Unit())); },
         [](IUnknown* o, Clients& c, Kept&) { return As<IOleUndoManager>(o)->Open(c.Unit()); },
         ReshapeManager},
        {undoManager, "Close",
         [](Clients& c) {
             IOleParentUndoUnit* parent = c.Unit();
             c.held.push_back(CComPtr<IUnknown>(parent));
             return CComPtr<IUnknown>(ManagerOpen(c, parent));
         },
         [](IUnknown* o, Clients& c, Kept&) {
             return As<IOleUndoManager>(o)->Close(static_cast<IOleParentUndoUnit*>(c.held[0].get()), TRUE);
         },
         ReshapeManager},
        {undoManager, "Close of a parent inside the open one",
         [](Clients& c) { return CComPtr<IUnknown>(ManagerOpen(c, c.Unit())); },
         [](IUnknown* o, Clients& c, Kept&) { return As<IOleUndoManager>(o)->Close(c.Unit(), TRUE); },
         ReshapeManager},
        {undoManager, "Add", [](Clients& c) { return CComPtr<IUnknown>(Manager(c, 2)); },
         [](IUnknown* o, Clients& c, Kept&) { return As<IOleUndoManager>(o)->Add(c.Unit()); },
         ReshapeManager},
        {undoManager, "Add inside an open parent",
         [](Clients& c) { return CComPtr<IUnknown>(ManagerOpen(c, c.Unit())); },
         [](IUnknown* o, Clients& c, Kept&) { return As<IOleUndoManager>(o)->Add(c.Unit()); },
         ReshapeManager},
        {undoManager, "GetOpenParentState",
         [](Clients& c) { return CComPtr<IUnknown>(ManagerOpen(c, c.Unit())); },
         [](IUnknown* o, Clients&, Kept&) {
             DWORD state = 0;
             return As<IOleUndoManager>(o)->GetOpenParentState(&state);
         },
         ReshapeManager},
        {undoManager, "DiscardFrom a unit",
         [](Clients& c) {
             CComPtr<IOleUndoManager> manager = Manager(c, 2);
             IOleUndoUnit* unit = c.Unit();
             c.held.push_back(CComPtr<IUnknown>(unit));
             manager->Add(unit);
             manager->Add(c.Unit());
             return CComPtr<IUnknown>(manager);
         },
         [](IUnknown* o, Clients& c, Kept&) {
             return As<IOleUndoManager>(o)->DiscardFrom(static_cast<IOleUndoUnit*>(c.held[0].get()));
         },
         ReshapeManager},
        {undoManager, "DiscardFrom none", [](Clients& c) { return CComPtr<IUnknown>(Manager(c, 3)); },
         [](IUnknown* o, Clients&, Kept&) { return As<IOleUndoManager>(o)->DiscardFrom(nullptr); },
         ReshapeManager},
        {undoManager, "UndoTo the last step", [](Clients& c) { return CComPtr<IUnknown>(Manager(c, 3)); },
         [](IUnknown* o, Clients&, Kept&) { return As<IOleUndoManager>(o)->UndoTo(nullptr); },
         ReshapeManager},
        {undoManager, "UndoTo a unit",
         [](Clients& c) {
             CComPtr<IOleUndoManager> manager = Manager(c, 1);
             IOleUndoUnit* unit = c.Unit();
             c.held.push_back(CComPtr<IUnknown>(unit));
             manager->Add(unit);
             manager->Add(c.Unit());
             return CComPtr<IUnknown>(manager);
         },
         [](IUnknown* o, Clients& c, Kept&) {
             return As<IOleUndoManager>(o)->UndoTo(static_cast<IOleUndoUnit*>(c.held[0].get()));
         },
         ReshapeManager},
        {undoManager, "RedoTo", [](Clients& c) { return CComPtr<IUnknown>(ManagerToRedo(c)); },
         [](IUnknown* o, Clients&, Kept&) { return As<IOleUndoManager>(o)->RedoTo(nullptr); },
         ReshapeManager},
        {undoManager, "EnumUndoable", [](Clients& c) { return CComPtr<IUnknown>(Manager(c, 3)); },
         [](IUnknown* o, Clients&, Kept& kept) {
             IEnumOleUndoUnits* units = nullptr;
             const HRESULT hr = As<IOleUndoManager>(o)->EnumUndoable(&units);
             kept.Take(units);
             return hr;
         },
         ReshapeManager},
        {undoManager, "EnumRedoable", [](Clients& c) { return CComPtr<IUnknown>(ManagerToRedo(c)); },
         [](IUnknown* o, Clients&, Kept& kept) {
             IEnumOleUndoUnits* units = nullptr;
             const HRESULT hr = As<IOleUndoManager>(o)->EnumRedoable(&units);
             kept.Take(units);
             return hr;
         },
         ReshapeManager},
        {undoManager, "GetLastUndoDescription", [](Clients& c) { return CComPtr<IUnknown>(Manager(c, 2)); },
         [](IUnknown* o, Clients&, Kept& kept) {
             BSTR text = nullptr;
             const HRESULT hr = As<IOleUndoManager>(o)->GetLastUndoDescription(&text);
             kept.Take(text);
             return hr;
         },
         ReshapeManager},
        {undoManager, "GetLastRedoDescription",
         [](Clients& c) { return CComPtr<IUnknown>(ManagerToRedo(c)); },
         [](IUnknown* o, Clients&, Kept& kept) {
             BSTR text = nullptr;
             const HRESULT hr = As<IOleUndoManager>(o)->GetLastRedoDescription(&text);
             kept.Take(text);
             return hr;
         },
         ReshapeManager},
        {undoManager, "Enable off", [](Clients& c) { return CComPtr<IUnknown>(Manager(c, 3)); },
         [](IUnknown* o, Clients&, Kept&) { return As<IOleUndoManager>(o)->Enable(FALSE); }, ReshapeManager},
    };
}

// ---- the data-change holder and the enumerators it and the manager hand out ----

FORMATETC TextFormat()
{
    return FORMATETC{CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
}

CComPtr<IDataAdviseHolder> Holder(Clients& clients, int sinks)
{
    CComPtr<IDataAdviseHolder> holder;
    EXPECT_EQ(CreateDataAdviseHolder(&holder), S_OK);
    FORMATETC format = TextFormat();
    for (int i = 0; i < sinks; ++i)
        holder->Advise(nullptr, &format, 0, clients.Sink(), &clients.cookie);
    return holder;
}

void ReshapeHolder(IUnknown* object, Clients& clients)
{
    auto* holder = As<IDataAdviseHolder>(object);
    FORMATETC format = TextFormat();
    DWORD first = 0, second = 0;
    holder->Advise(nullptr, &format, 0, clients.Sink(), &first);
    holder->Advise(nullptr, &format, 0, clients.Sink(), &second);
    holder->Unadvise(first);
    holder->Unadvise(clients.cookie);
}

const char* const adviseHolder = "(anonymous namespace)::DataAdviseHolder";

std::vector<Row> AdviseHolderRows()
{
    return {
        {adviseHolder, "Advise", [](Clients& c) { return CComPtr<IUnknown>(Holder(c, 1)); },
         [](IUnknown* o, Clients& c, Kept&) {
             FORMATETC format = TextFormat();
             DWORD connection = 0;
             return As<IDataAdviseHolder>(o)->Advise(nullptr, &format, 0, c.Sink(), &connection);
         },
         ReshapeHolder},
        {adviseHolder, "Unadvise", [](Clients& c) { return CComPtr<IUnknown>(Holder(c, 2)); },
         [](IUnknown* o, Clients& c, Kept&) { return As<IDataAdviseHolder>(o)->Unadvise(c.cookie); },
         ReshapeHolder},
        {adviseHolder, "EnumAdvise", [](Clients& c) { return CComPtr<IUnknown>(Holder(c, 2)); },
         [](IUnknown* o, Clients&, Kept& kept) {
             IEnumSTATDATA* listed = nullptr;
             const HRESULT hr = As<IDataAdviseHolder>(o)->EnumAdvise(&listed);
             kept.Take(listed);
             return hr;
         },
         ReshapeHolder},
        {adviseHolder, "SendOnDataChange", [](Clients& c) { return CComPtr<IUnknown>(Holder(c, 2)); },
         [](IUnknown* o, Clients& c, Kept&) {
             return As<IDataAdviseHolder>(o)->SendOnDataChange(c.Data(), 0, 0);
         },
         ReshapeHolder},
    };
}

template <class IEnum> void ReshapeEnumerator(IUnknown* object, Clients&)
{
    auto* listed = As<IEnum>(object);
    listed->Reset();
    listed->Skip(1);
    CComPtr<IEnum> copy;
    listed->Clone(&copy);
}

std::vector<Row> EnumeratorRows()
{
    return {
        {"com::Enumerator<IEnumOleUndoUnits, com::CopyInterface<IOleUndoUnit>, com::ObjectRoot, "
         "IOleUndoUnit*>",
         "Next",
         [](Clients& c) {
             CComPtr<IEnumOleUndoUnits> units;
             Manager(c, 3)->EnumUndoable(&units);
             return CComPtr<IUnknown>(units);
         },
         [](IUnknown* o, Clients&, Kept& kept) {
             IOleUndoUnit* unit = nullptr;
             ULONG fetched = 0;
             const HRESULT hr = As<IEnumOleUndoUnits>(o)->Next(1, &unit, &fetched);
             kept.Take(unit);
             return hr;
         },
         ReshapeEnumerator<IEnumOleUndoUnits>},
        {"com::Enumerator<IEnumSTATDATA, (anonymous namespace)::CopyStatData, com::ObjectRoot, STATDATA>",
         "Next",
         [](Clients& c) {
             CComPtr<IEnumSTATDATA> listed;
             Holder(c, 3)->EnumAdvise(&listed);
             return CComPtr<IUnknown>(listed);
         },
         [](IUnknown* o, Clients&, Kept& kept) {
             STATDATA item{};
             ULONG fetched = 0;
             const HRESULT hr = As<IEnumSTATDATA>(o)->Next(1, &item, &fetched);
             kept.Take(item.pAdvSink);
             return hr;
         },
         ReshapeEnumerator<IEnumSTATDATA>},
    };
}

// ---- streams and storages ----

const std::vector<BYTE> someBytes(40000, 7);

void Fill(IStorage* storage, const char16_t* name)
{
    CComPtr<IStream> stream;
    storage->CreateStream(name, STGM_CREATE | STGM_READWRITE, 0, 0, &stream);
    if (stream)
        stream->Write(someBytes.data(), ULONG(someBytes.size()), nullptr);
}

std::vector<Row> StorageRows()
{
    return {
        {"com::(anonymous namespace)::Stream", "CopyTo",
         [](Clients&) {
             CComPtr<IStream> stream;
             EXPECT_EQ(com::CreateMemoryStream(&stream, someBytes), S_OK);
             return CComPtr<IUnknown>(stream);
         },
         [](IUnknown* o, Clients& c, Kept&) {
             ULARGE_INTEGER all{}, read{}, written{};
             all.QuadPart = someBytes.size();
             return As<IStream>(o)->CopyTo(c.Stream(), all, &read, &written);
         },
         [](IUnknown* o, Clients&) {
             auto* stream = As<IStream>(o);
             ULARGE_INTEGER size{};
             size.QuadPart = 20000;
             stream->SetSize(size);
             stream->Write(someBytes.data(), 1000, nullptr);
         }},
        {"com::(anonymous namespace)::Storage", "CopyTo",
         [](Clients&) {
             CComPtr<IStorage> storage, inner;
             EXPECT_EQ(com::CreateMemoryStorage(&storage), S_OK);
             Fill(storage, u"a");
             Fill(storage, u"b");
             storage->CreateStorage(u"inner", STGM_CREATE | STGM_READWRITE, 0, 0, &inner);
             Fill(inner, u"c");
             return CComPtr<IUnknown>(storage);
         },
         [](IUnknown* o, Clients& c, Kept&) {
             return As<IStorage>(o)->CopyTo(0, nullptr, nullptr, c.Storage());
         },
         [](IUnknown* o, Clients&) {
             auto* storage = As<IStorage>(o);
             storage->DestroyElement(u"a");
             storage->DestroyElement(u"b");
             storage->DestroyElement(u"inner");
             for (const char16_t* name : {u"d", u"e", u"f", u"g"})
                 Fill(storage, name);
         }},
    };
}

// ---- the property bag ----

VARIANT ObjectValue(IDispatch* object)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_DISPATCH;
    v.pdispVal = object;
    return v;
}

VARIANT NumberValue(LONG n)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = n;
    return v;
}

CComPtr<IPropertyBag> BagWithObject(Clients& clients)
{
    CComPtr<IPropertyBag> bag;
    EXPECT_EQ(propertybag::CreatePropertyBag(&bag), S_OK);
    for (const char16_t* name : {u"object", u"other"}) {
        VARIANT object = ObjectValue(clients.Object());
        bag->Write(name, &object);
    }
    return bag;
}

std::u16string ValueName(int number)
{
    return com::ToUtf16("v" + std::to_string(number));
}

// Forty new values, named on from those written before, and "object" written over.
void ReshapeBag(IUnknown* object, Clients& clients)
{
    auto* bag = As<IPropertyBag>(object);
    for (const int last = clients.count + 40; clients.count < last; ++clients.count) {
        VARIANT number = NumberValue(clients.count);
        bag->Write(ValueName(clients.count).c_str(), &number);
    }
    VARIANT replaced = ObjectValue(clients.Object());
    bag->Write(u"object", &replaced);
}

// The bag holds "object", "other", "added" when the member wrote it, and every value its
// clients wrote, each once, and nothing else.
void CheckBag(IUnknown* object, Clients& clients, Act)
{
    auto* bag = As<IPropertyBag>(object);
    std::set<std::u16string> names;
    for (const auto& [name, value] : propertybag::PropertyBagValues(bag))
        EXPECT_TRUE(names.insert(name).second) << "a name twice";
    EXPECT_EQ(names.erase(u"object"), 1u);
    EXPECT_EQ(names.erase(u"other"), 1u);
    names.erase(u"added");
    EXPECT_EQ(names.size(), size_t(clients.count));
    for (int i = 0; i < clients.count; ++i) {
        VARIANT read;
        VariantInit(&read);
        EXPECT_EQ(bag->Read(ValueName(i).c_str(), &read, nullptr), S_OK);
        EXPECT_EQ(read.vt, VT_I4);
        EXPECT_EQ(read.lVal, i);
    }
}

const char* const propertyBag = "propertybag::(anonymous namespace)::PropertyBag";

std::vector<Row> PropertyBagRows()
{
    return {
        {propertyBag, "Write of a new object", [](Clients& c) { return CComPtr<IUnknown>(BagWithObject(c)); },
         [](IUnknown* o, Clients& c, Kept&) {
             VARIANT object = ObjectValue(c.Object());
             return As<IPropertyBag>(o)->Write(u"added", &object);
         },
         ReshapeBag, CheckBag},
        {propertyBag, "Write over an object", [](Clients& c) { return CComPtr<IUnknown>(BagWithObject(c)); },
         [](IUnknown* o, Clients& c, Kept&) {
             VARIANT object = ObjectValue(c.Object());
             return As<IPropertyBag>(o)->Write(u"object", &object);
         },
         ReshapeBag, CheckBag},
        {propertyBag, "Read of an object", [](Clients& c) { return CComPtr<IUnknown>(BagWithObject(c)); },
         [](IUnknown* o, Clients&, Kept& kept) {
             VARIANT read;
             VariantInit(&read);
             const HRESULT hr = As<IPropertyBag>(o)->Read(u"object", &read, nullptr);
             kept.Take(read);
             return hr;
         },
         ReshapeBag, CheckBag},
        {propertyBag, "Read of an object as another type",
         [](Clients& c) { return CComPtr<IUnknown>(BagWithObject(c)); },
         [](IUnknown* o, Clients&, Kept& kept) {
             VARIANT read;
             VariantInit(&read);
             read.vt = VT_UNKNOWN;
             const HRESULT hr = As<IPropertyBag>(o)->Read(u"object", &read, nullptr);
             kept.Take(read);
             return hr;
         },
         ReshapeBag, CheckBag},
        {propertyBag, "its values listed (PropertyBagValues)",
         [](Clients& c) { return CComPtr<IUnknown>(BagWithObject(c)); },
         [](IUnknown* o, Clients&, Kept& kept) {
             kept.Hold(propertybag::PropertyBagValues(As<IPropertyBag>(o)));
             return S_OK;
         },
         ReshapeBag, CheckBag},
    };
}

// ---- the serialisation context ----

template <class I> CComPtr<IUnknown> Context(Clients& clients)
{
    CComPtr<I> context;
    EXPECT_EQ(_xml_util::CreateBuiltinSerializationContext(I::iid, reinterpret_cast<void**>(context.out())),
              S_OK);
    CComPtr<ISerializationContext> base;
    context.QueryInterface(base);
    base->RegisterObject(1, clients.Object());
    return CComPtr<IUnknown>(context);
}

template <class I> void ReshapeContext(IUnknown* object, Clients& clients)
{
    auto* context = As<I>(object);
    context->RegisterObject(1, clients.Object());
    context->RegisterObject(2, clients.Object());
    context->RegisterObject(1, clients.Object());
}

const char* const serializationContext = "_xml_util::(anonymous namespace)::SerializationContext";

std::vector<Row> ContextRows()
{
    return {
        {serializationContext, "RegisterObject", Context<ISerializationContext>,
         [](IUnknown* o, Clients& c, Kept&) {
             return As<ISerializationContext>(o)->RegisterObject(3, c.Object());
         },
         ReshapeContext<ISerializationContext>},
        {serializationContext, "RegisterObject, the one of the extended interface",
         Context<ISerializationContextEx>,
         [](IUnknown* o, Clients& c, Kept&) {
             return As<ISerializationContextEx>(o)->RegisterObject(1, c.Object());
         },
         ReshapeContext<ISerializationContextEx>},
        {serializationContext, "FindObject", Context<ISerializationContext>,
         [](IUnknown* o, Clients&, Kept& kept) {
             IUnknown* found = nullptr;
             const HRESULT hr = As<ISerializationContext>(o)->FindObject(1, &found);
             kept.Take(found);
             return hr;
         },
         ReshapeContext<ISerializationContext>},
        {serializationContext, "GetObjectId", Context<ISerializationContextEx>,
         [](IUnknown* o, Clients& c, Kept&) {
             LONG id = 0;
             return As<ISerializationContextEx>(o)->GetObjectId(c.Object(), &id);
         },
         ReshapeContext<ISerializationContextEx>},
        {serializationContext, "GetContentId", Context<ISerializationContextEx>,
         [](IUnknown* o, Clients& c, Kept&) {
             LONG id = 0;
             return As<ISerializationContextEx>(o)->GetContentId(c.Object(), &id);
         },
         ReshapeContext<ISerializationContextEx>},
    };
}

std::vector<Row> AllRows()
{
    std::vector<Row> rows;
    for (auto part :
         {UndoManagerRows, AdviseHolderRows, EnumeratorRows, StorageRows, PropertyBagRows, ContextRows})
        for (Row& row : part())
            rows.push_back(std::move(row));
    return rows;
}

// The classes whose objects take no client's object.
const clienttable::Untouched untouched[] = {
    {"(anonymous namespace)::ErrorObject", "holds texts, a GUID and a number"},
    {"com::(anonymous namespace)::SinkObject",
     "hands an event's arguments to its owner's handlers, never calling what they hold"},
    {"com::Enumerator<IEnumSTATSTG, com::(anonymous namespace)::CopyStatStg, com::ObjectRoot, STATSTG>",
     "lists names and sizes"},
    {"_xml_util::(anonymous namespace)::ContextFactory", "refuses an outer object without calling it"},
    {"_xml_util::(anonymous namespace)::ElementNode", "stands for an element of a document of ours"},
    {"com::Enumerator<IEnumBSTR, com::CopyBstr, com::ObjectRoot, char16_t*>", "lists texts"},
};

} // namespace

TEST(ClientCalls, EveryClassTheLibrariesMakeIsInTheTable)
{
    std::set<std::string> built;
    for (const char* library : {TESMOCOM_LIBRARY, COMSTORAGE_LIBRARY, RUZO_ZEDU_LIBRARY, CS_LIBRARY}) {
        SCOPED_TRACE(library);
        const std::set<std::string> classes = builtclasses::ComClassesIn(library);
        built.insert(classes.begin(), classes.end());
    }
    std::set<std::string> tabled;
    for (const Row& row : AllRows())
        tabled.insert(row.builtClass);
    for (const auto& none : untouched)
        tabled.insert(none.builtClass);
    std::vector<std::string> missing, stale;
    std::set_difference(built.begin(), built.end(), tabled.begin(), tabled.end(),
                        std::back_inserter(missing));
    std::set_difference(tabled.begin(), tabled.end(), built.begin(), built.end(), std::back_inserter(stale));
    EXPECT_EQ(missing, std::vector<std::string>{}) << "classes made by the libraries and not in the table";
    EXPECT_EQ(stale, std::vector<std::string>{}) << "classes in the table the libraries no longer make";
}

TEST(ClientCalls, EveryMemberEndsWholeWhateverItsClientsDoInside)
{
    for (const Row& row : AllRows())
        for (const Act act : clienttable::acts)
            clienttable::RunCase(row, act);
}

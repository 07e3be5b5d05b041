// Rows of the component runtime's objects: the undo manager, the data-change holder, the
// enumerators they hand out, streams and storages.
#include "client_calls_rows.h"

#include "com/data_transfer.h"
#include "com/storage/storage.h"
#include "com/stream.h"
#include "com/undo.h"

#include <gtest/gtest.h>

namespace clientrows
{
namespace
{

// ---- the undo manager ----

CComPtr<IOleUndoManager> Manager(Clients& clients, int units)
{
    // Creates the manager and adds `units` fresh client units, each becoming one undo step, so
    // Manager(c, 3) has three steps and Manager(c, 0) none. Only the creation result is checked;
    // the results of Add are ignored.
    CComPtr<IOleUndoManager> manager;
    EXPECT_EQ(CreateOleUndoManager(&manager), S_OK);
    for (int i = 0; i < units; ++i)
        manager->Add(clients.Unit());
    return manager;
}

// A manager with one step to redo: its undo unit is let go once undone.
CComPtr<IOleUndoManager> ManagerToRedo(Clients& clients)
{
    // The step names a second client unit in `redoneBy` before it is added. UndoTo(nullptr) then
    // undoes the last step, which is the only one here, so the manager is left with something on
    // its redo side.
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
    // One step is added before Open, so the parent opens over a stack that is not empty.
    CComPtr<IOleUndoManager> manager = Manager(clients, 1);
    manager->Open(parent);
    return manager;
}

// A manager of three steps, the middle one's unit kept by the pool (HeldUnit).
CComPtr<IUnknown> ManagerWithHeldUnit(Clients& clients)
{
    // The middle unit is pushed into `clients.held` before Add. It is therefore held[0], which
    // HeldUnit reads back, and the pool's reference keeps it alive even if the manager lets it go.
    CComPtr<IOleUndoManager> manager = Manager(clients, 1);
    IOleUndoUnit* unit = clients.Unit();
    clients.held.push_back(CComPtr<IUnknown>(unit));
    manager->Add(unit);
    manager->Add(clients.Unit());
    return CComPtr<IUnknown>(manager);
}

// Reads the unit that ManagerWithHeldUnit stored. It is valid only for rows made by that function,
// since nothing else may be pushed into `held` ahead of it.
IOleUndoUnit* HeldUnit(Clients& clients)
{
    return static_cast<IOleUndoUnit*>(clients.held[0].get());
}

// Changes the manager's stacks while a member is running. It adds a unit, discards from nullptr
// (the call the "DiscardFrom none" row makes), and then adds two more units.
void ReshapeManager(IUnknown* object, Clients& clients)
{
    auto* manager = As<IOleUndoManager>(object);
    manager->Add(clients.Unit());
    manager->DiscardFrom(nullptr);
    manager->Add(clients.Unit());
    manager->Add(clients.Unit());
}

// Must match exactly the class name the built-class list reports, because the first test compares
// the table with that list as plain strings.
const char* const undoManager = "(anonymous namespace)::UndoManager";

std::vector<Row> UndoManagerRows()
{
    // Each row gives the class, the member's label, the function that makes the object for a case,
    // the call under test (with Kept for what it hands out), and ReshapeManager for the clients to
    // run.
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
             // The parent goes into `held` before it is opened, so the call below closes the very
             // unit that is open. The next row instead closes a different, fresh unit.
             IOleParentUndoUnit* parent = c.Unit();
             c.held.push_back(CComPtr<IUnknown>(parent));
             return CComPtr<IUnknown>(ManagerOpen(c, parent));
         },
         [](IUnknown* o, Clients& c, Kept&) {
             // TRUE asks Close to commit the parent rather than discard it.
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
             // The state is fetched only so the member runs, and its value is not checked.
             DWORD state = 0;
             return As<IOleUndoManager>(o)->GetOpenParentState(&state);
         },
         ReshapeManager},
        {undoManager, "DiscardFrom a unit", ManagerWithHeldUnit,
         [](IUnknown* o, Clients& c, Kept&) { return As<IOleUndoManager>(o)->DiscardFrom(HeldUnit(c)); },
         ReshapeManager},
        {undoManager, "DiscardFrom none", [](Clients& c) { return CComPtr<IUnknown>(Manager(c, 3)); },
         [](IUnknown* o, Clients&, Kept&) { return As<IOleUndoManager>(o)->DiscardFrom(nullptr); },
         ReshapeManager},
        {undoManager, "UndoTo the last step", [](Clients& c) { return CComPtr<IUnknown>(Manager(c, 3)); },
         [](IUnknown* o, Clients&, Kept&) { return As<IOleUndoManager>(o)->UndoTo(nullptr); },
         ReshapeManager},
        {undoManager, "UndoTo a unit", ManagerWithHeldUnit,
         [](IUnknown* o, Clients& c, Kept&) { return As<IOleUndoManager>(o)->UndoTo(HeldUnit(c)); },
         ReshapeManager},
        {undoManager, "RedoTo", [](Clients& c) { return CComPtr<IUnknown>(ManagerToRedo(c)); },
         [](IUnknown* o, Clients&, Kept&) { return As<IOleUndoManager>(o)->RedoTo(nullptr); },
         ReshapeManager},
        {undoManager, "EnumUndoable", [](Clients& c) { return CComPtr<IUnknown>(Manager(c, 3)); },
         [](IUnknown* o, Clients&, Kept& kept) {
             // The enumerator handed out goes to `kept`, so the case owns and releases that
             // reference. If the call fails it stays nullptr.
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
             // The description string is handed to `kept`, which frees it along with the case.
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
    // Text clipboard format, no target device, the content aspect, lindex -1 and a global-memory
    // medium. Every Advise in this file uses this same format.
    return FORMATETC{CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
}

CComPtr<IDataAdviseHolder> Holder(Clients& clients, int sinks)
{
    // Each Advise writes its connection into `clients.cookie`, so after the loop it holds the last
    // sink's connection, which the Unadvise row then drops. With zero sinks the cookie is left
    // untouched.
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
    // Two fresh sinks are advised. Then the first of them and the connection in `clients.cookie`
    // are dropped, so the holder's list both grows and shrinks during the member.
    DWORD first = 0, second = 0;
    holder->Advise(nullptr, &format, 0, clients.Sink(), &first);
    holder->Advise(nullptr, &format, 0, clients.Sink(), &second);
    holder->Unadvise(first);
    holder->Unadvise(clients.cookie);
}

// Must equal the class name the built-class list reports.
const char* const adviseHolder = "(anonymous namespace)::DataAdviseHolder";

std::vector<Row> AdviseHolderRows()
{
    return {
        {adviseHolder, "Advise", [](Clients& c) { return CComPtr<IUnknown>(Holder(c, 1)); },
         [](IUnknown* o, Clients& c, Kept&) {
             // Advises a new sink with its own connection variable, leaving `clients.cookie` as
             // Holder set it.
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
             // Sends the client's data object with no reserved value and no flags, so the holder
             // calls out to each advised sink.
             return As<IDataAdviseHolder>(o)->SendOnDataChange(c.Data(), 0, 0);
         },
         ReshapeHolder},
    };
}

// Moves the cursor back to the start and then one item on, and clones the enumerator, so a second
// enumerator exists over the same items. The copy is released when the function returns.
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
             // Only the enumerator is returned. The temporary manager's smart pointer is released
             // at the end of this statement.
             CComPtr<IEnumOleUndoUnits> units;
             Manager(c, 3)->EnumUndoable(&units);
             return CComPtr<IUnknown>(units);
         },
         [](IUnknown* o, Clients&, Kept& kept) {
             // Fetches one unit, and any unit it hands out is passed to `kept` for release.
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
             // The item is zeroed so `pAdvSink` stays null when nothing is fetched. Only the sink
             // reference is taken, since the advise calls here passed no target device.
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

// Creates a stream under `name`, replacing any that exists, and writes all 40000 bytes to it. If
// creation fails the pointer stays null and the write is skipped; the result of Write is not
// checked.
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
             // A memory stream initialised with `someBytes`.
             CComPtr<IStream> stream;
             EXPECT_EQ(com::CreateMemoryStream(&stream, someBytes), S_OK);
             return CComPtr<IUnknown>(stream);
         },
         [](IUnknown* o, Clients& c, Kept&) {
             // Asks CopyTo for all 40000 bytes into the client's stream, which reports back how
             // much was read and written.
             ULARGE_INTEGER all{}, read{}, written{};
             all.QuadPart = someBytes.size();
             return As<IStream>(o)->CopyTo(c.Stream(), all, &read, &written);
         },
         [](IUnknown* o, Clients&) {
             // Cuts the stream to 20000 bytes and writes 1000 bytes at its current position, so
             // its size no longer matches the count CopyTo was asked for.
             auto* stream = As<IStream>(o);
             ULARGE_INTEGER size{};
             size.QuadPart = 20000;
             stream->SetSize(size);
             stream->Write(someBytes.data(), 1000, nullptr);
         }},
        {"com::(anonymous namespace)::Storage", "CopyTo",
         [](Clients&) {
             // Two streams and a nested storage holding a third stream, so CopyTo has to walk a
             // tree of more than one level.
             CComPtr<IStorage> storage, inner;
             EXPECT_EQ(com::CreateMemoryStorage(&storage), S_OK);
             Fill(storage, u"a");
             Fill(storage, u"b");
             storage->CreateStorage(u"inner", STGM_CREATE | STGM_READWRITE, 0, 0, &inner);
             Fill(inner, u"c");
             return CComPtr<IUnknown>(storage);
         },
         [](IUnknown* o, Clients& c, Kept&) {
             // No interfaces and no names are excluded, so every element is copied to the client's
             // storage.
             return As<IStorage>(o)->CopyTo(0, nullptr, nullptr, c.Storage());
         },
         [](IUnknown* o, Clients&) {
             // Removes every element the maker created and adds four new streams, so the tree
             // being copied is replaced.
             auto* storage = As<IStorage>(o);
             storage->DestroyElement(u"a");
             storage->DestroyElement(u"b");
             storage->DestroyElement(u"inner");
             for (const char16_t* name : {u"d", u"e", u"f", u"g"})
                 Fill(storage, name);
         }},
    };
}

} // namespace

// Joins the four groups of rows in order, moving each row out of the temporary vectors.
std::vector<Row> RuntimeRows()
{
    std::vector<Row> rows;
    for (auto part : {UndoManagerRows, AdviseHolderRows, EnumeratorRows, StorageRows})
        for (Row& row : part())
            rows.push_back(std::move(row));
    return rows;
}

} // namespace clientrows

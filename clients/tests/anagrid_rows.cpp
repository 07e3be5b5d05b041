// Rows of Anagrid's objects that are no controls: the list of edit items, whose entries are
// the caller's items; the link editor's collection of the host's objects; a cell format given
// a font through the font's own interface.
#include "module_rows.h"

#include "editors/edititems/edit_items.h"
#include "gridcontrol/grid_control_interfaces.h"
#include "linkeditor/link_editor_interfaces.h"
#include "recent_files.h"

#include "com/ptr.h"
#include "com/runtime.h"

#include <gtest/gtest.h>

namespace modulerows
{
namespace
{

// Each member reports its own name to the script before answering with fixed values: GetName hands
// back a new BSTR that the caller frees, GetStatus gives IES_UNKNOWN, and both setters accept
// anything with S_OK.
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

// Each call makes a separate client named "edit item", so every item added to a list is a distinct
// object of the case.
IEditItem* Item(Clients& clients)
{
    return clients.Make<ItemClient>("edit item");
}

// A list of two items of the case.
CComPtr<IUnknown> EditItems(Clients& clients)
{
    // Made can come back empty, and the row then gets nullptr instead of a list.
    CComPtr<IEditItems> list = Made<IEditItems>(CLSID_EditItems);
    if (!list)
        return nullptr;
    // Two items, so EntriesAreItems can require at least two entries. AddAnItem only adds, so a
    // reshaped list still holds two or more.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(list->Add(Item(clients)), S_OK);
    return CComPtr<IUnknown>(list.get());
}

// Reshape for both edit-items rows: one more client item, with its HRESULT left unchecked.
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
    // Walks by index up to the count GetCount reported. Each GetItem reference is held by a
    // CComPtr that lets it go at the end of its iteration.
    for (LONG i = 0; i < count; ++i) {
        CComPtr<IEditItem> item;
        ASSERT_EQ(As<IEditItems>(object)->GetItem(i, &item), S_OK);
        CComBSTR name;
        // Checked before GetName, so an empty slot fails the case rather than being called
        // through.
        ASSERT_TRUE(item);
        EXPECT_EQ(item->GetName(&name), S_OK);
    }
}

// A host's collection of three objects of the case.
CComPtr<IUnknown> Collection(Clients& clients)
{
    // Made can come back empty here too, and the row then gets nullptr instead of a collection.
    CComPtr<IVLCollection> collection = Made<IVLCollection>(CLSID_VLCollection);
    if (!collection)
        return nullptr;
    // Three objects from clients.Object(), each checked to go in with S_OK.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(collection->Add(clients.Object()), S_OK);
    return CComPtr<IUnknown>(collection.get());
}

IVLCollection* AsCollection(IUnknown* object)
{
    return As<IVLCollection>(object);
}

// Adds one object and removes the one at index 0, so a collection of three goes to four and back
// to three, and the object first at index 0 is gone.
void ReshapeCollection(IUnknown* object, Clients& clients)
{
    AsCollection(object)->Add(clients.Object());
    AsCollection(object)->Remove(0);
}

// Every entry is an object of the case.
void CollectionIsWhole(IUnknown* object, Clients&, Act)
{
    // Asks for no minimum count, only that get_Count succeeds and every index below it yields a
    // non-null object.
    LONG count = 0;
    ASSERT_EQ(AsCollection(object)->get_Count(&count), S_OK);
    for (LONG i = 0; i < count; ++i) {
        CComPtr<IUnknown> item;
        ASSERT_EQ(AsCollection(object)->get_Item(i, &item), S_OK);
        EXPECT_TRUE(item);
    }
}

// A client's font that answers as the real font it wraps: a format takes it as that font.
class FontClient : public clienttable::Client<IFontDesc, IDispatch>
{
  public:
    using Client::Client;
    // Must be set before any forwarding member runs, because they call it without a check. Font
    // sets it right after Make.
    CComPtr<IFontDesc> real;

    HRESULT GetTypeInfoCount(UINT* count) override
    {
        return Inside("GetTypeInfoCount", real->GetTypeInfoCount(count));
    }
    // The type-information and dispatch members are not forwarded. After the script, each answers
    // a fixed dispatch error of its own.
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return Inside("GetTypeInfo", DISP_E_BADINDEX); }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override
    {
        return Inside("GetIDsOfNames", DISP_E_UNKNOWNNAME);
    }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return Inside("Invoke", DISP_E_MEMBERNOTFOUND);
    }
    // Each property member and Duplicate passes the caller's value or pointer straight to real and
    // returns real's HRESULT through Inside.
    HRESULT get_Name(BSTR* v) override { return Inside("get_Name", real->get_Name(v)); }
    HRESULT put_Name(BSTR v) override { return Inside("put_Name", real->put_Name(v)); }
    HRESULT get_Size(LONG* v) override { return Inside("get_Size", real->get_Size(v)); }
    HRESULT put_Size(LONG v) override { return Inside("put_Size", real->put_Size(v)); }
    HRESULT get_Italic(VARIANT_BOOL* v) override { return Inside("get_Italic", real->get_Italic(v)); }
    HRESULT put_Italic(VARIANT_BOOL v) override { return Inside("put_Italic", real->put_Italic(v)); }
    HRESULT get_Bold(VARIANT_BOOL* v) override { return Inside("get_Bold", real->get_Bold(v)); }
    HRESULT put_Bold(VARIANT_BOOL v) override { return Inside("put_Bold", real->put_Bold(v)); }
    HRESULT Duplicate(IFontDesc** v) override { return Inside("Duplicate", real->Duplicate(v)); }
    // Here the script runs before the real font is called, and real's HRESULT is returned
    // unchanged.
    HRESULT ZZZ(LONG* pop, LONG pid) override
    {
        script_.Inside("ZZZ");
        return real->ZZZ(pop, pid);
    }

  private:
    // The script runs first; the answer is the real font's, read after it.
    HRESULT Inside(const char* what, HRESULT answer)
    {
        script_.Inside(what);
        return answer;
    }
};

IFontDesc* Font(Clients& clients)
{
    auto* font = clients.Make<FontClient>("font");
    // The real font comes from CLSID_FontDesc; a failed Made would leave real empty for the next
    // line.
    font->real = Made<IFontDesc>(CLSID_FontDesc);
    // Bold is set on real directly, not through the client, so setting up the font runs no script.
    font->real->put_Bold(VARIANT_TRUE);
    return font;
}

// The format is made without clients; a client's font reaches it only through the SetFont row's
// call.
CComPtr<IUnknown> Format(Clients&)
{
    return CComPtr<IUnknown>(Made<IFormatDesc>(CLSID_FormatDesc).get());
}

// Reshape: sets a background colour and swaps in a font made here, with both HRESULTs left
// unchecked.
void ReshapeFormat(IUnknown* object, Clients&)
{
    As<IFormatDesc>(object)->put_BackgroundColor(0x00FF00);
    CComPtr<IFontDesc> own = Made<IFontDesc>(CLSID_FontDesc);
    As<IFormatDesc>(object)->SetFont(own);
}

// A client's list of recent files that takes every entry it is given.
class RecentFilesClient : public clienttable::DispatchClient<IRecentFiles, IDispatch>
{
  public:
    using DispatchClient::DispatchClient;
    HRESULT put_RegKey(BSTR) override { return Answer("put_RegKey"); }
    HRESULT FlushToRegistry() override { return Answer("FlushToRegistry"); }
    // The comma operator writes the fixed maximum of 10 first, and the member then returns
    // Answer's S_OK.
    HRESULT get_MaxCount(LONG* count) override { return *count = 10, Answer("get_MaxCount"); }
    HRESULT put_MaxCount(LONG) override { return Answer("put_MaxCount"); }
    // The client reports no files, and its name, path and option getters all give null strings.
    HRESULT get_FileCount(LONG* count) override { return *count = 0, Answer("get_FileCount"); }
    HRESULT get_FileName(LONG, BSTR* name) override { return *name = nullptr, Answer("get_FileName"); }
    HRESULT get_FilePath(VARIANT, BSTR* path) override { return *path = nullptr, Answer("get_FilePath"); }
    HRESULT put_FilePath(VARIANT, BSTR) override { return Answer("put_FilePath"); }
    HRESULT get_Option(VARIANT, BSTR* option) override { return *option = nullptr, Answer("get_Option"); }
    HRESULT put_Option(VARIANT, BSTR) override { return Answer("put_Option"); }
    HRESULT AddFile(BSTR, LONG* added) override
    {
        // The added pointer may be null, so it is written only when given, always as index 0.
        if (added)
            *added = 0;
        return Answer("AddFile");
    }
    HRESULT RemoveFile(VARIANT) override { return Answer("RemoveFile"); }
    // These three return E_NOTIMPL without running the script.
    HRESULT NewEnum(IEnumBSTR**, IEnumBSTR**, IEnumBSTR**) override { return E_NOTIMPL; }
    HRESULT CopyTo(IRecentFiles*) override { return E_NOTIMPL; }
    HRESULT Clone(IRecentFiles**) override { return E_NOTIMPL; }
    HRESULT RemoveAll() override { return Answer("RemoveAll"); }

  private:
    // Every scripted member answers S_OK after the script, whatever the script did.
    HRESULT Answer(const char* what)
    {
        script_.Inside(what);
        return S_OK;
    }
};

// Class identifier from which RecentFiles makes the real list that the CopyTo row copies from.
constexpr CLSID recentFilesClass = com::Guid("{7876C77D-3CE0-4393-BFA6-8179A00CD228}");

// A list of two files, with their paths.
CComPtr<IUnknown> RecentFiles(Clients&)
{
    CComPtr<IRecentFiles> list = Made<IRecentFiles>(recentFilesClass);
    if (!list)
        return nullptr;
    // For each name, the index that AddFile reports feeds put_FilePath, so the path goes to the
    // entry just added. If AddFile leaves the index unwritten, it stays at -1.
    for (const char16_t* name : {u"Plan A", u"Plan B"}) {
        LONG added = -1;
        EXPECT_EQ(list->AddFile(CComBSTR(name), &added), S_OK);
        EXPECT_EQ(list->put_FilePath(CComVariant(added), CComBSTR(u"/plans")), S_OK);
    }
    return CComPtr<IUnknown>(list.get());
}

// Adds "Plan C" and then removes index 0, passed as a LONG variant, so a list of two ends with
// two. Neither HRESULT is checked.
void ReshapeRecentFiles(IUnknown* object, Clients&)
{
    LONG added = -1;
    As<IRecentFiles>(object)->AddFile(CComBSTR(u"Plan C"), &added);
    As<IRecentFiles>(object)->RemoveFile(CComVariant(LONG(0)));
}

// The source keeps entries of its own, whatever the destination's code did to it.
void RecentFilesAreWhole(IUnknown* object, Clients&, Act)
{
    LONG count = 0;
    ASSERT_EQ(As<IRecentFiles>(object)->get_FileCount(&count), S_OK);
    // At least one entry must survive, and every index below the reported count must give a
    // non-empty name.
    EXPECT_GE(count, 1);
    for (LONG i = 0; i < count; ++i) {
        CComBSTR name;
        EXPECT_EQ(As<IRecentFiles>(object)->get_FileName(i, &name), S_OK);
        EXPECT_GT(name.Length(), 0u);
    }
}

} // namespace

// Each row names its module, then gives the class as the build reports it, the member under test,
// the maker, the call, the reshape and the check. The class string must match the built class name
// exactly, or the table test reports it as missing.
std::vector<Row> AnagridRows()
{
    // One class name shared by both edit-items rows.
    const char* const list = "CSSEditItems";
    return {
        {"Anagrid",
         {list, "Add", EditItems,
          [](IUnknown* o, Clients& c, Kept&) { return As<IEditItems>(o)->Add(Item(c)); }, AddAnItem,
          EntriesAreItems}},
        {"Anagrid",
         {list, "GetItem", EditItems,
          [](IUnknown* o, Clients&, Kept& kept) {
              // The out-pointer starts null. The reference GetItem returns goes to kept rather
              // than being released here, and GetItem's HRESULT is the row's result.
              IEditItem* item = nullptr;
              const HRESULT hr = As<IEditItems>(o)->GetItem(1, &item);
              kept.Take(item);
              return hr;
          },
          AddAnItem, EntriesAreItems}},
        {"Anagrid",
         {"linkeditor::CVLCollection", "Add", Collection,
          [](IUnknown* o, Clients& c, Kept&) { return AsCollection(o)->Add(c.Object()); }, ReshapeCollection,
          CollectionIsWhole}},
        {"Anagrid",
         {"linkeditor::CVLCollection", "Insert", Collection,
          [](IUnknown* o, Clients& c, Kept&) { return AsCollection(o)->Insert(0, c.Object()); },
          ReshapeCollection, CollectionIsWhole}},
        {"Anagrid",
         {"linkeditor::CVLCollection", "put_Item", Collection,
          [](IUnknown* o, Clients& c, Kept&) { return AsCollection(o)->put_Item(0, c.Object()); },
          ReshapeCollection, CollectionIsWhole}},
        {"Anagrid",
         {"linkeditor::CVLCollection", "get_Item", Collection,
          [](IUnknown* o, Clients&, Kept& kept) {
              // As in the GetItem row: the returned reference goes to kept, and get_Item's HRESULT
              // is the row's result.
              IUnknown* item = nullptr;
              const HRESULT hr = AsCollection(o)->get_Item(0, &item);
              kept.Take(item);
              return hr;
          },
          ReshapeCollection, CollectionIsWhole}},
        {"Anagrid",
         {"linkeditor::CVLCollection", "FindIndexOfById", Collection,
          [](IUnknown* o, Clients&, Kept&) {
              // Looks up a fixed identifier; the index found is dropped and only the HRESULT is
              // returned.
              LONG index = 0;
              const HRESULT hr = AsCollection(o)->FindIndexOfById(CComBSTR(u"nobody"), &index);
              return hr;
          },
          ReshapeCollection, CollectionIsWhole}},
        {"Anagrid",
         {"linkeditor::CVLCollection", "Remove", Collection,
          [](IUnknown* o, Clients&, Kept&) { return AsCollection(o)->Remove(0); }, ReshapeCollection,
          CollectionIsWhole}},
        {"Anagrid",
         {"linkeditor::CVLCollection", "RemoveAll", Collection,
          [](IUnknown* o, Clients&, Kept&) { return AsCollection(o)->RemoveAll(); }, ReshapeCollection,
          nullptr}},
        {"Anagrid",
         {"CRecentFiles", "CopyTo", RecentFiles,
          [](IUnknown* o, Clients& c, Kept&) {
              // The destination is a new RecentFilesClient, so every scripted member CopyTo calls
              // on it runs the script. RecentFilesAreWhole then checks the source.
              return As<IRecentFiles>(o)->CopyTo(c.Make<RecentFilesClient>("recent files"));
          },
          ReshapeRecentFiles, RecentFilesAreWhole}},
        {"Anagrid",
         {"gridcontrol::CFormatDesc", "SetFont", Format,
          [](IUnknown* o, Clients& c, Kept&) { return As<IFormatDesc>(o)->SetFont(Font(c)); }, ReshapeFormat,
          [](IUnknown* o, Clients&, Act) {
              // Reads the font back with an empty VARIANT and requires a non-null one, whichever
              // font ended up set.
              CComPtr<IFontDesc> font;
              ASSERT_EQ(As<IFormatDesc>(o)->GetFont(CComVariant(), &font), S_OK);
              EXPECT_TRUE(font);
          }}},
    };
}

} // namespace modulerows

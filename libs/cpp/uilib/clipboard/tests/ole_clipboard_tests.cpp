// Data objects on the clipboard: kept in process, published as formats for other programs.
#include "uilib/clipboard/ole_clipboard.h"
#include "uilib/clipboard/system_clipboard.h"

#include "com/enumerator.h"
#include "com/global_memory.h"
#include "com/object.h"
#include "com/ptr.h"

#include <cstring>

#include <gtest/gtest.h>

namespace
{

// Copies by value and frees nothing. This is enough here because every listed FORMATETC has a null
// ptd.
struct PlainFormatEtc {
    static HRESULT copy(FORMATETC* to, const FORMATETC* from)
    {
        *to = *from;
        return S_OK;
    }
    static void destroy(FORMATETC*) {}
};

// Offers text and one named format as HGLOBAL, and a stream format nobody can publish.
class TwoFormats : public com::ObjectRoot, public IDataObject
{
  public:
    void* FindInterface(REFIID iid) { return com::FindIn<TwoFormats, IDataObject>(this, iid); }
    // Registering the same name again gives the same number, so GetData can compare against a
    // fresh call.
    static CLIPFORMAT Named() { return CLIPFORMAT(RegisterClipboardFormatW(u"TwoFormatsBlock")); }

    // Text comes with its terminating zero, and the named block is four raw bytes that include
    // zeros. The HGLOBAL is sized exactly, and pUnkForRelease is null, so ReleaseStgMedium frees
    // it.
    HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override
    {
        std::string bytes;
        if (format->cfFormat == CF_TEXT)
            bytes = std::string("B, C") + '\0';
        else if (format->cfFormat == Named())
            bytes = std::string("\x10\0\0\0", 4);
        else
            return DV_E_FORMATETC;
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
        std::memcpy(GlobalLock(medium->hGlobal), bytes.data(), bytes.size());
        GlobalUnlock(medium->hGlobal);
        medium->pUnkForRelease = nullptr;
        return S_OK;
    }
    // Three formats are listed, but the third is offered only as a stream. The published set
    // expected below holds the other two only.
    HRESULT EnumFormatEtc(DWORD, IEnumFORMATETC** list) override
    {
        auto items = std::make_shared<com::Snapshot<FORMATETC, PlainFormatEtc>>();
        items->items = {{CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL},
                        {Named(), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL},
                        {CLIPFORMAT(RegisterClipboardFormatW(u"StreamOnly")), nullptr, DVASPECT_CONTENT, -1,
                         TYMED_ISTREAM}};
        return com::Enumerator<IEnumFORMATETC, PlainFormatEtc, com::ObjectRoot>::Make(items, list);
    }
    HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT QueryGetData(FORMATETC*) override { return E_NOTIMPL; }
    HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    HRESULT SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    HRESULT DUnadvise(DWORD) override { return E_NOTIMPL; }
    HRESULT EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
};

// Reads up to the first zero, and returns "(none)" when the object has no text.
std::string TextOf(IDataObject* data)
{
    FORMATETC text{CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    if (FAILED(data->GetData(&text, &medium)))
        return "(none)";
    std::string got(static_cast<const char*>(GlobalLock(medium.hGlobal)));
    GlobalUnlock(medium.hGlobal);
    ReleaseStgMedium(&medium);
    return got;
}

class OleClipboardTest : public testing::Test
{
  protected:
    void SetUp() override { clipboard::SystemClipboard::Instance().SetStore(store); }
    void TearDown() override
    {
        // The held object is let go before the store is reset, so no test leaves an object on the
        // clipboard for the next one.
        OleSetClipboard(nullptr);
        clipboard::SystemClipboard::Instance().SetStore(nullptr);
    }
    std::shared_ptr<clipboard::MemoryStore> store = std::make_shared<clipboard::MemoryStore>();
};

} // namespace

TEST_F(OleClipboardTest, TheObjectStaysInProcessAndItsFormatsArePublished)
{
    com::Object<TwoFormats>* made = nullptr;
    ASSERT_EQ(com::Object<TwoFormats>::Make(&made), S_OK);
    CComPtr<IDataObject> data(static_cast<IDataObject*>(made));
    ASSERT_EQ(OleSetClipboard(data), S_OK);

    const auto published = store->Read();
    // The text is published without the zero GetData ended it with. The named block keeps all four
    // bytes, zeros included.
    EXPECT_EQ(published,
              (clipboard::FormatSet{{"CF_TEXT", "B, C"}, {"TwoFormatsBlock", std::string("\x10\0\0\0", 4)}}));
    CComPtr<IDataObject> back;
    ASSERT_EQ(OleGetClipboard(&back), S_OK);
    // While the store still holds what was published from it, the same object comes back, not a
    // copy.
    EXPECT_EQ(back.get(), data.get());

    // Another program replaces the content: the held object is no longer what is there.
    store->Publish({{"CF_TEXT", "other"}});
    CComPtr<IDataObject> foreign;
    ASSERT_EQ(OleGetClipboard(&foreign), S_OK);
    EXPECT_NE(foreign.get(), data.get());
    // The object handed out now is built from the store's formats, so it has the new text and
    // lacks the named format.
    EXPECT_EQ(TextOf(foreign), "other");
    FORMATETC named{TwoFormats::Named(), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    EXPECT_EQ(foreign->QueryGetData(&named), DV_E_FORMATETC);
}

TEST_F(OleClipboardTest, NullEmptiesAndABusyClipboardRefuses)
{
    store->Publish({{"CF_TEXT", "left over"}});
    // A null object empties the store.
    EXPECT_EQ(OleSetClipboard(nullptr), S_OK);
    EXPECT_TRUE(store->Read().empty());

    auto& system = clipboard::SystemClipboard::Instance();
    ASSERT_EQ(system.Open(), S_OK);
    // While the system clipboard is held open, setting is refused with the open error.
    EXPECT_EQ(OleSetClipboard(nullptr), CLIPBRD_E_CANT_OPEN);
    // Closing lets go of the singleton, so later tests can open it.
    system.Close();
}

// The data an item editor hands out for copied or dragged tokens.
#include "editors/itemedit/item_edit_data.h"

#include "com/enumerator.h"
#include "com/object.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

using namespace itemedit;

namespace
{

// Registering a name returns the same format id on every call, so each call here compares equal to
// the one the model and the tests use.
CLIPFORMAT ModelRows()
{
    return CLIPFORMAT(RegisterClipboardFormatW(u"ModelRows"));
}

// The model's own data: rows under its format, and text and a block of its own that the
// editor's must hide.
class ModelData : public com::ObjectRoot, public IDataObject
{
  public:
    void* FindInterface(REFIID iid) { return com::FindIn<ModelData, IDataObject>(this, iid); }
    // Only ModelRows is served: a fresh three-byte global block holding "row" with no terminator,
    // and a null pUnkForRelease, so whoever gets it frees it with ReleaseStgMedium.
    HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override
    {
        if (format->cfFormat != ModelRows())
            return DV_E_FORMATETC;
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = GlobalAlloc(GMEM_MOVEABLE, 3);
        std::memcpy(GlobalLock(medium->hGlobal), "row", 3);
        GlobalUnlock(medium->hGlobal);
        medium->pUnkForRelease = nullptr;
        return S_OK;
    }
    HRESULT QueryGetData(FORMATETC* format) override
    {
        return format->cfFormat == ModelRows() ? S_OK : DV_E_FORMATETC;
    }
    // The list names text, ModelRows and the editor's own format, though GetData serves only
    // ModelRows; the last test shows the editor's list keeps just ModelRows from it, after its own
    // two formats.
    HRESULT EnumFormatEtc(DWORD, IEnumFORMATETC** list) override
    {
        auto items = std::make_shared<com::Snapshot<FORMATETC, com::CopyFormatEtc>>();
        for (CLIPFORMAT format : {CLIPFORMAT(CF_TEXT), ModelRows(), ItemEditDataFormat()})
            items->items.push_back({format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL});
        return com::Enumerator<IEnumFORMATETC, com::CopyFormatEtc, com::ObjectRoot>::Make(items, list);
    }
    HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    HRESULT SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    HRESULT DUnadvise(DWORD) override { return E_NOTIMPL; }
    HRESULT EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
};

// A failed make is recorded as a failed expectation, and the null pointer it leaves is still
// returned.
CComPtr<IDataObject> Make(CopiedItems copied)
{
    CComPtr<IDataObject> data;
    EXPECT_EQ(MakeItemEditData(std::move(copied), &data), S_OK);
    return data;
}

// Returns "(none)" when GetData fails; otherwise copies GlobalSize bytes of the block, so a text
// block's terminator is part of the string, as the expectations below show.
std::string BytesOf(IDataObject* data, CLIPFORMAT format)
{
    FORMATETC wanted{format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    if (FAILED(data->GetData(&wanted, &medium)))
        return "(none)";
    std::string bytes(static_cast<const char*>(GlobalLock(medium.hGlobal)), GlobalSize(medium.hGlobal));
    GlobalUnlock(medium.hGlobal);
    ReleaseStgMedium(&medium);
    return bytes;
}

} // namespace

// The second part of CopiedItems comes back through ReadItemEditBlock as editor, count and first,
// in that order.
TEST(ItemEditData, CopiedTokensGiveTheirTextAndTheBlockOfTheirEditor)
{
    const auto data = Make({u"B, C", {0x01020304, 2, 1}, {}});
    EXPECT_EQ(BytesOf(data, CF_TEXT), std::string("B, C") + '\0');
    EXPECT_EQ(BytesOf(data, ItemEditDataFormat()),
              std::string("\x10\0\0\0\x04\x03\x02\x01\x02\0\0\0\x01\0\0\0", 16));
    const auto block = ReadItemEditBlock(data);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->editor, 0x01020304u);
    EXPECT_EQ(block->count, 2);
    EXPECT_EQ(block->first, 1);
}

// A count of zero gives no block but still gives text, which is just a terminator; any medium but
// a global block is refused with DV_E_TYMED; a format that only a model could give is refused when
// no model data is attached.
TEST(ItemEditData, FormatsItCannotGiveAreRefused)
{
    const auto none = Make({u"", {7, 0, -1}, {}});
    const auto some = Make({u"B", {7, 1, 1}, {}});
    struct Case {
        IDataObject* data;
        CLIPFORMAT format;
        DWORD media;
        HRESULT answer;
    };
    const Case cases[] = {
        {none, ItemEditDataFormat(), TYMED_HGLOBAL, DV_E_FORMATETC}, // no token copied
        {none, CF_TEXT, TYMED_HGLOBAL, S_OK},
        {some, ItemEditDataFormat(), TYMED_ISTREAM, DV_E_TYMED},
        {some, CF_TEXT, TYMED_ISTREAM, DV_E_TYMED},
        {some, ModelRows(), TYMED_HGLOBAL, DV_E_FORMATETC}, // no model data
    };
    for (const Case& c : cases) {
        FORMATETC format{c.format, nullptr, DVASPECT_CONTENT, -1, c.media};
        // QueryGetData and GetData must give the same answer for every case.
        EXPECT_EQ(c.data->QueryGetData(&format), c.answer) << c.format << "/" << c.media;
        STGMEDIUM medium{};
        const HRESULT got = c.data->GetData(&format, &medium);
        EXPECT_EQ(got, c.answer) << c.format << "/" << c.media;
        // Only a successful GetData leaves a medium to free.
        if (SUCCEEDED(got))
            ReleaseStgMedium(&medium);
    }
    EXPECT_EQ(BytesOf(none, CF_TEXT), std::string(1, '\0'));
    EXPECT_FALSE(ReadItemEditBlock(none));
    // Null format and medium are refused before anything is read, and asking for settable formats
    // is not supported.
    EXPECT_EQ(some->GetData(nullptr, nullptr), E_INVALIDARG);
    CComPtr<IEnumFORMATETC> list;
    EXPECT_EQ(some->EnumFormatEtc(DATADIR_SET, &list), E_NOTIMPL);
}

TEST(ItemEditData, TheModelsFormatsFollowTheEditorsOwn)
{
    com::Object<ModelData>* model = nullptr;
    ASSERT_EQ(com::Object<ModelData>::Make(&model), S_OK);
    // The static cast picks the IDataObject base of the object; the CComPtr takes its own
    // reference to it.
    const auto data = Make({u"B", {7, 1, 1}, CComPtr<IDataObject>(static_cast<IDataObject*>(model))});

    CComPtr<IEnumFORMATETC> list;
    ASSERT_EQ(data->EnumFormatEtc(DATADIR_GET, &list), S_OK);
    std::vector<CLIPFORMAT> formats;
    FORMATETC entry{};
    ULONG fetched = 0;
    // Formats are fetched one at a time until Next stops returning S_OK, keeping the order the
    // editor gives.
    while (list->Next(1, &entry, &fetched) == S_OK)
        formats.push_back(entry.cfFormat);
    EXPECT_EQ(formats, (std::vector<CLIPFORMAT>{ItemEditDataFormat(), CF_TEXT, ModelRows()}));
    EXPECT_EQ(BytesOf(data, ModelRows()), "row");
    EXPECT_EQ(BytesOf(data, CF_TEXT), std::string("B") + '\0');
}

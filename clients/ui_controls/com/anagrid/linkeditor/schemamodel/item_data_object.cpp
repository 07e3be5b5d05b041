/*
 * Carries one UTF-16 string between windows or processes inside an IDataObject, under a clipboard
 * format registered by name. MakeItemDataObject creates the object and stores the text. Each
 * GetData call copies that text, with its terminator, into a new global memory block that the
 * caller releases. ReadItemDataObject asks any data object for the same format and copies out the
 * characters up to the first terminator or the end of the block. The object refuses every other
 * IDataObject service: it offers no SetData, no format enumeration and no advise.
 */
#include "item_data_object.h"

#include "com/object.h"

#include <cstring>

namespace schemamodel
{

namespace
{

// Returned by GetCanonicalFormatEtc to say that the format given is already canonical.
constexpr HRESULT DATA_S_SAMEFORMATETC = 0x00040130;
constexpr HRESULT OLE_E_ADVISENOTSUPPORTED = static_cast<HRESULT>(0x80040003);

CLIPFORMAT ItemFormat()
{
    // The format is registered once, on first use. Registering the same name yields the same id in
    // every process, so the writer and the reader agree.
    static const CLIPFORMAT format = CLIPFORMAT(RegisterClipboardFormatW(u"LinkEditorSchemaItem"));
    return format;
}

bool Ours(const FORMATETC* format)
{
    // tymed is a bit mask, so any request that includes TYMED_HGLOBAL is accepted. The aspect and
    // lindex are not checked.
    return format && format->cfFormat == ItemFormat() && (format->tymed & TYMED_HGLOBAL);
}

class ItemDataObject : public com::ObjectRoot, public IDataObject
{
  public:
    void* FindInterface(REFIID iid) { return com::FindIn<ItemDataObject, IDataObject>(this, iid); }

    HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override
    {
        if (!format || !medium)
            return E_POINTER;
        if (!Ours(format))
            return DV_E_FORMATETC;
        // The size includes the terminator. For example, for "abc" it is (3 + 1) * 2 = 8 bytes.
        const size_t bytes = (text.size() + 1) * sizeof(char16_t);
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
        if (!block)
            return E_OUTOFMEMORY;
        std::memcpy(GlobalLock(block), text.c_str(), bytes);
        GlobalUnlock(block);
        // pUnkForRelease is null, so the receiver frees the block itself, for example through
        // ReleaseStgMedium.
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = block;
        medium->pUnkForRelease = nullptr;
        return S_OK;
    }
    HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT QueryGetData(FORMATETC* format) override { return Ours(format) ? S_OK : DV_E_FORMATETC; }
    HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC* canonical) override
    {
        if (canonical)
            canonical->ptd = nullptr;
        return DATA_S_SAMEFORMATETC;
    }
    HRESULT SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT EnumFormatEtc(DWORD, IEnumFORMATETC** formats) override
    {
        if (formats)
            *formats = nullptr;
        return E_NOTIMPL;
    }
    HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

    std::u16string text;
};

} // namespace

CComPtr<IDataObject> MakeItemDataObject(const std::u16string& text)
{
    com::Object<ItemDataObject>* object = nullptr;
    // Returns an empty pointer when the object cannot be created.
    if (FAILED(com::Object<ItemDataObject>::Make(&object)) || !object)
        return {};
    object->text = text;
    return CComPtr<IDataObject>(static_cast<IDataObject*>(object));
}

bool ReadItemDataObject(IDataObject* data, std::u16string& text)
{
    if (!data)
        return false;
    // An lindex of -1 requests all of the data.
    FORMATETC format{ItemFormat(), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    if (FAILED(data->GetData(&format, &medium)))
        return false;
    const bool ok = medium.tymed == TYMED_HGLOBAL && medium.hGlobal;
    if (ok) {
        const auto* characters = static_cast<const char16_t*>(GlobalLock(medium.hGlobal));
        // The count comes from the block's actual size. For an 8-byte block this gives 4
        // characters, and the loop stops at the terminator at index 3, so length is 3.
        const size_t count = GlobalSize(medium.hGlobal) / sizeof(char16_t);
        // The block need not end with a terminator: read no further than it holds.
        size_t length = 0;
        while (characters && length < count && characters[length] != u'\0')
            ++length;
        text.assign(characters ? characters : u"", length);
        GlobalUnlock(medium.hGlobal);
    }
    // GetData succeeded, so the medium is released whether or not it held a usable block.
    ReleaseStgMedium(&medium);
    return ok;
}

} // namespace schemamodel

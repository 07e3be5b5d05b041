/*
 * Builds the data object an item editor hands out for copied or dragged tokens, and reads its
 * block back from any data object. ItemEditData answers two formats itself, the registered
 * item-edit format as a 16-byte little-endian block and CF_TEXT as UTF-8 text, and forwards every
 * other format to the model's data object when one is held. MakeItemEditData wraps a CopiedItems
 * in a new object and gives the caller its reference. ReadItemEditBlock takes a block only when it
 * is long enough and its first word equals the block size.
 */
#include "itemedit/item_edit_data.h"

#include "com/enumerator.h"
#include "com/object.h"
#include "com/utf.h"

#include <memory>
#include <vector>

namespace itemedit
{

namespace
{

// The block's length in bytes, also written as its first word so a reader can check it: four words
// of four bytes each, in the order size, editor, count, first.
constexpr std::uint32_t blockSize = 16;
constexpr HRESULT DATA_S_SAMEFORMATETC = 0x00040130;

// Lowest byte first: 0x0A0B0C0D is written as 0D 0C 0B 0A, so the block reads the same whatever
// the machine's byte order.
void PutLittleEndian(unsigned char* at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<unsigned char>(value >> (8 * i));
}

// The inverse of PutLittleEndian: the four bytes are ORed back in, the lowest first.
std::uint32_t GetLittleEndian(const unsigned char* at)
{
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= std::uint32_t(at[i]) << (8 * i);
    return value;
}

class ItemEditData : public com::ObjectRoot, public IDataObject
{
  public:
    void* FindInterface(REFIID iid) { return com::FindIn<ItemEditData, IDataObject>(this, iid); }

    // Check decides the path: its failures pass straight through, and S_FALSE (only returned when
    // a model object is held) hands the request to that object.
    HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override
    {
        if (!format || !medium)
            return E_INVALIDARG;
        const HRESULT hr = Check(format);
        if (FAILED(hr))
            return hr;
        if (hr == S_FALSE)
            return copied.modelData->GetData(format, medium);
        // Example: editor 7 copying 3 items from index 2 gives the words 16, 7, 3, 2.
        if (format->cfFormat == ItemEditDataFormat()) {
            unsigned char bytes[blockSize];
            PutLittleEndian(bytes, blockSize);
            PutLittleEndian(bytes + 4, copied.block.editor);
            PutLittleEndian(bytes + 8, std::uint32_t(copied.block.count));
            PutLittleEndian(bytes + 12, std::uint32_t(copied.block.first));
            return com::GiveGlobalBlock(bytes, blockSize, 0, medium);
        }
        // Text on this system's clipboard is UTF-8.
        const std::string text = com::ToUtf8(copied.text);
        return com::GiveGlobalBlock(text.data(), text.size(), 1, medium);
    }
    HRESULT QueryGetData(FORMATETC* format) override
    {
        if (!format)
            return E_INVALIDARG;
        const HRESULT hr = Check(format);
        return hr == S_FALSE ? copied.modelData->QueryGetData(format) : hr;
    }
    // Only reading is offered, matching SetData's E_NOTIMPL.
    HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** list) override
    {
        if (direction == DATADIR_SET)
            return E_NOTIMPL;
        if (!list)
            return E_POINTER;
        *list = nullptr;
        // The list is shared with the enumerator, which keeps it alive after this call returns.
        auto items = std::make_shared<com::Snapshot<FORMATETC, com::CopyFormatEtc>>();
        items->items.push_back({ItemEditDataFormat(), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL});
        items->items.push_back({CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL});
        CComPtr<IEnumFORMATETC> offered;
        if (copied.modelData && SUCCEEDED(copied.modelData->EnumFormatEtc(DATADIR_GET, &offered)) &&
            offered) {
            FORMATETC entry{};
            ULONG fetched = 0;
            // Stops at anything but S_OK with exactly one entry fetched, so a short or failing
            // enumerator ends the list.
            while (offered->Next(1, &entry, &fetched) == S_OK && fetched == 1) {
                // Each fetched entry's target device belongs to the caller; it is freed and nulled
                // so the stored copy owns nothing.
                if (entry.ptd)
                    CoTaskMemFree(entry.ptd);
                entry.ptd = nullptr;
                // The model's own CF_TEXT or item-edit entries are dropped, because this object
                // answers those two formats itself and they are already listed.
                if (entry.cfFormat != CF_TEXT && entry.cfFormat != ItemEditDataFormat())
                    items->items.push_back(entry);
            }
        }
        return com::Enumerator<IEnumFORMATETC, com::CopyFormatEtc, com::ObjectRoot>::Make(items, list);
    }
    HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    HRESULT SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    HRESULT DUnadvise(DWORD) override { return E_NOTIMPL; }
    HRESULT EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }

    // Filled by MakeItemEditData before the object is handed out, and never changed after.
    CopiedItems copied;

  private:
    // S_OK when this object gives the format itself; S_FALSE to ask the model's object.
    HRESULT Check(const FORMATETC* format) const
    {
        // A block marking no editor, a negative first index or zero items is refused: a copy that
        // took no items (first -1) still offers its text, but no block.
        if (format->cfFormat == ItemEditDataFormat()) {
            if (!copied.block.editor || copied.block.first < 0 || copied.block.count == 0)
                return DV_E_FORMATETC;
            return format->tymed & TYMED_HGLOBAL ? S_OK : DV_E_TYMED;
        }
        if (format->cfFormat == CF_TEXT)
            return format->tymed & TYMED_HGLOBAL ? S_OK : DV_E_TYMED;
        // Any other format exists only when the model gave a data object.
        return copied.modelData ? S_FALSE : DV_E_FORMATETC;
    }
};

} // namespace

CLIPFORMAT ItemEditDataFormat()
{
    // Registered on the first call only; the static keeps the number for every later call.
    static const CLIPFORMAT format = CLIPFORMAT(RegisterClipboardFormatW(u"SSItemEditData"));
    return format;
}

HRESULT MakeItemEditData(CopiedItems copied, IDataObject** data)
{
    if (!data)
        return E_POINTER;
    *data = nullptr;
    // The AddRef after the move is the reference the caller owns, as the header promises.
    com::Object<ItemEditData>* made = nullptr;
    if (const HRESULT hr = com::Object<ItemEditData>::Make(&made); FAILED(hr))
        return hr;
    // The copied items go in before the object is handed out, so no reader sees it empty.
    made->copied = std::move(copied);
    made->AddRef();
    *data = made;
    return S_OK;
}

std::optional<ItemEditBlock> ReadItemEditBlock(IDataObject* data)
{
    if (!data)
        return std::nullopt;
    FORMATETC format{ItemEditDataFormat(), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    // A failed GetData leaves no medium to release.
    if (FAILED(data->GetData(&format, &medium)))
        return std::nullopt;
    std::optional<ItemEditBlock> block;
    // GlobalSize may report more than was allocated, so at least 16 bytes are required, not
    // exactly 16; the first word must then equal 16 as well.
    if (medium.tymed == TYMED_HGLOBAL && medium.hGlobal && GlobalSize(medium.hGlobal) >= blockSize) {
        const auto* bytes = static_cast<const unsigned char*>(GlobalLock(medium.hGlobal));
        if (bytes && GetLittleEndian(bytes) == blockSize)
            block = ItemEditBlock{GetLittleEndian(bytes + 4), std::int32_t(GetLittleEndian(bytes + 8)),
                                  std::int32_t(GetLittleEndian(bytes + 12))};
        GlobalUnlock(medium.hGlobal);
    }
    // The medium is released whether or not a block was read from it.
    ReleaseStgMedium(&medium);
    return block;
}

} // namespace itemedit

/*
 * Connects OLE data objects with the process's SystemClipboard. OleSetClipboard reads every
 * HGLOBAL format of the object into a name-to-bytes set, writes that set to the system clipboard,
 * and keeps the object together with what it published. OleGetClipboard reads the clipboard's
 * current formats. While the published bytes are still there, it returns the kept object;
 * otherwise it lets that object go and returns a ClipboardSnapshot of the current bytes. Formats
 * travel by name: CF_TEXT as the text format, any other format through its registered name.
 */
#include "clipboard/ole_clipboard.h"

#include "clipboard/system_clipboard.h"
#include "com/callout_lock.h"
#include "com/enumerator.h"
#include "com/global_memory.h"
#include "com/object.h"
#include "com/ptr.h"
#include "com/utf.h"

#include <cstring>
#include <mutex>
#include <vector>

namespace
{

constexpr HRESULT DATA_S_SAMEFORMATETC = 0x00040130;
constexpr HRESULT OLE_E_ADVISENOTSUPPORTED = static_cast<HRESULT>(0x80040003);

// Clipboard names: CF_TEXT under the text format, registered formats under their names.
std::string NameOf(CLIPFORMAT format)
{
    if (format == CF_TEXT)
        return std::string(clipboard::textFormat);
    // A predefined format has no registered name, so the length is 0 and the name comes back
    // empty, which callers skip.
    OLECHAR name[256];
    const int length = GetClipboardFormatNameW(format, name, 256);
    return length > 0 ? com::ToUtf8(std::u16string_view(name, size_t(length))) : std::string();
}

CLIPFORMAT NumberOf(const std::string& name)
{
    if (name == clipboard::textFormat)
        return CF_TEXT;
    // The same name registers to the same number. A failed registration gives 0, which
    // EnumFormatEtc leaves out.
    return CLIPFORMAT(RegisterClipboardFormatW(com::ToUtf16(name).c_str()));
}

// The bytes of one HGLOBAL format of `data`; text without its ending zero.
bool ReadFormat(IDataObject* data, CLIPFORMAT format, std::string& bytes)
{
    FORMATETC wanted{format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    if (FAILED(data->GetData(&wanted, &medium)))
        return false;
    bool read = false;
    if (medium.tymed == TYMED_HGLOBAL && medium.hGlobal) {
        const size_t size = GlobalSize(medium.hGlobal);
        const char* at = static_cast<const char*>(GlobalLock(medium.hGlobal));
        if (at) {
            bytes.assign(at, size);
            // GlobalSize can exceed the text, so the text is cut at its first zero, which drops
            // the terminator and any slack bytes.
            if (format == CF_TEXT)
                bytes.resize(strnlen(bytes.data(), bytes.size()));
            GlobalUnlock(medium.hGlobal);
            read = true;
        }
    }
    // Runs on every path after a successful GetData, freeing the medium whatever its type.
    ReleaseStgMedium(&medium);
    return read;
}

clipboard::FormatSet FormatsOf(IDataObject* data)
{
    clipboard::FormatSet formats;
    CComPtr<IEnumFORMATETC> list;
    if (FAILED(data->EnumFormatEtc(DATADIR_GET, &list)) || !list)
        return formats;
    FORMATETC entry{};
    ULONG fetched = 0;
    while (list->Next(1, &entry, &fetched) == S_OK && fetched == 1) {
        // Each enumerated FORMATETC owns its target device, so it is freed even for entries that
        // are skipped.
        if (entry.ptd)
            CoTaskMemFree(entry.ptd);
        if (!(entry.tymed & TYMED_HGLOBAL))
            continue;
        const std::string name = NameOf(entry.cfFormat);
        std::string bytes;
        // Only the first readable entry of a name is kept; later entries with the same name are
        // skipped.
        if (!name.empty() && !formats.count(name) && ReadFormat(data, entry.cfFormat, bytes))
            formats.emplace(name, std::move(bytes));
    }
    return formats;
}

// What another program (or an earlier run) left on the clipboard, as a data object.
class ClipboardSnapshot : public com::ObjectRoot, public IDataObject
{
  public:
    void* FindInterface(REFIID iid) { return com::FindIn<ClipboardSnapshot, IDataObject>(this, iid); }

    HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override
    {
        if (!format || !medium)
            return E_INVALIDARG;
        const auto found = Find(format);
        if (!found)
            return DV_E_FORMATETC;
        if (!(format->tymed & TYMED_HGLOBAL))
            return DV_E_TYMED;
        // CF_TEXT is stored without its ending zero, so one zero byte is added back; other formats
        // go out exactly as stored.
        const size_t ending = format->cfFormat == CF_TEXT ? 1 : 0;
        return com::GiveGlobalBlock(found->data(), found->size(), ending, medium);
    }
    HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT QueryGetData(FORMATETC* format) override
    {
        if (!format)
            return E_INVALIDARG;
        if (!Find(format))
            return DV_E_FORMATETC;
        return format->tymed & TYMED_HGLOBAL ? S_OK : DV_E_TYMED;
    }
    HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC* canonical) override
    {
        if (canonical)
            canonical->ptd = nullptr;
        // Tells the caller that the format it gave is already canonical.
        return DATA_S_SAMEFORMATETC;
    }
    HRESULT SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** list) override
    {
        if (!list)
            return E_POINTER;
        *list = nullptr;
        if (direction != DATADIR_GET)
            return E_NOTIMPL;
        auto items = std::make_shared<com::Snapshot<FORMATETC, com::CopyFormatEtc>>();
        // Numbers are looked up at each enumeration; a name whose registration gives 0 is left out
        // of the list.
        for (const auto& [name, bytes] : formats)
            if (const CLIPFORMAT number = NumberOf(name))
                items->items.push_back(FORMATETC{number, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL});
        return com::Enumerator<IEnumFORMATETC, com::CopyFormatEtc, com::ObjectRoot>::Make(items, list);
    }
    HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

    // Filled by OleGetClipboard straight after Make, before the object is handed out.
    clipboard::FormatSet formats;

  private:
    const std::string* Find(const FORMATETC* format) const
    {
        // Lookup is by name alone, so aspect and lindex are not compared; an unnamed format never
        // matches.
        const std::string name = NameOf(format->cfFormat);
        const auto found = formats.find(name);
        return name.empty() || found == formats.end() ? nullptr : &found->second;
    }
};

// The object set last in this process and the formats it published. The object is a client's:
// its reference is copied and swapped under the mutex, and its AddRef and Release run only
// outside it (a client's Release may ask the clipboard again).
struct Held {
    std::mutex mutex;
    com::SharedRef<IDataObject> data;
    clipboard::FormatSet published;
};
Held& HeldObject()
{
    static Held held;
    return held;
}

// Only the published names must still be present with equal bytes; formats added later do not
// count. Published {text:"a"} against now {text:"a", X:"b"} is still published; against {text:"b"}
// it is not.
bool StillPublished(const clipboard::FormatSet& published, const clipboard::FormatSet& now)
{
    for (const auto& [name, bytes] : published) {
        const auto found = now.find(name);
        if (found == now.end() || found->second != bytes)
            return false;
    }
    return true;
}

} // namespace

HRESULT OleSetClipboard(IDataObject* data)
{
    // The formats are read before the clipboard is opened, so the client's GetData calls run while
    // the clipboard is closed.
    const clipboard::FormatSet formats = data ? FormatsOf(data) : clipboard::FormatSet{};
    auto& system = clipboard::SystemClipboard::Instance();
    if (const HRESULT hr = system.Open(); FAILED(hr))
        return hr;
    // After the first failure, every further SetData is skipped and that failure is kept. A
    // failure to close is reported only when everything before it succeeded.
    HRESULT hr = system.Empty();
    for (auto it = formats.begin(); SUCCEEDED(hr) && it != formats.end(); ++it)
        hr = system.SetData(it->first, it->second);
    const HRESULT closed = system.Close();
    if (SUCCEEDED(hr))
        hr = FAILED(closed) ? closed : S_OK;

    // The new object's AddRef runs here; the old one's Release when `other` goes, after the lock.
    com::SharedRef<IDataObject> other =
        SUCCEEDED(hr) ? com::SharedRef<IDataObject>(data) : com::SharedRef<IDataObject>();
    auto& held = HeldObject();
    {
        std::lock_guard lock(held.mutex);
        std::swap(held.data, other);
        held.published = SUCCEEDED(hr) ? formats : clipboard::FormatSet{};
    }
    return hr;
}

HRESULT OleGetClipboard(IDataObject** data)
{
    if (!data)
        return E_POINTER;
    *data = nullptr;
    // With no current store the set is empty, and any kept object compares as moved on unless it
    // published nothing.
    const auto store = clipboard::SystemClipboard::Instance().CurrentStore();
    clipboard::FormatSet now = store ? store->Read() : clipboard::FormatSet{};
    // Copied (or, when the clipboard moved on, taken) under the lock; the caller's AddRef and
    // the last Release of one let go run after it.
    com::SharedRef<IDataObject> current;
    bool stillHeld = false;
    {
        auto& held = HeldObject();
        std::lock_guard lock(held.mutex);
        stillHeld = held.data && StillPublished(held.published, now);
        if (stillHeld) {
            current = held.data;
        } else {
            // When the clipboard has moved on, the kept object is taken out so that its Release
            // runs after the lock is dropped.
            std::swap(current, held.data);
            held.published.clear();
        }
    }
    if (stillHeld) {
        *data = current.Counted().Detach();
        return S_OK;
    }
    // Releases the object taken out above, now outside the lock.
    current = {};
    com::Object<ClipboardSnapshot>* snapshot = nullptr;
    if (const HRESULT hr = com::Object<ClipboardSnapshot>::Make(&snapshot); FAILED(hr))
        return hr;
    snapshot->formats = std::move(now);
    // This AddRef is the reference the caller owns.
    snapshot->AddRef();
    *data = snapshot;
    return S_OK;
}

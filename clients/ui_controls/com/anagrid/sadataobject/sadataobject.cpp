#include "sadataobject/sadataobject.h"

#include "com/client_calls.h"
#include "com/enumerator.h"

#include "ruzo_zedu/lib/error_layer.h"

#include <cstring>

namespace
{

const CLIPFORMAT serializedObjectsFormat = CLIPFORMAT(RegisterClipboardFormatW(u"CF_SASERIALIZEDOBJECTS"));

// One description for each direction; aspect 0 and index -1, global memory.
FORMATETC getFormat{0, nullptr, 0, -1, TYMED_HGLOBAL};
FORMATETC setFormat{0, nullptr, 0, -1, TYMED_HGLOBAL};

enum class Mode { read, write };

HRESULT CheckFormatEtc(const FORMATETC& format, Mode mode)
{
    if (mode == Mode::write && !(format.tymed & TYMED_HGLOBAL))
        return DV_E_TYMED;
    if (format.lindex != -1)
        return DV_E_LINDEX;
    if (format.ptd)
        return DV_E_FORMATETC;
    if (format.dwAspect != 0)
        return DV_E_DVASPECT;
    return S_OK;
}

struct CopyFormatEtc {
    static HRESULT copy(FORMATETC* to, const FORMATETC* from)
    {
        *to = *from;
        return S_OK;
    }
    static void destroy(FORMATETC*) {}
};

void Raise(HRESULT hr)
{
    if (FAILED(hr))
        ThrowError(0, hr, nullptr, SA_SOURCE_FILE, __LINE__);
}

// A block of global memory of the object's own with the bytes of `block`; null when there is
// no memory for it.
HGLOBAL CopyOfBlock(HGLOBAL block)
{
    const size_t size = block ? GlobalSize(block) : 0;
    HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, size);
    if (copy && size)
        std::memcpy(GlobalLock(copy), GlobalLock(block), size);
    return copy;
}

} // namespace

CLIPFORMAT SerializedObjectsFormat()
{
    return serializedObjectsFormat;
}

void CSADataObject::ObjectMain(bool starting)
{
    if (starting)
        getFormat.cfFormat = setFormat.cfFormat = serializedObjectsFormat;
}

HRESULT CSADataObject::FinalConstruct()
{
    if (serializedObjectsFormat == 0)
        return E_FAIL;
    formats_.emplace(serializedObjectsFormat, Entry{});
    return S_OK;
}

void CSADataObject::FinalRelease()
{
    for (auto& [format, entry] : formats_)
        if (entry.owned)
            ReleaseStgMedium(&entry.medium);
    formats_.clear();
    objects_ = {};
    adviseHolder_ = {};
}

HRESULT CSADataObject::get_Objects(IQZXGenObjCollection** objects)
{
    if (!objects)
        return E_POINTER;
    return com::CallingClients(static_cast<IQZXDataObject*>(this), [&] {
        com::SharedRef<IQZXGenObjCollection> held;
        {
            com::CalloutGuard lock(mutex_);
            held = objects_;
        }
        *objects = held.Counted().Detach();
        return S_OK;
    });
}

HRESULT CSADataObject::put_Objects(IQZXGenObjCollection* objects)
{
    // The new collection's AddRef runs before the lock, the old one's Release after it; either
    // may drop the data object, which is held for the call.
    return com::CallingClients(static_cast<IQZXDataObject*>(this), [&] {
        com::SharedRef<IQZXGenObjCollection> given(objects);
        com::CalloutGuard lock(mutex_);
        std::swap(objects_, given);
        return S_OK;
    });
}

HRESULT CSADataObject::Fetch(FORMATETC* format, STGMEDIUM* medium, bool intoCallersBlock)
{
    if (!format || !medium)
        return E_INVALIDARG;
    SA_GUARD_BEGIN
    Raise(CheckFormatEtc(*format, Mode::read));
    if (!(medium->tymed & TYMED_HGLOBAL))
        return DV_E_TYMED;
    if (!intoCallersBlock)
        *medium = STGMEDIUM{};
    com::CalloutGuard lock(mutex_);
    const auto found = formats_.find(format->cfFormat);
    if (found == formats_.end())
        return DV_E_FORMATETC;
    const STGMEDIUM& stored = found->second.medium;
    if (stored.tymed == TYMED_NULL)
        return S_OK;
    const size_t size = GlobalSize(stored.hGlobal);
    if (intoCallersBlock) {
        if (medium->tymed != stored.tymed)
            return DV_E_TYMED;
        if (GlobalSize(medium->hGlobal) < size)
            return STG_E_MEDIUMFULL;
        if (size)
            std::memcpy(GlobalLock(medium->hGlobal), GlobalLock(stored.hGlobal), size);
        return S_OK;
    }
    HGLOBAL copy = CopyOfBlock(stored.hGlobal);
    if (!copy)
        return E_OUTOFMEMORY;
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = copy;
    medium->pUnkForRelease = nullptr;
    return S_OK;
    SA_GUARD_END
}

HRESULT CSADataObject::GetData(FORMATETC* format, STGMEDIUM* medium)
{
    return Fetch(format, medium, false);
}

HRESULT CSADataObject::GetDataHere(FORMATETC* format, STGMEDIUM* medium)
{
    return Fetch(format, medium, true);
}

HRESULT CSADataObject::QueryGetData(FORMATETC* format)
{
    if (!format)
        return E_INVALIDARG;
    if (format->cfFormat != serializedObjectsFormat)
        return DV_E_FORMATETC;
    return CheckFormatEtc(*format, Mode::read);
}

HRESULT CSADataObject::GetCanonicalFormatEtc(FORMATETC*, FORMATETC*)
{
    return E_NOTIMPL;
}

HRESULT CSADataObject::SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release)
{
    if (!format || !medium)
        return E_INVALIDARG;
    // Letting go of the medium replaced runs the code of whoever releases it, which may drop
    // this object or leave its own error behind.
    return com::CallingClients(static_cast<IQZXDataObject*>(this), [&]() -> HRESULT {
        SA_GUARD_BEGIN
        Raise(CheckFormatEtc(*format, Mode::write));
        if (medium->tymed != TYMED_HGLOBAL)
            return DV_E_TYMED;
        // A medium given with release TRUE becomes the object's; one given with release FALSE stays
        // the caller's, who may free it as soon as this returns, so the object keeps a copy.
        STGMEDIUM kept = *medium;
        if (!release) {
            kept.hGlobal = CopyOfBlock(medium->hGlobal);
            kept.pUnkForRelease = nullptr;
            if (!kept.hGlobal)
                return E_OUTOFMEMORY;
        }
        // Whatever format the caller names, the block is the serialised objects.
        Entry replaced;
        {
            com::CalloutGuard lock(mutex_);
            Entry& entry = formats_[serializedObjectsFormat];
            replaced = entry;
            entry = Entry{true, kept};
        }
        // An owned medium that is replaced would otherwise never be freed.
        if (replaced.owned && replaced.medium.hGlobal != kept.hGlobal)
            ReleaseStgMedium(&replaced.medium);
        return S_OK;
        SA_GUARD_END
    });
}

HRESULT CSADataObject::EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats)
{
    if (!formats)
        return E_POINTER;
    using Enum = com::Enumerator<IEnumFORMATETC, CopyFormatEtc>;
    auto items = std::make_shared<Enum::Items>();
    items->items.push_back(direction == DATADIR_GET ? getFormat : setFormat);
    return Enum::Make(std::move(items), formats);
}

HRESULT CSADataObject::holder(bool make, com::SharedRef<IDataAdviseHolder>& result)
{
    {
        com::CalloutGuard lock(mutex_);
        result = adviseHolder_;
    }
    if (result || !make)
        return S_OK;
    CComPtr<IDataAdviseHolder> made;
    if (const HRESULT hr = CreateDataAdviseHolder(&made); FAILED(hr))
        return hr;
    com::SharedRef<IDataAdviseHolder> fresh(std::move(made));
    com::CalloutGuard lock(mutex_);
    if (!adviseHolder_)
        adviseHolder_ = fresh;
    result = adviseHolder_;
    return S_OK;
}

// The connections are the holder's: its calls, which take and release the client's sinks,
// run with no lock of this object held.
HRESULT CSADataObject::DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink, DWORD* connection)
{
    com::SharedRef<IDataAdviseHolder> connections;
    if (const HRESULT hr = holder(true, connections); FAILED(hr))
        return hr;
    return connections->Advise(this, format, flags, sink, connection);
}

HRESULT CSADataObject::DUnadvise(DWORD connection)
{
    com::SharedRef<IDataAdviseHolder> connections;
    holder(false, connections);
    return connections ? connections->Unadvise(connection) : OLE_E_NOCONNECTION;
}

HRESULT CSADataObject::EnumDAdvise(IEnumSTATDATA** connections)
{
    com::SharedRef<IDataAdviseHolder> held;
    holder(false, held);
    return held ? held->EnumAdvise(connections) : E_FAIL;
}

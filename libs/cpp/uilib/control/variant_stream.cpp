/*
 * Serialises one VARIANT at a time to a client's stream and reads it back in the same layout: a
 * type tag first, then plain values at the size com::PlainElementSize gives, text as a byte count
 * and characters, and objects as a class id followed by their own persisted state. All stream
 * access goes through ReadExact and WriteExact, which treat a short transfer as a fault. Reading
 * objects can recurse through the objects' own Load calls, so ReadObject counts nesting per thread
 * and stops at kMaxObjectNesting.
 */
#include "uilib/control/variant_stream.h"

#include "com/ptr.h"
#include "com/runtime.h"
#include "com/safearray.h"
#include "uilib/ole_font.h"

#include <vector>

namespace uilib
{

namespace
{

// Bytes from the current position to the end, used to reject a stored length before allocating for
// it; a stream of 100 bytes read up to 40 gives 60, and a failed query or a position past the end
// gives 0.
ULONGLONG Remaining(const CallOut&, IStream* stream)
{
    STATSTG stat{};
    ULARGE_INTEGER position{};
    if (FAILED(stream->Stat(&stat, STATFLAG_NONAME)) ||
        FAILED(stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_CUR, &position)))
        return 0;
    return stat.cbSize.QuadPart > position.QuadPart ? stat.cbSize.QuadPart - position.QuadPart : 0;
}

// A null object is written as the zero class id, which ReadObject turns back into null.
// IPersistStreamInit is preferred over IPersistStream, and Save is asked to clear the object's
// dirty flag.
HRESULT WriteObject(const CallOut& call, IStream* stream, IUnknown* object)
{
    CLSID clsid{};
    if (!object)
        return WriteExact(call, stream, &clsid, sizeof clsid);
    CComPtr<IPersistStreamInit> init;
    CComPtr<IPersistStream> plain;
    if (FAILED(object->QueryInterface(IPersistStreamInit::iid, init.out())) &&
        FAILED(object->QueryInterface(IPersistStream::iid, plain.out())))
        return E_NOINTERFACE;
    HRESULT hr = init ? init->GetClassID(&clsid) : plain->GetClassID(&clsid);
    if (FAILED(hr) || FAILED(hr = WriteExact(call, stream, &clsid, sizeof clsid)))
        return hr;
    return init ? init->Save(stream, TRUE) : plain->Save(stream, TRUE);
}

HRESULT MakeObject(REFCLSID clsid, IUnknown** object)
{
    // The standard font is made from a blank description rather than through CoCreateInstance;
    // every other class is created in-process by its class id.
    if (clsid == CLSID_StdFont) {
        FONTDESC description{sizeof(FONTDESC),
                             const_cast<LPOLESTR>(u""),
                             CY{},
                             FW_NORMAL,
                             DEFAULT_CHARSET,
                             FALSE,
                             FALSE,
                             FALSE};
        return OleCreateFontIndirect(&description, IUnknown::iid, reinterpret_cast<void**>(object));
    }
    return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IUnknown::iid,
                            reinterpret_cast<void**>(object));
}

// Objects read inside objects on this thread: a saved object may hold another in any of its
// properties, and each level loads through the one above it on the stack.
thread_local int objectNesting = 0;

// The nesting check comes after a zero class id has been handled, so null objects never count
// toward the limit. Nested undoes its increment on every return; at the limit of 32, the 33rd
// object inside another fails with E_FAIL before anything is created.
HRESULT ReadObject(const CallOut& call, IStream* stream, IUnknown** object)
{
    *object = nullptr;
    CLSID clsid{};
    if (const HRESULT hr = ReadExact(call, stream, &clsid, sizeof clsid); FAILED(hr))
        return hr;
    if (clsid == GUID_NULL)
        return S_OK;
    if (objectNesting >= kMaxObjectNesting)
        return E_FAIL;
    struct Nested {
        Nested() { ++objectNesting; }
        ~Nested() { --objectNesting; }
    } nested;
    CComPtr<IUnknown> made;
    HRESULT hr = MakeObject(clsid, &made);
    if (FAILED(hr))
        return hr;
    CComPtr<IPersistStreamInit> init;
    CComPtr<IPersistStream> plain;
    if (SUCCEEDED(made.QueryInterface(init)))
        hr = init->Load(stream);
    else if (SUCCEEDED(made.QueryInterface(plain)))
        hr = plain->Load(stream);
    else
        hr = E_NOINTERFACE;
    if (FAILED(hr))
        return hr;
    *object = made.Detach();
    return S_OK;
}

} // namespace

// A short read fails with STG_E_READFAULT even if Read itself reported success, for example at the
// end of the stream.
HRESULT ReadExact(const CallOut&, IStream* stream, void* buffer, ULONG count)
{
    if (!stream)
        return E_POINTER;
    ULONG read = 0;
    const HRESULT hr = stream->Read(buffer, count, &read);
    if (FAILED(hr))
        return hr;
    return read == count ? S_OK : STG_E_READFAULT;
}

HRESULT WriteExact(const CallOut&, IStream* stream, const void* buffer, ULONG count)
{
    if (!stream)
        return E_POINTER;
    ULONG written = 0;
    const HRESULT hr = stream->Write(buffer, count, &written);
    if (FAILED(hr))
        return hr;
    return written == count ? S_OK : STG_E_WRITEFAULT;
}

HRESULT WriteVariantToStream(const CallOut& call, IStream* stream, const VARIANT& value)
{
    if (!stream)
        return E_POINTER;
    const VARTYPE type = value.vt;
    // By-reference values and arrays are rejected before anything is written to the stream.
    if (type & (VT_BYREF | VT_ARRAY))
        return DISP_E_BADVARTYPE;
    HRESULT hr = WriteExact(call, stream, &type, sizeof type);
    if (FAILED(hr))
        return hr;
    if (type == VT_EMPTY || type == VT_NULL)
        return S_OK;
    // Plain values are copied from the start of the VARIANT's value union, with as many bytes as
    // their type occupies.
    if (const ULONG size = com::PlainElementSize(type))
        return WriteExact(call, stream, &value.llVal, size);
    switch (type) {
    case VT_BSTR: {
        const ULONG length = SysStringLen(value.bstrVal);
        // A null BSTR writes a count of 0 with no characters, while an empty string writes 2 for
        // its terminator; "ab" writes 6.
        const ULONG bytes = value.bstrVal ? (length + 1) * sizeof(OLECHAR) : 0;
        if (FAILED(hr = WriteExact(call, stream, &bytes, sizeof bytes)) || bytes == 0)
            return hr;
        return WriteExact(call, stream, value.bstrVal, bytes);
    }
    case VT_DISPATCH:
    case VT_UNKNOWN:
        // punkVal and pdispVal share storage, so both object types are written the same way.
        return WriteObject(call, stream, value.punkVal);
    default:
        return DISP_E_BADVARTYPE;
    }
}

HRESULT ReadVariantFromStream(const CallOut& call, IStream* stream, VARIANT* value)
{
    if (!stream || !value)
        return E_POINTER;
    // Clearing first leaves `value` VT_EMPTY on every failure below, because it is set only after
    // a complete read.
    VariantClear(value);
    VARTYPE type = VT_EMPTY;
    HRESULT hr = ReadExact(call, stream, &type, sizeof type);
    if (FAILED(hr))
        return hr;
    VARIANT read;
    VariantInit(&read);
    if (type == VT_EMPTY || type == VT_NULL) {
        value->vt = type;
        return S_OK;
    }
    if (const ULONG size = com::PlainElementSize(type)) {
        if (FAILED(hr = ReadExact(call, stream, &read.llVal, size)))
            return hr;
        read.vt = type;
        *value = read;
        return S_OK;
    }
    switch (type) {
    case VT_BSTR: {
        ULONG bytes = 0;
        if (FAILED(hr = ReadExact(call, stream, &bytes, sizeof bytes)))
            return hr;
        if (bytes == 0) {
            value->vt = VT_BSTR;
            value->bstrVal = nullptr;
            return S_OK;
        }
        // An odd count, or one larger than what is left in the stream, fails before the buffer is
        // allocated.
        if (bytes % sizeof(OLECHAR) != 0 || bytes > Remaining(call, stream))
            return STG_E_READFAULT;
        std::vector<OLECHAR> text(bytes / sizeof(OLECHAR));
        if (FAILED(hr = ReadExact(call, stream, text.data(), bytes)))
            return hr;
        // The stored terminator must be present and is dropped from the string: a count of 6 gives
        // three characters, of which the last must be 0, and yields "ab". A count of 2 yields an
        // empty BSTR rather than null.
        if (text.back() != 0)
            return STG_E_READFAULT;
        value->bstrVal = SysAllocStringLen(text.data(), UINT(text.size() - 1));
        if (!value->bstrVal)
            return E_OUTOFMEMORY;
        value->vt = VT_BSTR;
        return S_OK;
    }
    case VT_DISPATCH:
    case VT_UNKNOWN: {
        IUnknown* object = nullptr;
        if (FAILED(hr = ReadObject(call, stream, &object)))
            return hr;
        // For VT_DISPATCH the loaded object is queried for IDispatch and its IUnknown reference is
        // released; a null object keeps its type with a null pointer.
        if (type == VT_DISPATCH && object) {
            IDispatch* dispatch = nullptr;
            hr = object->QueryInterface(IDispatch::iid, reinterpret_cast<void**>(&dispatch));
            object->Release();
            if (FAILED(hr))
                return hr;
            value->pdispVal = dispatch;
        } else {
            value->punkVal = object;
        }
        value->vt = type;
        return S_OK;
    }
    default:
        return DISP_E_BADVARTYPE;
    }
}

} // namespace uilib

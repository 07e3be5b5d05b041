// Uniform data transfer: format descriptions, storage media and the data object with its
// enumerator and change notification, as clipboard and drag-and-drop callers exchange them.
#pragma once

#include "com/global_memory.h"
#include "com/interfaces.h"

using CLIPFORMAT = WORD;

struct DVTARGETDEVICE {
    DWORD tdSize;
    WORD tdDriverNameOffset;
    WORD tdDeviceNameOffset;
    WORD tdPortNameOffset;
    WORD tdExtDevmodeOffset;
    BYTE tdData[1];
};

struct FORMATETC {
    CLIPFORMAT cfFormat;
    DVTARGETDEVICE* ptd;
    DWORD dwAspect;
    LONG lindex;
    DWORD tymed;
};

enum TYMED : DWORD {
    TYMED_NULL = 0,
    TYMED_HGLOBAL = 1,
    TYMED_FILE = 2,
    TYMED_ISTREAM = 4,
    TYMED_ISTORAGE = 8,
    TYMED_GDI = 16,
    TYMED_MFPICT = 32,
    TYMED_ENHMF = 64,
};

constexpr DWORD DVASPECT_CONTENT = 1;
constexpr DWORD DATADIR_GET = 1;
constexpr DWORD DATADIR_SET = 2;
constexpr CLIPFORMAT CF_TEXT = 1;

struct STGMEDIUM {
    DWORD tymed;
    union {
        HGLOBAL hGlobal;
        LPOLESTR lpszFileName;
        IUnknown* pstm;
        IUnknown* pstg;
        void* handle;
    };
    // Released instead of the medium itself when given.
    IUnknown* pUnkForRelease;
};

struct STATDATA;
struct IAdviseSink;

struct IEnumFORMATETC : IUnknown {
    static constexpr IID iid = com::Guid("00000103-0000-0000-C000-000000000046");
    using Item = FORMATETC;
    virtual HRESULT Next(ULONG count, FORMATETC* items, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumFORMATETC** copy) = 0;
};

struct IEnumSTATDATA : IUnknown {
    static constexpr IID iid = com::Guid("00000105-0000-0000-C000-000000000046");
    using Item = STATDATA;
    virtual HRESULT Next(ULONG count, STATDATA* items, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumSTATDATA** copy) = 0;
};

struct IDataObject : IUnknown {
    static constexpr IID iid = com::Guid("0000010E-0000-0000-C000-000000000046");
    virtual HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) = 0;
    virtual HRESULT GetDataHere(FORMATETC* format, STGMEDIUM* medium) = 0;
    virtual HRESULT QueryGetData(FORMATETC* format) = 0;
    virtual HRESULT GetCanonicalFormatEtc(FORMATETC* format, FORMATETC* canonical) = 0;
    virtual HRESULT SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) = 0;
    virtual HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats) = 0;
    virtual HRESULT DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink, DWORD* connection) = 0;
    virtual HRESULT DUnadvise(DWORD connection) = 0;
    virtual HRESULT EnumDAdvise(IEnumSTATDATA** connections) = 0;
};

struct IAdviseSink : IUnknown {
    static constexpr IID iid = com::Guid("0000010F-0000-0000-C000-000000000046");
    virtual void OnDataChange(FORMATETC* format, STGMEDIUM* medium) = 0;
    virtual void OnViewChange(DWORD aspect, LONG index) = 0;
    virtual void OnRename(IUnknown* moniker) = 0;
    virtual void OnSave() = 0;
    virtual void OnClose() = 0;
};

struct STATDATA {
    FORMATETC formatetc;
    DWORD advf;
    IAdviseSink* pAdvSink;
    DWORD dwConnection;
};

struct IDataAdviseHolder : IUnknown {
    static constexpr IID iid = com::Guid("00000110-0000-0000-C000-000000000046");
    virtual HRESULT Advise(IDataObject* data, FORMATETC* format, DWORD flags, IAdviseSink* sink,
                           DWORD* connection) = 0;
    virtual HRESULT Unadvise(DWORD connection) = 0;
    virtual HRESULT EnumAdvise(IEnumSTATDATA** connections) = 0;
    virtual HRESULT SendOnDataChange(IDataObject* data, DWORD reserved, DWORD flags) = 0;
};

constexpr HRESULT DV_E_FORMATETC = static_cast<HRESULT>(0x80040064);
constexpr HRESULT DV_E_DVTARGETDEVICE = static_cast<HRESULT>(0x80040065);
constexpr HRESULT DV_E_LINDEX = static_cast<HRESULT>(0x80040068);
constexpr HRESULT DV_E_TYMED = static_cast<HRESULT>(0x80040069);
constexpr HRESULT DV_E_DVASPECT = static_cast<HRESULT>(0x8004006B);
constexpr HRESULT OLE_E_NOCONNECTION = static_cast<HRESULT>(0x80040004);
constexpr HRESULT STG_E_MEDIUMFULL = static_cast<HRESULT>(0x80030070);

namespace com
{
// Format descriptions copied into an enumerator's list; the lists made here describe no
// target device, so none is carried over.
struct CopyFormatEtc {
    static HRESULT copy(FORMATETC* to, const FORMATETC* from)
    {
        *to = *from;
        to->ptd = nullptr;
        return S_OK;
    }
    static void destroy(FORMATETC*) {}
};

// Fills `medium` with a new shareable HGLOBAL block holding `size` bytes copied from `bytes`
// and then `zeros` zero bytes (the end of a text), owned by the receiver.
HRESULT GiveGlobalBlock(const void* bytes, size_t size, size_t zeros, STGMEDIUM* medium);
} // namespace com

extern "C" {
// Frees what the medium holds (or releases its release object) and clears it.
void ReleaseStgMedium(STGMEDIUM* medium);
// The process's number for a named clipboard format (0xC000 and up, the same name giving the
// same number, case-insensitive); 0 for an empty name.
UINT RegisterClipboardFormatW(LPCOLESTR name);
// The name a format number was first registered with, cut to `capacity` - 1 characters and
// ended with a zero; the length copied, 0 for a number never registered.
int GetClipboardFormatNameW(UINT format, LPOLESTR name, int capacity);
// A holder of data-change connections; the caller owns the reference.
HRESULT CreateDataAdviseHolder(IDataAdviseHolder** holder);
}

// A data object that offers nothing: for tests of code that only hands a data object on.
#pragma once

#include "com/data_transfer.h"
#include "com/object.h"

// Exposes IDataObject to lookup through FindInterface but answers E_NOTIMPL from every member, so
// the code under test can only pass the object along.
class OpaqueDataObject : public com::ObjectRoot, public IDataObject
{
  public:
    void* FindInterface(REFIID iid) { return com::FindIn<OpaqueDataObject, IDataObject>(this, iid); }
    // A caller that tries to read data fails here instead of getting a medium.
    HRESULT GetData(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT QueryGetData(FORMATETC*) override { return E_NOTIMPL; }
    HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    HRESULT SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    // Advising is refused as well, so no sink is ever held.
    HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    HRESULT DUnadvise(DWORD) override { return E_NOTIMPL; }
    HRESULT EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
};

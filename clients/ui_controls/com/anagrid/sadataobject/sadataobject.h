// DataObject: carries the report components' serialised objects under the registered
// clipboard format "CF_SASERIALIZEDOBJECTS" in global memory, and beside it a reference to
// the object collection itself for clients in the same process.
#pragma once

#include "com/callout_lock.h"
#include "com/data_transfer.h"
#include "com/object.h"

#include <map>

// The report components' object collection; the data object only holds it.
struct IQZXGenObjCollection : IUnknown {
};

struct IQZXDataObject : IUnknown {
    static constexpr IID iid = com::Guid("{14F85300-87E4-11D3-B28F-00A0C9C8464C}");
    virtual HRESULT get_Objects(IQZXGenObjCollection** objects) = 0;
    virtual HRESULT put_Objects(IQZXGenObjCollection* objects) = 0;
};

// The process's number of "CF_SASERIALIZEDOBJECTS"; 0 when registering it failed.
CLIPFORMAT SerializedObjectsFormat();

class CSADataObject : public com::ModuleObjectRoot, public IQZXDataObject, public IDataObject
{
  public:
    void* FindInterface(REFIID iid)
    {
        return com::FindIn<CSADataObject, IQZXDataObject, IDataObject>(this, iid);
    }
    HRESULT FinalConstruct();
    void FinalRelease();
    // The class-start notification: fills the two static format descriptions.
    static void ObjectMain(bool starting);

    HRESULT get_Objects(IQZXGenObjCollection** objects) override;
    HRESULT put_Objects(IQZXGenObjCollection* objects) override;

    HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override;
    HRESULT GetDataHere(FORMATETC* format, STGMEDIUM* medium) override;
    HRESULT QueryGetData(FORMATETC* format) override;
    HRESULT GetCanonicalFormatEtc(FORMATETC* format, FORMATETC* canonical) override;
    HRESULT SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) override;
    HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats) override;
    HRESULT DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink, DWORD* connection) override;
    HRESULT DUnadvise(DWORD connection) override;
    HRESULT EnumDAdvise(IEnumSTATDATA** connections) override;

  private:
    struct Entry {
        bool owned = false;
        STGMEDIUM medium{};
    };
    HRESULT Fetch(FORMATETC* format, STGMEDIUM* medium, bool intoCallersBlock);
    // The holder of the data-change connections, made on first need (none when `make` is false).
    HRESULT holder(bool make, com::SharedRef<IDataAdviseHolder>& result);

    // Guards the map and the references: callers may share the object between threads. The
    // holder and the collection are copied under it and called after it.
    com::CalloutMutex mutex_;
    com::SharedRef<IDataAdviseHolder> adviseHolder_;
    std::map<CLIPFORMAT, Entry> formats_;
    com::SharedRef<IQZXGenObjCollection> objects_;
};

// The item contract of the item editor and the creatable list of items (coclass EditItems):
// items belong to the caller's model; the list only carries them around, one reference per
// entry, in the order they were added.
#pragma once

#include "com/object.h"

#include <vector>

// What the caller's model knows about an item; the item editor never reads or writes it.
enum EI_STATUS : LONG {
    IES_UNKNOWN = 0,
    IES_RESOLVED = 1,
    IES_MULTICHIOCES = 2,
    IES_LASTCHIOCE = 3,
};

struct IEditItem : IUnknown {
    static constexpr IID iid = com::Guid("{B3051DE0-4FB1-4A42-849F-1BFA4E729983}");
    virtual HRESULT GetName(BSTR* pbstrName) = 0;
    virtual HRESULT SetName(BSTR bstrName) = 0;
    virtual HRESULT GetStatus(EI_STATUS* pnStatus) = 0;
    virtual HRESULT SetStatus(EI_STATUS nStatus) = 0;
};

struct IEditItems : IUnknown {
    static constexpr IID iid = com::Guid("{5E7CDB5A-60DE-4448-8E0E-7D153D633639}");
    virtual HRESULT GetCount(LONG* pVal) = 0;
    // A null item and S_OK for an index outside the list.
    virtual HRESULT GetItem(LONG nIndex, IEditItem** ppItem) = 0;
    // E_POINTER for a null item (the list never holds one); E_OUTOFMEMORY when the list
    // cannot grow, the list then unchanged.
    virtual HRESULT Add(IEditItem* pItem) = 0;
};

constexpr CLSID CLSID_EditItems = com::Guid("{8A52A565-E550-4582-8467-324F6DA9AE96}");

class CSSEditItems : public com::ModuleObjectRoot, public IEditItems
{
  public:
    CSSEditItems() = default;
    CSSEditItems(const CSSEditItems&) = delete;
    CSSEditItems& operator=(const CSSEditItems&) = delete;
    ~CSSEditItems();

    void* FindInterface(REFIID iid) { return com::FindIn<CSSEditItems, IEditItems>(this, iid); }

    HRESULT GetCount(LONG* pVal) override;
    HRESULT GetItem(LONG nIndex, IEditItem** ppItem) override;
    HRESULT Add(IEditItem* pItem) override;

  private:
    std::vector<IEditItem*> items_;
};

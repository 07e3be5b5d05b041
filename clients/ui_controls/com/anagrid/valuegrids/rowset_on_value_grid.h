// Any value grid as a read-only, forward-reading OLE DB rowset (coclass
// CIRowsetOnValueGrid): columns from the grid's column descriptions, built on first need
// and again after the grid is replaced; rows from `value`, the row count found out while
// fetching.
#pragma once

#include "uilib/sa_value_grid.h"

#include "com/dispatch.h"
#include "com/object.h"
#include "com/rowset_provider.h"

#include <memory>
#include <mutex>

struct IRowsetOnValueGrid : IDispatch {
    static constexpr IID iid = com::Guid("B996BC79-2E0E-11D4-9E07-00902741EE80");
    virtual HRESULT get_ValueGrid(ISAValueGrid** grid) = 0;
    // Replaces the grid (null clears it) and with it the column descriptions.
    virtual HRESULT put_ValueGrid(ISAValueGrid* grid) = 0;
};

constexpr CLSID CLSID_CIRowsetOnValueGrid = com::Guid("640A42FD-4759-4A44-8CDD-4652D4F609EB");

namespace valuegrid
{
extern const com::dispatch::InterfaceTable rowsetOnValueGridTable;
}

class CIRowsetOnValueGrid : public com::ModuleObjectRoot,
                            public com::DispatchImpl<IRowsetOnValueGrid, valuegrid::rowsetOnValueGridTable>,
                            public com::oledb::RowsetProvider,
                            public ISupportErrorInfo
{
  public:
    void* FindInterface(REFIID iid)
    {
        return com::FindIn<CIRowsetOnValueGrid, IRowsetOnValueGrid, com::Via<IDispatch, IRowsetOnValueGrid>,
                           IRowset, IAccessor, IRowsetInfo, IColumnsInfo, IConvertType, ISupportErrorInfo>(
            this, iid);
    }
    HRESULT InterfaceSupportsErrorInfo(REFIID iid) override
    {
        return iid == IRowsetOnValueGrid::iid || iid == IRowset::iid ? S_OK : S_FALSE;
    }
    HRESULT get_ValueGrid(ISAValueGrid** grid) override;
    HRESULT put_ValueGrid(ISAValueGrid* grid) override;

  protected:
    HRESULT BuildColumns(std::vector<Column>& columns) override;
    // Asks the grid for the last row of the fetch; a grid with fewer rows tells its count.
    HRESULT RowCountFor(DBROWCOUNT end, DBROWCOUNT* rows) override;
    HRESULT ReadCell(const Row& row, DBORDINAL column, VARIANT* value) override;
    HRESULT TextOf(const VARIANT& value, BSTR* text) override;

  private:
    // The grid is held through a shared holder: a call copies the holder under `gridLock_`
    // and asks the grid after letting the lock go, so that no lock is held while the
    // client's grid answers (nor while its AddRef or Release runs: a replaced grid is let go
    // by whichever side drops the holder last, outside the lock).
    using GridHolder = std::shared_ptr<const CComPtr<ISAValueGrid>>;
    GridHolder grid() const;

    mutable std::mutex gridLock_;
    GridHolder grid_;
    // The grid column of each described column (fields that could not be read are left out).
    std::vector<LONG> gridColumns_;
    LONG displayNameType_ = 1; // qzFieldDisplayNameShort
};

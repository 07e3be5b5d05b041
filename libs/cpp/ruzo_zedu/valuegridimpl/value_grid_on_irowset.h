// An OLE DB rowset as a value grid (coclass ValueGridOnIRowset): the rowset's columns
// become data-definition fields, its rows are read lazily into record batches of 100,
// 20 row handles at a time.
#pragma once

#include "rowset_reader.h"
#include "sarowset_value_grid.h"

#include "com/dispatch.h"
#include "com/object.h"

#include <memory>

struct ISAValueGridOnIRowset : IDispatch {
    static constexpr IID iid = com::Guid("9EC8981D-4625-11D4-9E0F-00902741EE80");
    // The rowset handed over, as IUnknown; null when there is none.
    virtual HRESULT get_Rowset(IUnknown** rowset) = 0;
    // Replaces rows and columns by those of any object that answers IRowset (null empties).
    virtual HRESULT put_Rowset(IUnknown* rowset) = 0;
};

constexpr CLSID CLSID_ValueGridOnIRowset = com::Guid("007F0754-F818-4562-B5B6-5AE473381EC7");

namespace valuegrid
{
extern const com::dispatch::InterfaceTable valueGridOnIRowsetTable;
}

class CSAValueGridOnIRowset
    : public com::ModuleObjectRoot,
      public SARowset_ValueGrid,
      public com::DispatchImpl<ISAValueGridOnIRowset, valuegrid::valueGridOnIRowsetTable>,
      public ISupportErrorInfo
{
  public:
    void* FindInterface(REFIID iid)
    {
        return com::FindIn<CSAValueGridOnIRowset, ISAValueGridOnIRowset,
                           com::Via<IDispatch, ISAValueGridOnIRowset>, ISAValueGrid, ISAValueGridRowCells,
                           ISupportErrorInfo>(this, iid);
    }
    HRESULT FinalConstruct();
    HRESULT InterfaceSupportsErrorInfo(REFIID iid) override
    {
        return iid == ISAValueGridOnIRowset::iid || iid == ISAValueGrid::iid ? S_OK : S_FALSE;
    }

    HRESULT get_Rowset(IUnknown** rowset) override;
    HRESULT put_Rowset(IUnknown* rowset) override;

  protected:
    bool FetchRows() override;

  private:
    void fillDataFields();
    void empty();

    // Shared: a fetch reads on through its own copy while the client puts another rowset.
    std::shared_ptr<CRowsetReader> reader_;
};

// The creator of the object map (aggregatable).
HRESULT CreateValueGridOnIRowset(IUnknown* outer, REFIID iid, void** object);

// A value grid without data (coclass DummyValueGrid): a chosen number of rows and
// columns, columns described by fields made with Construct, every cell computed from its
// row and column, for trying out a consumer without a real source.
#pragma once

#include "datadef/qzx_interfaces.h"
#include "uilib/sa_value_grid.h"

#include "com/object.h"
#include "com/ptr.h"

struct IDummyValueGridOptions : IUnknown {
    static constexpr IID iid = com::Guid("61BD5CC3-0A42-45F5-B4DA-CB3AC696BFB2");
    virtual HRESULT SetColumnCount(LONG columns) = 0;
    virtual HRESULT SetRowCount(LONG rows) = 0;
    // Describes the columns: "ColumnStr" (a string), then "Column1", "Column2" ... (numbers).
    virtual HRESULT Construct() = 0;
};

constexpr CLSID CLSID_DummyValueGrid = com::Guid("658B6311-D981-4E66-8751-3A8994D2EBE0");

class CDummyValueGrid : public com::ModuleObjectRoot, public ISAValueGrid, public IDummyValueGridOptions
{
  public:
    void* FindInterface(REFIID iid)
    {
        return com::FindIn<CDummyValueGrid, ISAValueGrid, IDummyValueGridOptions>(this, iid);
    }

    HRESULT SetColumnCount(LONG columns) override;
    HRESULT SetRowCount(LONG rows) override;
    HRESULT Construct() override;

    HRESULT RowCount(LONG* rows) override;
    // Before Construct there are no columns to count: E_UNEXPECTED.
    HRESULT ColumnCount(LONG* columns) override;
    HRESULT Header(LONG column, VARIANT* header) override;
    // Row times column as VT_I4; column 0 as text. Every cell has a value.
    HRESULT value(LONG row, LONG column, VARIANT* cell) override;
    HRESULT LastRecordFetched(VARIANT_BOOL* last) override;
    HRESULT ColumnInfo(IQZXRowsetMetaData** metaData) override;
    HRESULT Refresh() override { return S_FALSE; }
    // No listener is kept: the grid never reads.
    HRESULT Advise(ISAValueGridListener*) override { return S_OK; }
    HRESULT Unadvise(ISAValueGridListener*) override { return S_OK; }

  private:
    LONG rows_ = 500;
    LONG columns_ = 10;
    CComPtr<IQZXRowsetMetaData> metaData_;
};

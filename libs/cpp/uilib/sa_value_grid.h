// The value-grid contract between the sources of tabular data and the parts that show or
// export it: a read-only table of VARIANT values, rows and columns counted from 0 over
// the data only, with column titles and column descriptions, filled lazily by some
// sources; and the listener that such a source notifies around each read.
#pragma once

#include "com/interfaces.h"

struct IQZXRowsetMetaData;

struct ISAValueGridListener : IUnknown {
    static constexpr IID iid = com::Guid("9EC89823-4625-11D4-9E0F-00902741EE80");
    virtual HRESULT OnValueReading() = 0;
    virtual HRESULT OnValueRead() = 0;
    virtual HRESULT OnValueRefreshing() = 0;
    virtual HRESULT OnValueRefreshed() = 0;
};

struct ISAValueGrid : IUnknown {
    static constexpr IID iid = com::Guid("9ECFDA12-2CED-11D4-9E06-00902741EE80");
    // Rows available now; a lazy source counts only what it has read.
    virtual HRESULT RowCount(LONG* rows) = 0;
    virtual HRESULT ColumnCount(LONG* columns) = 0;
    // The column's title, as VT_BSTR.
    virtual HRESULT Header(LONG column, VARIANT* header) = 0;
    // The cell; S_FALSE when there is no such row. A lazy source reads on until it has the
    // row or the data ends, so row 2147483647 reads everything.
    virtual HRESULT value(LONG row, LONG column, VARIANT* cell) = 0;
    // True once RowCount is final.
    virtual HRESULT LastRecordFetched(VARIANT_BOOL* last) = 0;
    // One field per column, in column order.
    virtual HRESULT ColumnInfo(IQZXRowsetMetaData** metaData) = 0;
    // Reads the data again; S_FALSE from a source that cannot.
    virtual HRESULT Refresh() = 0;
    // S_FALSE for a null listener or one already registered.
    virtual HRESULT Advise(ISAValueGridListener* listener) = 0;
    // S_FALSE when the listener was not registered.
    virtual HRESULT Unadvise(ISAValueGridListener* listener) = 0;
};

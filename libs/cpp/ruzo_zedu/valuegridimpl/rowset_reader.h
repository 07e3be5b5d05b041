// Reads an OLE DB rowset row by row through one accessor that binds every column as the
// VARIANT type of its field value type: 20 row handles per fetch, one row buffer.
#pragma once

#include "com/oledb.h"
#include "com/ptr.h"

#include <vector>

class CRowsetReader
{
  public:
    explicit CRowsetReader(IRowset* rowset) : rowset_(rowset) {}
    ~CRowsetReader();
    CRowsetReader(const CRowsetReader&) = delete;
    CRowsetReader& operator=(const CRowsetReader&) = delete;

    // Reads the column descriptions and creates the accessor and the row buffer.
    HRESULT Bind();
    // Releases the held rows and goes back to the first row.
    HRESULT Restart();
    // S_OK with the next row in the buffer, DB_S_ENDOFROWSET at the end, or a failure;
    // after a failure every later call answers the same failure.
    HRESULT ReadNextRow();

    size_t ColumnCount() const { return columns_.size(); }
    const DBCOLUMNINFO& Column(size_t index) const { return info_[index]; }
    LONG FieldType(size_t index) const { return columns_[index].fieldType; }
    // The column's value in the current row (VT_EMPTY for a null); a string is handed
    // over to `value`.
    void TakeValue(size_t index, VARIANT* value);
    IRowset* Rowset() const { return rowset_; }

    static constexpr DBROWCOUNT rowsPerFetch = 20;

  private:
    struct BoundColumn {
        VARTYPE type = VT_EMPTY;
        LONG fieldType = 0;
        DBBYTEOFFSET value = 0, length = 0, status = 0;
    };
    void freeBufferValues();
    void releaseRows();

    CComPtr<IRowset> rowset_;
    CComPtr<IAccessor> accessor_;
    HACCESSOR handle_ = DB_NULL_HACCESSOR;
    DBCOLUMNINFO* info_ = nullptr;
    OLECHAR* names_ = nullptr;
    std::vector<BoundColumn> columns_;
    std::vector<BYTE> buffer_;
    bool bufferFilled_ = false;
    std::vector<HROW> rows_;
    size_t nextRow_ = 0;
    HRESULT lastFetch_ = S_OK;
    HRESULT failure_ = S_OK;
};

// The field value type of a column of this DBTYPE.
LONG FieldTypeOfDbType(DBTYPE type);

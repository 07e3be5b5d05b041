// Reads an OLE DB rowset row by row through one accessor that binds every column as a
// VARIANT: 20 row handles per fetch, one row buffer. A value comes in the VARIANT type of
// its column's field value type where that holds it exactly, else in the type the provider
// holds it in (a 64-bit integer, a double, bytes, text in a number column); a value the
// provider cannot give arrives as VT_ERROR with the error of its status (CellErrorOfStatus).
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
    // The column's value in the current row (VT_EMPTY for a null, VT_ERROR for a value the
    // provider could not give), handed over to `value`.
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

// Turns `value` into `type` when that holds it exactly (converting back gives the same
// value); else, and for a null, it stays as it is. A whole number that a real would show
// rounded (16 digits and more) never becomes a real.
void TakeColumnType(VARIANT* value, VARTYPE type);

// The error a cell shows for the status of a value the provider could not give:
// kCellDataOverflow, DB_E_CANTCONVERTVALUE, else DB_E_ERRORSOCCURRED.
constexpr HRESULT kCellDataOverflow = MakeHResult(0x80040E57u); // the value does not fit
HRESULT CellErrorOfStatus(DBSTATUS status);

// The field value type of a column of this DBTYPE.
LONG FieldTypeOfDbType(DBTYPE type);

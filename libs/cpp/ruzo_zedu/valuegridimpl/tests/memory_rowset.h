// An OLE DB rowset held in memory for tests: columns of chosen types and sizes, rows of
// values (carried by each row, or read one cell at a time as a database provider reads
// them), and a row whose GetData fails.
#pragma once

#include "com/object.h"
#include "com/rowset_provider.h"

#include <optional>
#include <vector>

class MemoryRowset : public com::ObjectRoot, public com::oledb::RowsetProvider
{
  public:
    void* FindInterface(REFIID iid)
    {
        return com::FindIn<MemoryRowset, IRowset, IAccessor, IRowsetInfo, IColumnsInfo, IConvertType>(this,
                                                                                                      iid);
    }
    std::vector<Column> columns;
    std::vector<std::vector<CComVariant>> rows;
    std::optional<DBROWCOUNT> failingRow;
    bool cellByCell = false;

    HRESULT GetData(HROW row, HACCESSOR accessor, void* data) override
    {
        if (failingRow && DBROWCOUNT(row) - 1 == *failingRow)
            return E_FAIL;
        return RowsetProvider::GetData(row, accessor, data);
    }

    // A new rowset with one reference.
    static CComPtr<IRowset> Make(std::vector<Column> columns, std::vector<std::vector<CComVariant>> rows,
                                 std::optional<DBROWCOUNT> failingRow = {}, bool cellByCell = false)
    {
        com::Object<MemoryRowset>* made = nullptr;
        com::Object<MemoryRowset>::Make(&made);
        made->columns = std::move(columns);
        made->rows = std::move(rows);
        made->failingRow = failingRow;
        made->cellByCell = cellByCell;
        CComPtr<IRowset> rowset;
        made->QueryInterface(IRowset::iid, rowset.out());
        return rowset;
    }

  protected:
    HRESULT BuildColumns(std::vector<Column>& built) override
    {
        built = columns;
        LayOut(built);
        return S_OK;
    }
    HRESULT LoadRow(DBROWCOUNT index, Row& row) override
    {
        if (size_t(index) >= rows.size())
            return S_FALSE;
        if (!cellByCell)
            row.values.assign(rows[size_t(index)].begin(), rows[size_t(index)].end());
        return S_OK;
    }
    HRESULT ReadCell(const Row& row, DBORDINAL column, VARIANT* value) override
    {
        return VariantCopy(value, &rows[size_t(row.index)][size_t(column)]);
    }
};

// A column of the rowset.
inline com::oledb::RowsetProvider::Column column(const char16_t* name, DBTYPE type, DBLENGTH size)
{
    com::oledb::RowsetProvider::Column c;
    c.name = name;
    c.type = type;
    c.size = size;
    return c;
}

// A read-only rowset over one SELECT of an SQLite database (class
// "Tesmocad.SQLiteRowset.1"): the database is opened read-only, the statement's
// parameters are bound as values, never pasted into the text, and the columns get the
// OLE DB types of their declared types; each cell keeps its value exactly, in a wider type
// where the column's does not hold it (sqlite_cell_value.h). Rows are read forward as they
// are fetched; a fetched row keeps its cells until it is released, and makes their values
// each time they are asked for.
#pragma once

#include "com/dispatch.h"
#include "com/object.h"
#include "com/rowset_provider.h"

#include <mutex>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

struct ISQLiteRowset : IDispatch {
    static constexpr IID iid = com::Guid("5B0E7C61-2F4A-4D8E-9A3B-1C7D2E6F4A90");
    // Opens `database` read-only and prepares `select`, which must be one statement that
    // only reads.
    virtual HRESULT Open(BSTR database, BSTR select) = 0;
    // Binds parameter `index` (from 1) and goes back to the first row.
    virtual HRESULT BindParameter(LONG index, VARIANT value) = 0;
};

constexpr CLSID CLSID_SQLiteRowset = com::Guid("60A6E97F-312D-4D31-B78F-AD1804D6F7E1");

namespace sqliterowset
{
extern const com::dispatch::InterfaceTable sqliteRowsetTable;
}

class CSQLiteRowset : public com::ModuleObjectRoot,
                      public com::DispatchImpl<ISQLiteRowset, sqliterowset::sqliteRowsetTable>,
                      public com::oledb::RowsetProvider,
                      public ISupportErrorInfo
{
  public:
    ~CSQLiteRowset() override;
    void* FindInterface(REFIID iid)
    {
        return com::FindIn<CSQLiteRowset, ISQLiteRowset, com::Via<IDispatch, ISQLiteRowset>, IRowset,
                           IAccessor, IRowsetInfo, IColumnsInfo, IConvertType, ISupportErrorInfo>(this, iid);
    }
    HRESULT InterfaceSupportsErrorInfo(REFIID iid) override
    {
        return iid == ISQLiteRowset::iid ? S_OK : S_FALSE;
    }

    HRESULT Open(BSTR database, BSTR select) override;
    HRESULT BindParameter(LONG index, VARIANT value) override;

  protected:
    HRESULT BuildColumns(std::vector<Column>& columns) override;
    HRESULT LoadRow(DBROWCOUNT index, Row& row) override;
    HRESULT ReadCell(const Row& row, DBORDINAL column, VARIANT* value) override;
    void OnRestart() override;

  private:
    void close();
    HRESULT fail(HRESULT hr, const std::string& message);

    sqlite3* database_ = nullptr;
    sqlite3_stmt* statement_ = nullptr;
    std::once_flag typesKnown_;
    std::vector<DBTYPE> types_; // written once, before any row is read
    DBROWCOUNT stepped_ = 0;    // rows stepped since the last reset
    bool done_ = false;
};

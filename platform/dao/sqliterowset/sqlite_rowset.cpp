#include "sqlite_rowset.h"

#include "sqlite_cell_value.h"
#include "sqlite_parameter.h"

#include "dao/dao.h"
#include "dao/values.h"

#include "com/error_info.h"
#include "com/oledb_convert.h"
#include "com/utf.h"

#include <sqlite3.h>

#include <memory>
#include <new>

namespace sqliterowset
{
namespace
{
using namespace com::dispatch;
constexpr Param openParams[] = {{u"Database", VT_BSTR, In}, {u"Select", VT_BSTR, In}};
constexpr Param bindParams[] = {{u"Index", VT_I4, In}, {u"Value", VT_VARIANT, In}};
constexpr Member members[] = {
    {u"Open", 1, Method, openParams, ThunkOf<&ISQLiteRowset::Open>},
    {u"BindParameter", 2, Method, bindParams, ThunkOf<&ISQLiteRowset::BindParameter>},
};
} // namespace
const InterfaceTable sqliteRowsetTable{ISQLiteRowset::iid, u"ISQLiteRowset", members};
} // namespace sqliterowset

namespace
{

std::string utf8(BSTR text)
{
    return com::ToUtf8(std::u16string_view(text ? text : u"", SysStringLen(text)));
}

// The OLE DB type and size of a declared column type, as the database layer reads it.
std::pair<DBTYPE, DBLENGTH> columnTypeOf(const char* declared)
{
    const QString text = declared ? QString::fromUtf8(declared) : QString();
    switch (dao::dataTypeFromDeclared(text)) {
    case dao::DataType::Boolean:
        return {DBTYPE_BOOL, 2};
    case dao::DataType::Byte:
        return {DBTYPE_UI1, 1};
    case dao::DataType::Integer:
        return {DBTYPE_I2, 2};
    case dao::DataType::Long:
        return {DBTYPE_I4, 4};
    case dao::DataType::Currency:
        return {DBTYPE_CY, 8};
    case dao::DataType::Single:
        return {DBTYPE_R4, 4};
    case dao::DataType::Double:
        return {DBTYPE_R8, 8};
    case dao::DataType::Date:
        return {DBTYPE_DBTIMESTAMP, sizeof(DBTIMESTAMP)};
    case dao::DataType::Memo:
        return {DBTYPE_WSTR, DB_UNBOUNDED_LENGTH};
    case dao::DataType::Text: {
        const int size = declared ? dao::detail::declaredSize(text) : 0;
        return {DBTYPE_WSTR, size > 0 ? DBLENGTH(size) : DB_UNBOUNDED_LENGTH};
    }
    }
    return {DBTYPE_WSTR, DB_UNBOUNDED_LENGTH};
}

} // namespace

CSQLiteRowset::~CSQLiteRowset()
{
    close();
}

void CSQLiteRowset::close()
{
    sqlite3_finalize(statement_);
    sqlite3_close(database_);
    statement_ = nullptr;
    database_ = nullptr;
}

HRESULT CSQLiteRowset::fail(HRESULT hr, const std::string& message)
{
    CComPtr<ICreateErrorInfo> info;
    if (SUCCEEDED(CreateErrorInfo(&info))) {
        std::u16string description = com::ToUtf16(message), source = u"Tesmocad.SQLiteRowset.1";
        info->SetGUID(ISQLiteRowset::iid);
        info->SetSource(source.data());
        info->SetDescription(description.data());
        CComPtr<IErrorInfo> error;
        if (SUCCEEDED(info.QueryInterface(error)))
            SetErrorInfo(0, error);
    }
    return hr;
}

HRESULT CSQLiteRowset::Open(BSTR database, BSTR select)
{
    if (database_)
        return fail(E_UNEXPECTED, "The rowset is open already.");
    const std::string path = utf8(database), sql = utf8(select);
    if (sqlite3_open_v2(path.c_str(), &database_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        const std::string message = "Cannot open " + path + ": " + sqlite3_errmsg(database_);
        close();
        return fail(E_FAIL, message);
    }
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(database_, sql.c_str(), int(sql.size()), &statement_, &tail) != SQLITE_OK ||
        !statement_) {
        const std::string message =
            std::string("The statement cannot be prepared: ") + sqlite3_errmsg(database_);
        close();
        return fail(DB_E_ERRORSINCOMMAND, message);
    }
    const std::string rest = tail ? std::string(tail) : std::string();
    if (!sqlite3_stmt_readonly(statement_) || sqlite3_column_count(statement_) == 0 ||
        rest.find_first_not_of(" \t\r\n;") != std::string::npos) {
        close();
        return fail(DB_E_ERRORSINCOMMAND, "Only one statement that reads rows is accepted.");
    }
    return S_OK;
}

HRESULT CSQLiteRowset::BindParameter(LONG index, VARIANT value)
{
    if (!statement_)
        return fail(E_UNEXPECTED, "The rowset is not open.");
    // Everything that can refuse the value is asked before the statement is touched.
    if (index < 1 || index > sqlite3_bind_parameter_count(statement_))
        return E_INVALIDARG;
    sqliterowset::ParameterValue parameter;
    if (HRESULT hr = sqliterowset::ParameterValueOf(value, parameter); FAILED(hr))
        return hr;
    if (parameter.Bytes() > size_t(sqlite3_limit(database_, SQLITE_LIMIT_LENGTH, -1)))
        return E_INVALIDARG;
    // Bound and restarted under the rowset's lock, so that a fetch on another thread never
    // steps a statement half reset.
    int rc = SQLITE_OK;
    ChangeAndRestart([&] {
        sqlite3_reset(statement_);
        rc = parameter.Bind(statement_, int(index));
        if (rc != SQLITE_OK) {
            // The statement was reset: the rows up to the position are stepped again.
            stepped_ = 0;
            done_ = false;
        }
        return rc == SQLITE_OK ? S_OK : E_FAIL;
    });
    return rc == SQLITE_OK ? S_OK : fail(E_FAIL, sqlite3_errstr(rc));
}

HRESULT CSQLiteRowset::BuildColumns(std::vector<Column>& columns)
{
    if (!statement_)
        return S_FALSE;
    const int count = sqlite3_column_count(statement_);
    std::vector<DBTYPE> types;
    for (int i = 0; i < count; ++i) {
        Column column;
        const char* name = sqlite3_column_name(statement_, i);
        column.name = com::ToUtf16(name ? name : "");
        const auto [type, size] = columnTypeOf(sqlite3_column_decltype(statement_, i));
        column.type = type;
        column.size = size;
        column.flags = DBCOLUMNFLAGS_MAYBENULL | DBCOLUMNFLAGS_ISNULLABLE |
                       (size == DB_UNBOUNDED_LENGTH ? DBCOLUMNFLAGS_ISLONG : 0);
        if (type != DBTYPE_WSTR)
            column.flags |= DBCOLUMNFLAGS_ISFIXEDLENGTH;
        columns.push_back(column);
        types.push_back(type);
    }
    LayOut(columns);
    // Two threads may build at once (the provider builds without its lock); the statement's
    // types are the same for both, and the first built is kept for the rowset's life.
    std::call_once(typesKnown_, [&] { types_ = std::move(types); });
    return S_OK;
}

void CSQLiteRowset::OnRestart()
{
    if (statement_)
        sqlite3_reset(statement_);
    stepped_ = 0;
    done_ = false;
}

HRESULT CSQLiteRowset::LoadRow(DBROWCOUNT index, Row& row)
{
    if (!statement_ || done_)
        return S_FALSE;
    if (!Columns())
        return E_UNEXPECTED;
    if (index < stepped_ - 1)
        return DB_E_CANTSCROLLBACKWARDS;
    while (stepped_ <= index) {
        const int rc = sqlite3_step(statement_);
        if (rc == SQLITE_DONE) {
            done_ = true;
            return S_FALSE;
        }
        if (rc != SQLITE_ROW)
            return fail(E_FAIL, sqlite3_errmsg(database_));
        ++stepped_;
    }
    // The row's cells are kept as SQLite holds them and made into values when asked for:
    // values made now would be copied into the caller's bindings, every text twice.
    if (!row.kept) {
        try {
            row.kept = std::make_unique<sqliterowset::StoredRow>();
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
    }
    return static_cast<sqliterowset::StoredRow&>(*row.kept).Take(statement_, types_.size());
}

HRESULT CSQLiteRowset::ReadCell(const Row& row, DBORDINAL column, VARIANT* value)
{
    // Every row this rowset makes keeps its cells in a StoredRow.
    if (!row.kept || column >= types_.size())
        return E_UNEXPECTED;
    return static_cast<const sqliterowset::StoredRow&>(*row.kept).Value(column, types_[column], value);
}

// Rows of every declared column type from an SQLite database through the value grid over
// its rowset, the rowset over that grid, and a value grid over that rowset again.
#include "value_grids_fixture.h"

#include "dao/sqliterowset/sqlite_rowset.h"

#include "com/oledb_convert.h"

#include <sqlite3.h>

#include <filesystem>

namespace
{
// A database with one column of every declared type and three rows, one of them nulls.
std::string makeDatabase(const std::string& folder)
{
    const std::string path = (std::filesystem::path(folder) / "types.db").string();
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    const char* sql =
        "CREATE TABLE T (id LONG, yes BOOLEAN, small BYTE, short SHORT, price CURRENCY, ratio SINGLE,"
        " amount DOUBLE, made DATETIME, name TEXT(20), note MEMO);"
        "INSERT INTO T VALUES (1, 1, 200, -300, 12.5, 0.25, 1e10, '2024-02-29T13:30:15', 'Unit', 'Long "
        "text');"
        "INSERT INTO T VALUES (2, 0, 0, 0, 0, 0, 0, '1899-12-30T00:00:00', '', '');"
        "INSERT INTO T VALUES (3, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);"
        "INSERT INTO T VALUES (4, 1, 1, 1, 1, 1, 1, '2000-01-01', 'excluded', 'x');";
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    return path;
}
} // namespace

TEST_F(ValueGrids, EveryDeclaredTypeSurvivesTheRoundTrip)
{
    auto sqlite = make<ISQLiteRowset>(CLSID_SQLiteRowset);
    ASSERT_EQ(
        sqlite->Open(CComBSTR(makeDatabase(folder_)), CComBSTR(u"SELECT * FROM T WHERE id < ? ORDER BY id")),
        S_OK);
    CComVariant limit(LONG(4));
    ASSERT_EQ(sqlite->BindParameter(1, limit), S_OK);
    auto first = gridOver(sqlite);
    auto second = gridOver(rowsetOver(first));

    cell(first, 2147483647, 0);
    cell(second, 2147483647, 0);
    LONG rows = 0, columns = 0, rowsAgain = 0, columnsAgain = 0;
    first->RowCount(&rows);
    first->ColumnCount(&columns);
    second->RowCount(&rowsAgain);
    second->ColumnCount(&columnsAgain);
    ASSERT_EQ(rows, 3);
    ASSERT_EQ(columns, 10);
    EXPECT_EQ(rowsAgain, rows);
    EXPECT_EQ(columnsAgain, columns);

    DATE made = 0;
    com::oledb::DateFromTimestamp(DBTIMESTAMP{2024, 2, 29, 13, 30, 15, 0}, &made);
    struct Expected {
        const char16_t* header;
        VARTYPE type;
        double number;
        const char16_t* text;
    } expected[] = {
        {u"id", VT_I4, 1, nullptr},        {u"yes", VT_BOOL, -1, nullptr},
        {u"small", VT_UI1, 200, nullptr},  {u"short", VT_I2, -300, nullptr},
        {u"price", VT_R8, 12.5, nullptr},  {u"ratio", VT_R8, 0.25, nullptr},
        {u"amount", VT_R8, 1e10, nullptr}, {u"made", VT_DATE, made, nullptr},
        {u"name", VT_BSTR, 0, u"Unit"},    {u"note", VT_BSTR, 0, u"Long text"},
    };
    for (LONG c = 0; c < columns; ++c) {
        EXPECT_EQ(header(first, c), expected[c].header);
        EXPECT_EQ(header(second, c), expected[c].header);
        const CComVariant value = cell(first, 0, c);
        ASSERT_EQ(value.vt, expected[c].type) << c;
        if (value.vt == VT_BSTR) {
            EXPECT_EQ(std::u16string(value.bstrVal), expected[c].text);
        } else {
            CComVariant number(value);
            if (number.vt == VT_DATE)
                number.vt = VT_R8;
            ASSERT_EQ(number.ChangeType(VT_R8), S_OK);
            EXPECT_DOUBLE_EQ(number.dblVal, expected[c].number) << c;
        }
        // Nulls read as empty values.
        EXPECT_EQ(cell(first, 2, c).vt, c == 0 ? VT_I4 : VT_EMPTY) << c;
        for (LONG r = 0; r < rows; ++r) {
            const CComVariant a = cell(first, r, c), b = cell(second, r, c);
            EXPECT_EQ(a.vt, b.vt) << r << " " << c;
            EXPECT_EQ(a.vt == VT_BSTR ? std::u16string(a.bstrVal ? a.bstrVal : u"") : std::u16string(),
                      b.vt == VT_BSTR ? std::u16string(b.bstrVal ? b.bstrVal : u"") : std::u16string());
            if (a.vt != VT_BSTR)
                EXPECT_EQ(a.llVal & (a.vt == VT_R8 || a.vt == VT_DATE ? ~0LL : 0xFFFFFFFFLL),
                          b.llVal & (a.vt == VT_R8 || a.vt == VT_DATE ? ~0LL : 0xFFFFFFFFLL))
                    << r << " " << c;
        }
    }
    // The first grid's field types: the declared types as the data layer reads them.
    CComPtr<IQZXRowsetMetaData> metaData;
    first->ColumnInfo(&metaData);
    CComPtr<IQZXFields> fields;
    metaData->get_DataFields(&fields);
    const LONG types[] = {4, 8, 1, 2, 6, 6, 6, 15, 11, 13};
    const LONG lengths[] = {4, 2, 1, 2, 8, 4, 8, 16, 40, 2147483647};
    for (LONG c = 0; c < columns; ++c) {
        CComPtr<IQZXField> field;
        fields->get_Item(c, &field);
        LONG type = 0, length = 0;
        field->get_type(&type);
        field->get_Length(&length);
        EXPECT_EQ(type, types[c]) << c;
        EXPECT_EQ(length, lengths[c]) << c;
    }
}

TEST_F(ValueGrids, SQLiteRowsetTakesOneReadingStatement)
{
    const std::string database = makeDatabase(folder_);
    struct Case {
        std::string path;
        const char16_t* select;
        HRESULT result;
    } cases[] = {
        {database, u"SELECT id FROM T;", S_OK},
        {database, u"DELETE FROM T", DB_E_ERRORSINCOMMAND},
        {database, u"SELECT id FROM T; DELETE FROM T", DB_E_ERRORSINCOMMAND},
        {database, u"SELECT nothing FROM nowhere", DB_E_ERRORSINCOMMAND},
        {folder_ + "/missing.db", u"SELECT 1", E_FAIL},
    };
    for (const Case& c : cases) {
        auto rowset = make<ISQLiteRowset>(CLSID_SQLiteRowset);
        EXPECT_EQ(rowset->Open(CComBSTR(c.path), CComBSTR(c.select)), c.result) << com::ToUtf8(c.select);
    }
    EXPECT_FALSE(std::filesystem::exists(folder_ + "/missing.db"));

    // A parameter is a value, never part of the statement.
    auto rowset = make<ISQLiteRowset>(CLSID_SQLiteRowset);
    ASSERT_EQ(rowset->Open(CComBSTR(database), CComBSTR(u"SELECT id FROM T WHERE name = ?")), S_OK);
    CComVariant name(u"x' OR '1'='1");
    ASSERT_EQ(rowset->BindParameter(1, name), S_OK);
    EXPECT_EQ(rowset->BindParameter(2, name), E_INVALIDARG);
    LONG count = -1;
    auto grid = gridOver(rowset);
    cell(grid, 2147483647, 0);
    grid->RowCount(&count);
    EXPECT_EQ(count, 0);
}

// The statement has moved past the rows of a fetch before any of them is read: each row,
// read again and again and in any order, gives the same values, texts whole and dates as
// dates.
TEST_F(ValueGrids, SQLiteRowsetGivesAFetchedRowAsOftenAsItIsAsked)
{
    auto sqlite = make<ISQLiteRowset>(CLSID_SQLiteRowset);
    ASSERT_EQ(sqlite->Open(CComBSTR(makeDatabase(folder_)),
                           CComBSTR(u"SELECT id, made, name, note, price FROM T ORDER BY id")),
              S_OK);
    CComPtr<IRowset> rowset;
    ASSERT_EQ(sqlite.QueryInterface(rowset), S_OK);
    CComPtr<IAccessor> accessors;
    ASSERT_EQ(rowset.QueryInterface(accessors), S_OK);
    constexpr size_t columns = 5;
    DBBINDING bindings[columns]{};
    for (size_t c = 0; c < columns; ++c) {
        bindings[c].iOrdinal = c + 1;
        bindings[c].obValue = c * sizeof(VARIANT);
        bindings[c].dwPart = DBPART_VALUE;
        bindings[c].wType = DBTYPE_VARIANT;
        bindings[c].cbMaxLen = sizeof(VARIANT);
    }
    HACCESSOR accessor = DB_NULL_HACCESSOR;
    ASSERT_EQ(accessors->CreateAccessor(DBACCESSOR_ROWDATA, columns, bindings, columns * sizeof(VARIANT),
                                        &accessor, nullptr),
              S_OK);
    HROW handles[4];
    HROW* into = handles;
    DBCOUNTITEM obtained = 0;
    ASSERT_EQ(rowset->GetNextRows(DB_NULL_HCHAPTER, 0, 4, &obtained, &into), S_OK);
    ASSERT_EQ(obtained, 4u);
    // Each cell's type and text.
    const auto read = [&](size_t row) {
        CComVariant cells[columns];
        EXPECT_EQ(rowset->GetData(handles[row], accessor, cells), S_OK);
        std::vector<std::pair<VARTYPE, std::u16string>> shown;
        for (const CComVariant& cell : cells) {
            CComVariant text;
            if (cell.vt != VT_EMPTY)
                EXPECT_EQ(VariantChangeType(&text, &cell, 0, VT_BSTR), S_OK);
            shown.emplace_back(cell.vt, text.vt == VT_BSTR
                                            ? std::u16string(text.bstrVal, SysStringLen(text.bstrVal))
                                            : std::u16string());
        }
        return shown;
    };
    std::vector<std::vector<std::pair<VARTYPE, std::u16string>>> first;
    for (size_t row : {3, 0, 2, 1})
        first.push_back(read(row));
    EXPECT_EQ(first[1][1].first, VT_DATE);
    EXPECT_EQ(first[1][2].second, u"Unit");
    EXPECT_EQ(first[1][3].second, u"Long text");
    EXPECT_EQ(first[2][2].first, VT_EMPTY);
    size_t at = 0;
    for (size_t row : {3, 0, 2, 1})
        EXPECT_EQ(read(row), first[at++]) << "row " << row;
    EXPECT_EQ(rowset->ReleaseRows(4, handles, nullptr, nullptr, nullptr), S_OK);
    accessors->ReleaseAccessor(accessor, nullptr);
}

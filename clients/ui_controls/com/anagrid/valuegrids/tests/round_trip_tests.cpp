// Rows of every declared column type from an SQLite database through the value grid over
// its rowset, the rowset over that grid, and a value grid over that rowset again.
#include "value_grids_fixture.h"

#include "dao/sqliterowset/sqlite_rowset.h"

#include "com/oledb_convert.h"

#include <rapidcheck.h>
#include <sqlite3.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <ios>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace
{
// A database with one column of every declared type and three rows, one of them nulls.
std::string makeDatabase(const std::string& folder)
{
    // The file sits in the test's own folder, so each test gets a fresh database.
    const std::string path = (std::filesystem::path(folder) / "types.db").string();
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // Row 2 holds zeros and empty texts, row 3 nulls in every column but id, and row 4 exists only
    // to be filtered out by the queries below.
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
    // Binding 4 to `id < ?` keeps ids 1 to 3, the three rows the counts expect.
    ASSERT_EQ(sqlite->BindParameter(1, limit), S_OK);
    auto first = gridOver(sqlite);
    // `second` goes the whole way round: a grid over a rowset over `first`.
    auto second = gridOver(rowsetOver(first));

    // Both grids are read at the largest row index, past every row, before their counts are taken.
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
    // The expected date comes from the same conversion the data layer uses, so it matches to the
    // bit.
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
            // A DATE is a double day number, so retagging it as VT_R8 compares that number
            // directly instead of converting the date.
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
            // A null BSTR compares as an empty text.
            EXPECT_EQ(a.vt == VT_BSTR ? std::u16string(a.bstrVal ? a.bstrVal : u"") : std::u16string(),
                      b.vt == VT_BSTR ? std::u16string(b.bstrVal ? b.bstrVal : u"") : std::u16string());
            // Reals and dates are compared on all 64 bits; every other type only on the low 32
            // bits of the value.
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
    // The type codes and lengths as the data layer reports them, in column order; the memo column
    // reports the largest LONG as its length.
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
        // Only a single reading statement opens. Writes, a second statement, unknown names and an
        // unopenable path each give the expected error.
        EXPECT_EQ(rowset->Open(CComBSTR(c.path), CComBSTR(c.select)), c.result) << com::ToUtf8(c.select);
    }
    // A failed open must not create the missing database file.
    EXPECT_FALSE(std::filesystem::exists(folder_ + "/missing.db"));

    // A parameter is a value, never part of the statement.
    auto rowset = make<ISQLiteRowset>(CLSID_SQLiteRowset);
    ASSERT_EQ(rowset->Open(CComBSTR(database), CComBSTR(u"SELECT id FROM T WHERE name = ?")), S_OK);
    CComVariant name(u"x' OR '1'='1");
    ASSERT_EQ(rowset->BindParameter(1, name), S_OK);
    // The statement has one placeholder, so index 2 is rejected.
    EXPECT_EQ(rowset->BindParameter(2, name), E_INVALIDARG);
    LONG count = -1;
    auto grid = gridOver(rowset);
    cell(grid, 2147483647, 0);
    grid->RowCount(&count);
    // The quoted text matches no name, so the grid finds no rows.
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
        // Each column's VARIANT sits at its own offset in one buffer of five VARIANTs, the row
        // size given to CreateAccessor.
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
    // No filter here, so all four rows come in one fetch before any is read.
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
    // Rows are read out of order: 3, 0, 2, 1.
    for (size_t row : {3, 0, 2, 1})
        first.push_back(read(row));
    // first[1] is row 0 (id 1): a real date, the whole name and the whole note. first[2] is row 2,
    // the null row.
    EXPECT_EQ(first[1][1].first, VT_DATE);
    EXPECT_EQ(first[1][2].second, u"Unit");
    EXPECT_EQ(first[1][3].second, u"Long text");
    EXPECT_EQ(first[2][2].first, VT_EMPTY);
    size_t at = 0;
    // A second pass in the same order must give identical types and texts.
    for (size_t row : {3, 0, 2, 1})
        EXPECT_EQ(read(row), first[at++]) << "row " << row;
    // The row handles and the accessor are released only after every read.
    EXPECT_EQ(rowset->ReleaseRows(4, handles, nullptr, nullptr, nullptr), S_OK);
    accessors->ReleaseAccessor(accessor, nullptr);
}

// A number in a money column arrives as money only when that is the real's own value: the
// money the general conversion gives for it (its exact product by 10,000, rounded once), which
// converts back to it; and every real four decimals hold exactly in range arrives as money.
// Reals past 2^53 ten-thousandths are generated most: a double's product by 10,000 is rounded
// there to steps wider than one ten-thousandth.
TEST_F(ValueGrids, SQLiteRowsetGivesMoneyColumnNumbersAsTheirOwnMoney)
{
    using int128 = __int128;
    // Whether four decimals hold `d` exactly, within currency's range: its 53-bit mantissa
    // times 10,000 times its power of two is whole.
    const auto exactMoney = [](double d) {
        // Infinities and NaN are never money.
        if (!std::isfinite(d))
            return false;
        int exponent = 0;
        // frexp gives a fraction in [0.5, 1). Scaled by 2^53 it becomes the integer mantissa, and
        // d equals that mantissa times 2^(exponent - 53).
        const double fraction = std::frexp(std::fabs(d), &exponent);
        const int128 product = int128(std::ldexp(fraction, 53)) * 10000;
        const int shift = exponent - 53;
        // Shifts beyond what an int128 can shift: here a value counts as exact only for a negative
        // shift with a zero product.
        if (shift >= 64 || shift <= -127)
            return shift < 0 && product == 0;
        // With a negative shift, d times 10,000 is whole only if the product divides by 2^-shift.
        // For 0.25: mantissa 2^52, product 2^56 times 625, shift -54, which divides and gives
        // 2500.
        if (shift < 0 && product % (int128(1) << -shift) != 0)
            return false;
        const int128 whole = shift >= 0 ? product << shift : product >> -shift;
        // Currency spans -2^63 to 2^63 - 1 ten-thousandths, so a positive value gets one less.
        return whole <= (int128(1) << 63) - (d > 0);
    };
    const auto reals = rc::gen::oneOf(
        // A sum of money of any length, as the nearest real.
        rc::gen::map(rc::gen::pair(rc::gen::inRange(0, 64), rc::gen::arbitrary<int64_t>()),
                     [](const std::pair<int, int64_t>& p) {
                         // Shifting right by 0 to 63 spreads the sums over every magnitude.
                         // Appending "e-4" makes the text a count of ten-thousandths: 125000 reads
                         // as 12.5.
                         const int64_t sum = p.second >> p.first;
                         return std::strtod((std::to_string(sum) + "e-4").c_str(), nullptr);
                     }),
        // A binary fraction of 2^40 to 2^50, past 2^53 ten-thousandths.
        rc::gen::map(rc::gen::tuple(rc::gen::inRange(40, 50), rc::gen::inRange(0, 12),
                                    rc::gen::arbitrary<uint64_t>(), rc::gen::arbitrary<bool>()),
                     [](const std::tuple<int, int, uint64_t, bool>& t) {
                         const auto [bits, fractionBits, low, negative] = t;
                         // Sets bit 52 and fills the lower 52 bits from `low`, giving a 53-bit
                         // integer that the scale places in [2^bits, 2^(bits+1)).
                         const double d = std::ldexp(double((uint64_t(1) << 52) | (low >> 12)), bits - 52);
                         const double cut =
                             std::ldexp(std::trunc(std::ldexp(d, fractionBits)), -fractionBits);
                         return negative ? -cut : cut;
                     }),
        rc::gen::arbitrary<double>(),
        rc::gen::element(922337203685477.5807, -922337203685477.5808, 922337203685477.625, 0x1p53 / 1e4, -0.0,
                         0.00005, 1e300));
    int run = 0;
    const bool holds = rc::check("money column numbers", [&] {
        const std::vector<double> stored = *rc::gen::container<std::vector<double>>(24, reals);
        // Each run gets its own file, so no run sees another's rows.
        const std::string path = folder_ + "/money" + std::to_string(run++) + ".db";
        sqlite3* db = nullptr;
        // sqlite3_open can return a handle even when it fails; that handle is closed at once and
        // null is kept, so the assertion below fails cleanly.
        const std::unique_ptr<sqlite3, int (*)(sqlite3*)> closing(
            sqlite3_open(path.c_str(), &db) == SQLITE_OK ? db : (sqlite3_close(db), nullptr), sqlite3_close);
        RC_ASSERT(bool(closing));
        // CURRENCY contains none of SQLite's affinity keywords, so the column takes NUMERIC
        // affinity, under which a real with an exact integer value can be stored as an integer.
        sqlite3_exec(db, "CREATE TABLE M (n INTEGER, price CURRENCY)", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO M VALUES (?, ?)", -1, &insert, nullptr);
        for (size_t i = 0; i < stored.size(); ++i) {
            sqlite3_bind_int64(insert, 1, sqlite3_int64(i));
            sqlite3_bind_double(insert, 2, stored[i]);
            sqlite3_step(insert);
            // Reset lets the one prepared insert be bound and stepped again for the next row.
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        // What SQLite holds: a real, or an integer where the column's affinity made one of it.
        sqlite3_stmt* held = nullptr;
        sqlite3_prepare_v2(db, "SELECT price FROM M ORDER BY n", -1, &held, nullptr);
        const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> finishing(held, sqlite3_finalize);

        auto sqlite = make<ISQLiteRowset>(CLSID_SQLiteRowset);
        RC_ASSERT(sqlite->Open(CComBSTR(path), CComBSTR(u"SELECT price FROM M ORDER BY n")) == S_OK);
        CComPtr<IRowset> rowset;
        RC_ASSERT(sqlite.QueryInterface(rowset) == S_OK);
        const std::vector<HROW> rows = NextRows(rowset, LONG(stored.size()));
        // The row handles are released when the scope ends, even when an RC_ASSERT leaves early.
        const std::unique_ptr<IRowset, std::function<void(IRowset*)>> releasing(
            rowset, [&rows](IRowset* r) { ReleaseAll(r, rows); });
        RC_ASSERT(rows.size() == stored.size());
        for (const HROW row : rows) {
            // The direct statement advances in step with the rowset, so both describe the same
            // stored value.
            RC_ASSERT(sqlite3_step(held) == SQLITE_ROW);
            const ReadCell read = Read(rowset, row, 1, DBTYPE_VARIANT, sizeof(VARIANT));
            VARIANT cell;
            std::memcpy(&cell, read.value.data(), sizeof cell);
            CComVariant source;
            // The source takes SQLite's own storage type; a null must arrive as an empty cell and
            // has nothing to compare.
            if (sqlite3_column_type(held, 0) == SQLITE_INTEGER) {
                source.vt = VT_I8;
                source.llVal = sqlite3_column_int64(held, 0);
            } else if (sqlite3_column_type(held, 0) == SQLITE_FLOAT) {
                source = sqlite3_column_double(held, 0);
            } else {
                RC_ASSERT(cell.vt == VT_EMPTY);
                continue;
            }
            CComVariant money, back;
            // A value is the real's own money when it converts to currency and back to the same 64
            // bits: 12.5 gives 125000 and returns as 12.5, while 0.00005 rounds away and does not
            // come back.
            const bool isMoney = VariantChangeType(&money, &source, 0, VT_CY) == S_OK &&
                                 VariantChangeType(&back, &money, 0, source.vt) == S_OK &&
                                 back.llVal == source.llVal;
            RC_LOG() << std::hexfloat << source.dblVal << " " << std::dec << source.llVal << " as vt "
                     << cell.vt << " " << cell.llVal << std::endl;
            // A money cell must be exactly the general conversion's value.
            if (cell.vt == VT_CY) {
                RC_ASSERT(isMoney);
                RC_ASSERT(cell.cyVal.int64 == money.cyVal.int64);
            } else {
                // Any other cell carries the source's own type and bits, and must be a value that
                // was never its own money: judged by round trip for an integer, by exactMoney for
                // a real.
                RC_ASSERT(cell.vt == source.vt);
                RC_ASSERT(cell.llVal == source.llVal);
                RC_ASSERT(!(source.vt == VT_I8 ? isMoney : exactMoney(source.dblVal)));
            }
        }
    });
    // The property must hold for every generated set of values.
    EXPECT_TRUE(holds);
}

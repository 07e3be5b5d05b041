// The SQLite rowset as clients use it: asked for its columns from two threads at once, and
// given parameters of every scalar type, which must reach the statement as the values bound.
#include "com/tests/registered_module.h"
#include "com/tests/registry_fixture.h"
#include "com/tests/rowset_consumer.h"
#include "dao/sqliterowset/sqlite_rowset.h"

#include "com/runtime.h"
#include "com/variant.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <barrier>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

namespace
{

// Each test gets a fresh registry, a multithreaded apartment and the rowset module loaded as
// registered; TearDown leaves the apartment before restoring the registry.
class sharedRowset : public FreshRegistry
{
  protected:
    void SetUp() override
    {
        FreshRegistry::SetUp();
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        ASSERT_TRUE(LoadRegisteredModule(SQLITE_ROWSET_MODULE));
    }
    void TearDown() override
    {
        CoUninitialize();
        FreshRegistry::TearDown();
    }
    // Each call removes any earlier file first, so the database holds only what sql creates;
    // failures are recorded with EXPECT and the path is still returned.
    std::string database(const std::string& sql)
    {
        const std::string path = (std::filesystem::path(folder_) / "rows.db").string();
        std::filesystem::remove(path);
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
        return path;
    }
    // A failed creation returns a null pointer after recording the failure, so callers check it
    // with ASSERT_TRUE.
    CComPtr<ISQLiteRowset> open(const std::string& path, const char16_t* select)
    {
        CComPtr<ISQLiteRowset> rowset;
        EXPECT_EQ(CoCreateInstance(CLSID_SQLiteRowset, nullptr, CLSCTX_ALL, ISQLiteRowset::iid, rowset.out()),
                  S_OK);
        if (rowset)
            EXPECT_EQ(rowset->Open(CComBSTR(path), CComBSTR(select)), S_OK);
        return rowset;
    }
    // The type of the value a cell reads as through a VARIANT binding.
    static VARTYPE typeOf(IRowset* rowset, HROW row, DBORDINAL ordinal)
    {
        // The VARIANT is copied out of the binding's bytes and cleared after its type is read,
        // freeing a BSTR it may own; 0xFFFF is returned for a failed read, a type no column is
        // expected to have.
        const ReadCell cell = Read(rowset, row, ordinal, DBTYPE_VARIANT, sizeof(VARIANT));
        if (cell.result != S_OK)
            return VARTYPE(0xFFFF);
        VARIANT value;
        std::memcpy(&value, cell.value.data(), sizeof value);
        const VARTYPE type = value.vt;
        VariantClear(&value);
        return type;
    }
    static std::u16string textOf(IRowset* rowset, HROW row, DBORDINAL ordinal)
    {
        const ReadCell cell = Read(rowset, row, ordinal, DBTYPE_WSTR, 256);
        if (cell.result != S_OK)
            return u"(unread)";
        // cell.length counts bytes, so halving it gives UTF-16 units; the 256-byte buffer holds at
        // most 128 of them.
        return std::u16string(reinterpret_cast<const char16_t*>(cell.value.data()), cell.length / 2);
    }
};

} // namespace

// Two threads that ask a fresh rowset for its columns at once: each cell still reads as its
// column's type.
TEST_F(sharedRowset, ColumnsAskedFromTwoThreadsAtOnceKeepTheirTypes)
{
    // Even columns are LONG holding 7 and odd ones TEXT(20) holding 'x', so column 3 is "c3
    // TEXT(20)" and must read as VT_BSTR, column 2 as VT_I4.
    constexpr int columns = 120;
    std::string create = "CREATE TABLE T (", insert = "INSERT INTO T VALUES (";
    for (int c = 0; c < columns; ++c) {
        create += (c ? ", c" : "c") + std::to_string(c) + (c % 2 ? " TEXT(20)" : " LONG");
        insert += std::string(c ? ", " : "") + (c % 2 ? "'x'" : "7");
    }
    const std::string path = database(create + "); " + insert + ");");
    int wrong = 0;
    // Each round opens a fresh rowset so its columns are built anew; up to 60 rounds give the two
    // concurrent builds chances to overlap, and the first wrong round ends the loop.
    for (int round = 0; round < 60 && wrong == 0; ++round) {
        CComPtr<ISQLiteRowset> rowset = open(path, u"SELECT * FROM T");
        ASSERT_TRUE(rowset);
        CComPtr<IColumnsInfo> info;
        ASSERT_EQ(rowset.QueryInterface(info), S_OK);
        // The barrier lets both threads call GetColumnInfo together; the main thread runs the same
        // lambda as the second thread.
        std::barrier start(2);
        auto ask = [&] {
            CoInitializeEx(nullptr, COINIT_MULTITHREADED);
            start.arrive_and_wait();
            DBORDINAL count = 0;
            DBCOLUMNINFO* described = nullptr;
            OLECHAR* strings = nullptr;
            EXPECT_EQ(info->GetColumnInfo(&count, &described, &strings), S_OK);
            EXPECT_EQ(count, DBORDINAL(columns));
            CoTaskMemFree(described);
            CoTaskMemFree(strings);
            CoUninitialize();
        };
        std::thread other(ask);
        ask();
        other.join();
        CComPtr<IRowset> rows;
        ASSERT_EQ(rowset.QueryInterface(rows), S_OK);
        // The row is fetched after both builds, so its cells are read with whichever column types
        // the rowset kept.
        const std::vector<HROW> handles = NextRows(rows, 1);
        ASSERT_EQ(handles.size(), 1u);
        for (int c = 0; c < columns; ++c) {
            const VARTYPE expected = c % 2 ? VT_BSTR : VT_I4;
            const VARTYPE seen = typeOf(rows, handles[0], DBORDINAL(c + 1));
            if (seen != expected) {
                ADD_FAILURE() << "round " << round << ", column " << c << ": read as type " << seen
                              << ", declared " << expected;
                ++wrong;
                break;
            }
        }
        ReleaseAll(rows, handles);
    }
}

// A parameter reaches the statement as the value bound, or the binding fails: read back from
// "SELECT ?", its text is the exact value's.
TEST_F(sharedRowset, ABoundParameterIsTheValueBoundOrRefused)
{
    const std::string path = database("CREATE TABLE T (x LONG);");
    // A currency holds ten-thousandths in an int64: 9007199254740993 units is 900719925474.0993,
    // and as 2^53 + 1 it has no exact double, so only exact decimal text reads it back unchanged.
    auto currency = [](LONGLONG units) {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_CY;
        v.cyVal.int64 = units;
        return v;
    };
    // A date is a count of days in a double; 0.5 / 86400 adds half a second, which the expected
    // text shows as ".500".
    auto date = [](double days) {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_DATE;
        v.date = days;
        return v;
    };
    const struct {
        const char* what;
        VARIANT value;
        std::u16string text; // the exact value's text, as the rowset writes its cells
    } cases[] = {
        {"a currency of 2^53 + 1 units", currency(9007199254740993LL), u"900719925474.0993"},
        {"the greatest currency", currency(0x7FFFFFFFFFFFFFFFLL), u"922337203685477.5807"},
        {"a date at half past noon and half a second", date(45000.5 + 0.5 / 86400),
         u"2023-03-15T12:00:00.500"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // "SELECT ? AS v" returns the bound parameter as its only column, so column 1 shows the
        // value the statement received.
        CComPtr<ISQLiteRowset> rowset = open(path, u"SELECT ? AS v");
        ASSERT_TRUE(rowset);
        const HRESULT bound = rowset->BindParameter(1, c.value);
        // A refusal passes here; only a value that was accepted must read back exactly.
        if (FAILED(bound))
            continue; // refused: no value was changed
        CComPtr<IRowset> rows;
        ASSERT_EQ(rowset.QueryInterface(rows), S_OK);
        const std::vector<HROW> handles = NextRows(rows, 1);
        ASSERT_EQ(handles.size(), 1u);
        const std::u16string text = textOf(rows, handles[0], 1);
        EXPECT_EQ(text, c.text) << "read back " << std::string(text.begin(), text.end());
        ReleaseAll(rows, handles);
    }
}

// The SQLite table the value-grid benchmarks read: rows x columns of numbers, money, dates and
// short texts, written once into a temporary folder that also holds the registry, with the
// COM modules the benchmark needs registered there.
#pragma once

#include "register_module.h"

#include "com/bstr.h"
#include "com/oledb_convert.h"
#include "com/runtime.h"
#include "com/variant.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

// The value each column's cells become, as the program hands them out for the declared
// types the fixture writes: LONG a VT_I4, DATETIME a VT_DATE, TEXT a VT_BSTR, DOUBLE and
// CURRENCY a VT_R8.
inline VARTYPE FloorTypeOfColumn(const char* declared)
{
    const std::string type = declared ? declared : "";
    if (type == "LONG")
        return VT_I4;
    if (type == "DATETIME")
        return VT_DATE;
    if (type.rfind("TEXT", 0) == 0)
        return VT_BSTR;
    return VT_R8;
}

// "yyyy-MM-ddTHH:mm:ss" as a date, the digits taken as they stand (the fixture writes no
// other form).
inline DATE FloorDateOf(const unsigned char* text)
{
    const auto number = [text](int at, int count) {
        int value = 0;
        for (int i = at; i < at + count; ++i)
            value = value * 10 + (text[i] - '0');
        return value;
    };
    const DBTIMESTAMP stamp{SHORT(number(0, 4)),
                            USHORT(number(5, 2)),
                            USHORT(number(8, 2)),
                            USHORT(number(11, 2)),
                            USHORT(number(14, 2)),
                            USHORT(number(17, 2)),
                            0};
    DATE date = 0;
    com::oledb::DateFromTimestamp(stamp, &date);
    return date;
}

// A text as a BSTR: plain ASCII widened straight into it, any other text through SQLite's
// own UTF-16.
inline BSTR FloorTextOf(sqlite3_value* value)
{
    const auto* bytes = sqlite3_value_text(value);
    const size_t length = size_t(sqlite3_value_bytes(value));
    if (std::all_of(bytes, bytes + length, [](unsigned char b) { return b < 0x80; })) {
        BSTR text = SysAllocStringLen(nullptr, UINT(length));
        std::copy(bytes, bytes + length, text);
        return text;
    }
    return SysAllocStringLen(static_cast<const OLECHAR*>(sqlite3_value_text16(value)),
                             UINT(sqlite3_value_bytes16(value) / 2));
}

// The floor's reading of the table: the SQLite C API stepping "SELECT * FROM Rows" and
// making every cell the VARIANT the program makes of it, the type of each column taken once
// from its declared type. Its primitives are the program's: each cell is one
// sqlite3_column_value, read with the connection locked once per row.
using FloorRows = std::vector<std::vector<VARIANT>>;
class FloorReader
{
  public:
    FloorReader(const std::string& database, int columns) : types_(size_t(columns), VT_EMPTY)
    {
        sqlite3_open_v2(database.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_prepare_v2(db_, "SELECT * FROM Rows", -1, &st_, nullptr);
        for (int c = 0; c < columns; ++c)
            types_[size_t(c)] = FloorTypeOfColumn(sqlite3_column_decltype(st_, c));
    }
    ~FloorReader()
    {
        sqlite3_finalize(st_);
        sqlite3_close(db_);
    }
    FloorReader(const FloorReader&) = delete;
    FloorReader& operator=(const FloorReader&) = delete;

    std::string Name(int column) const
    {
        const char* name = sqlite3_column_name(st_, column);
        return name ? name : "";
    }
    // Appends the next `count` rows (every row left when 0); false once no row is left.
    bool Read(FloorRows& rows, size_t count = 0)
    {
        sqlite3_mutex* lock = sqlite3_db_mutex(db_);
        for (size_t read = 0; !done_ && (!count || read < count); ++read) {
            if (sqlite3_step(st_) != SQLITE_ROW) {
                done_ = true;
                break;
            }
            std::vector<VARIANT>& row = rows.emplace_back(types_.size());
            sqlite3_mutex_enter(lock);
            for (size_t c = 0; c < types_.size(); ++c) {
                VARIANT& v = row[c];
                sqlite3_value* cell = sqlite3_column_value(st_, int(c));
                switch (v.vt = types_[c]) {
                case VT_I4:
                    v.lVal = sqlite3_value_int(cell);
                    break;
                case VT_DATE:
                    v.date = FloorDateOf(sqlite3_value_text(cell));
                    break;
                case VT_BSTR:
                    v.bstrVal = FloorTextOf(cell);
                    break;
                default:
                    v.dblVal = sqlite3_value_double(cell);
                    break;
                }
            }
            sqlite3_mutex_leave(lock);
        }
        return !done_;
    }

  private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* st_ = nullptr;
    std::vector<VARTYPE> types_;
    bool done_ = false;
};

inline void ClearFloorRows(FloorRows& rows)
{
    for (auto& row : rows)
        for (VARIANT& v : row)
            VariantClear(&v);
    rows.clear();
}

// The floor of reading the table: its first `limit` rows (every row when 0) read, all kept,
// then freed. Nothing else is timed with it.
inline void ReadRowsWithCApi(const std::string& database, int columns,
                             const std::function<void(const FloorRows&)>& held = {}, size_t limit = 0)
{
    FloorRows rows;
    FloorReader(database, columns).Read(rows, limit);
    benchmark::DoNotOptimize(rows.data());
    if (held)
        held(rows);
    ClearFloorRows(rows);
}

// Whether two values are the same: of one type, with the same bits or the same text.
inline bool SameValue(const VARIANT& a, const VARIANT& b)
{
    if (a.vt != b.vt)
        return false;
    switch (a.vt) {
    case VT_BSTR:
        return SysStringLen(a.bstrVal) == SysStringLen(b.bstrVal) &&
               std::equal(a.bstrVal, a.bstrVal + SysStringLen(a.bstrVal), b.bstrVal);
    case VT_I4:
        return a.lVal == b.lVal;
    case VT_EMPTY:
        return true;
    default:
        return a.llVal == b.llVal; // reals and dates, bit for bit
    }
}

// Whether every `step`-th row of the floor's values (and the last) is what `value` gives
// for it, checked outside any timing: the floor has to read the same values as the program.
template <class CellOf>
bool FloorReadsTheSame(const std::string& database, int columns, CellOf&& value, size_t step = 1009)
{
    bool same = true;
    ReadRowsWithCApi(database, columns, [&](const FloorRows& rows) {
        std::vector<size_t> checked;
        for (size_t r = 0; r < rows.size(); r += step)
            checked.push_back(r);
        if (!rows.empty())
            checked.push_back(rows.size() - 1);
        for (size_t r : checked)
            for (int c = 0; same && c < columns; ++c) {
                VARIANT made;
                VariantInit(&made);
                value(LONG(r), LONG(c), &made);
                same = SameValue(made, rows[r][size_t(c)]);
                VariantClear(&made);
            }
    });
    return same;
}

// The bytes the floor's values take on the heap (VARIANTs and their strings), measured on a
// read of its own, outside any timing.
inline size_t HeapOfRowsWithCApi(const std::string& database, int columns)
{
    ::malloc_trim(0);
    const size_t before = mallinfo2().uordblks;
    size_t held = 0;
    ReadRowsWithCApi(database, columns, [&](const auto&) { held = mallinfo2().uordblks - before; });
    return held;
}

struct SqliteRowsFixture {
    std::filesystem::path folder;
    std::string database;

    SqliteRowsFixture(const char* name, int rows, int columns, DWORD apartment,
                      std::initializer_list<const char*> modules)
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
        folder = mkdtemp(pattern.data());
        setenv("TESMOCAD_REGISTRY_DIR", folder.c_str(), 1);
        database = (folder / "rows.db").string();
        writeRows(rows, columns);

        CoInitializeEx(nullptr, apartment);
        for (const char* path : modules)
            registerModule(path);
    }
    ~SqliteRowsFixture()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

  private:
    void writeRows(int rows, int columns)
    {
        sqlite3* db = nullptr;
        sqlite3_open(database.c_str(), &db);
        std::string create = "CREATE TABLE Rows (";
        const char* types[] = {"LONG", "DOUBLE", "TEXT(20)", "DATETIME", "CURRENCY"};
        for (int c = 0; c < columns; ++c)
            create += (c ? ", c" : "c") + std::to_string(c) + " " + types[c % 5];
        sqlite3_exec(db, (create + ")").c_str(), nullptr, nullptr, nullptr);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        std::string insert = "INSERT INTO Rows VALUES (?";
        for (int c = 1; c < columns; ++c)
            insert += ", ?";
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, (insert + ")").c_str(), -1, &st, nullptr);
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                switch (c % 5) {
                case 0:
                    sqlite3_bind_int(st, c + 1, r);
                    break;
                case 1:
                    sqlite3_bind_double(st, c + 1, r * 0.5);
                    break;
                case 2:
                    sqlite3_bind_text(st, c + 1, ("Name " + std::to_string(r)).c_str(), -1, SQLITE_TRANSIENT);
                    break;
                case 3:
                    sqlite3_bind_text(st, c + 1, "2024-02-29T13:30:15", -1, SQLITE_STATIC);
                    break;
                default:
                    sqlite3_bind_double(st, c + 1, r * 1.25);
                    break;
                }
            }
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
};

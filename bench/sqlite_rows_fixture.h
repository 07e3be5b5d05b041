// The SQLite table the value-grid benchmarks read: rows x columns of numbers, money, dates and
// short texts, written once into a temporary folder that also holds the registry, with the
// COM modules the benchmark needs registered there.
#pragma once

#include "register_module.h"

#include "com/bstr.h"
#include "com/runtime.h"
#include "com/variant.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

// The floor of reading the table: the SQLite C API stepping "SELECT * FROM Rows" and making
// every cell the VARIANT it is (numbers as VT_R8, text as VT_BSTR), the type of each column
// taken once from the first row, all rows kept, then freed. Nothing else is timed with it.
inline void ReadRowsWithCApi(const std::string& database, int columns,
                             const std::function<void(const std::vector<std::vector<VARIANT>>&)>& held = {})
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM Rows", -1, &st, nullptr);
    std::vector<std::vector<VARIANT>> rows;
    std::vector<char> text(size_t(columns), 0);
    while (sqlite3_step(st) == SQLITE_ROW) {
        if (rows.empty())
            for (int c = 0; c < columns; ++c)
                text[size_t(c)] = sqlite3_column_type(st, c) == SQLITE_TEXT;
        std::vector<VARIANT>& row = rows.emplace_back(size_t(columns));
        for (int c = 0; c < columns; ++c) {
            VARIANT& v = row[size_t(c)];
            if (text[size_t(c)]) {
                v.vt = VT_BSTR;
                v.bstrVal = SysAllocStringLen(static_cast<const OLECHAR*>(sqlite3_column_text16(st, c)),
                                              UINT(sqlite3_column_bytes16(st, c) / 2));
            } else {
                v.vt = VT_R8;
                v.dblVal = sqlite3_column_double(st, c);
            }
        }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    benchmark::DoNotOptimize(rows.data());
    if (held)
        held(rows);
    for (auto& row : rows)
        for (VARIANT& v : row)
            VariantClear(&v);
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

// SQL through the SQLite C API: the connection's owner, prepared statements with their
// values bound by position, and a cache that keeps the store's statements prepared, since
// preparing costs more than running the short lookups the repository makes.
#pragma once

#include "repository_store.h"

#include <sqlite3.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace repository
{

[[noreturn]] void DatabaseFailure(sqlite3* db);

// Owns a connection from the moment sqlite3_open_v2 hands it out, also when that failed.
class Database
{
  public:
    Database() = default;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database() { sqlite3_close(db_); }
    sqlite3** out()
    {
        sqlite3_close(db_);
        db_ = nullptr;
        return &db_;
    }
    sqlite3* get() const { return db_; }
    operator sqlite3*() const { return db_; }

  private:
    sqlite3* db_ = nullptr;
};

// Prepared statements kept for reuse, by their SQL. A statement is lent out to one user at
// a time; a second user of the same SQL meanwhile gets one of its own.
class StatementCache
{
  public:
    explicit StatementCache(sqlite3* db) : db_(db) {}
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;
    ~StatementCache();
    sqlite3* db() const { return db_; }
    sqlite3_stmt* take(const std::string& sql);
    // Reset, its values cleared and kept.
    void give(const std::string& sql, sqlite3_stmt* statement);

  private:
    sqlite3* db_;
    std::unordered_multimap<std::string, sqlite3_stmt*> idle_;
};

class Statement
{
  public:
    // Prepared for this use only.
    Statement(sqlite3* db, const std::string& sql);
    // Lent by the cache, and given back.
    Statement(StatementCache& cache, const std::string& sql);
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    Statement& bind(const PropertyValue& value);
    Statement& bind(int64_t number) { return bind(PropertyValue(number)); }
    Statement& bind(const std::string& text) { return bind(PropertyValue(text)); }
    Statement& bindBlob(const std::vector<unsigned char>& bytes);
    // True while a row is there.
    bool step();
    void run() { step(); }
    int64_t integer(int column) const { return sqlite3_column_int64(statement_, column); }
    std::string text(int column) const;
    std::vector<unsigned char> blob(int column) const;
    PropertyValue value(int column) const;

  private:
    sqlite3* db_;
    StatementCache* cache_ = nullptr;
    std::string sql_;
    sqlite3_stmt* statement_ = nullptr;
    int bound_ = 0;
};

void Exec(sqlite3* db, const char* sql);

// BEGIN IMMEDIATE ... COMMIT: the write lock taken before anything is read, rolled back when
// left by an exception.
class WriteTransaction
{
  public:
    explicit WriteTransaction(sqlite3* db) : db_(db) { Exec(db, "BEGIN IMMEDIATE"); }
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;
    ~WriteTransaction()
    {
        if (!done_)
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    void commit()
    {
        Exec(db_, "COMMIT");
        done_ = true;
    }

  private:
    sqlite3* db_;
    bool done_ = false;
};

} // namespace repository

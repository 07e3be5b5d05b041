/*
 * Wraps the SQLite C API for the store. DatabaseFailure turns the connection's last error into a
 * StoreError. StatementCache lends out prepared statements keyed by their SQL and takes them back
 * reset. A Statement either prepares its own statement or borrows one from a cache, then binds
 * values by position, steps through rows and reads columns. A borrowed statement returns to its
 * cache in the destructor, so a Statement must not outlive that cache. Exec runs SQL that yields
 * no rows.
 */
#include "statement.h"

namespace repository
{

void DatabaseFailure(sqlite3* db)
{
    const int code = sqlite3_extended_errcode(db);
    const std::string text = std::string("The repository database failed: ") + sqlite3_errmsg(db);
    // An extended code carries a sub-kind above its low byte, so comparing the low byte as well
    // catches every read-only variant as AccessDenied.
    if (code == SQLITE_READONLY || (code & 0xFF) == SQLITE_READONLY)
        throw StoreError(Failure::AccessDenied,
                         "The repository is read-only here: nothing can be stored in it.");
    throw StoreError(Failure::Io, text);
}

StatementCache::~StatementCache()
{
    for (auto& [sql, statement] : idle_)
        sqlite3_finalize(statement);
}

sqlite3_stmt* StatementCache::take(const std::string& sql)
{
    // An idle copy leaves the map while it is lent, so two users of the same SQL never share one
    // statement.
    if (const auto kept = idle_.find(sql); kept != idle_.end()) {
        sqlite3_stmt* statement = kept->second;
        idle_.erase(kept);
        return statement;
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(db_, sql.c_str(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &statement,
                           nullptr) != SQLITE_OK)
        DatabaseFailure(db_);
    return statement;
}

void StatementCache::give(const std::string& sql, sqlite3_stmt* statement)
{
    // Resetting and clearing before storing means the next taker finds no row in progress and no
    // values left from this use.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    // Queries whose conditions clients write differ without end: only a few of each are kept.
    if (idle_.count(sql) >= 2 || idle_.size() >= 256) {
        // For example, with two idle copies of one query already kept, a third one given back is
        // finalized rather than stored.
        sqlite3_finalize(statement);
        return;
    }
    idle_.emplace(sql, statement);
}

Statement::Statement(sqlite3* db, const std::string& sql) : db_(db)
{
    if (sqlite3_prepare_v2(db, sql.c_str(), int(sql.size()), &statement_, nullptr) != SQLITE_OK)
        DatabaseFailure(db);
}

Statement::Statement(StatementCache& cache, const std::string& sql)
    : db_(cache.db()), cache_(&cache), sql_(sql), statement_(cache.take(sql))
{
}

Statement::~Statement()
{
    if (cache_)
        cache_->give(sql_, statement_);
    else
        sqlite3_finalize(statement_);
}

Statement& Statement::bind(const PropertyValue& value)
{
    // Parameters are numbered from 1 in the order of the bind calls. The counter is never reset,
    // so a Statement binds one set of values.
    ++bound_;
    if (const auto* number = std::get_if<int64_t>(&value))
        sqlite3_bind_int64(statement_, bound_, *number);
    else {
        const auto& text = std::get<std::string>(value);
        // SQLITE_TRANSIENT makes SQLite copy the text, so the string may go away once bind
        // returns.
        sqlite3_bind_text(statement_, bound_, text.data(), int(text.size()), SQLITE_TRANSIENT);
    }
    return *this;
}

Statement& Statement::bindBlob(const std::vector<unsigned char>& bytes)
{
    sqlite3_bind_blob(statement_, ++bound_, bytes.data(), int(bytes.size()), SQLITE_TRANSIENT);
    return *this;
}

bool Statement::step()
{
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // A constraint violation while stepping is reported as a name clash. Other errors go through
    // DatabaseFailure, which always throws.
    if (rc == SQLITE_CONSTRAINT)
        throw StoreError(Failure::NameExists, "An object of that name is already in the folder.");
    DatabaseFailure(db_);
}

std::string Statement::text(int column) const
{
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    // A NULL column gives a null pointer and so an empty string. The byte count keeps any embedded
    // zero bytes.
    return bytes ? std::string(bytes, size_t(sqlite3_column_bytes(statement_, column))) : std::string();
}

std::vector<unsigned char> Statement::blob(int column) const
{
    const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(statement_, column));
    return bytes ? std::vector<unsigned char>(bytes, bytes + sqlite3_column_bytes(statement_, column))
                 : std::vector<unsigned char>();
}

PropertyValue Statement::value(int column) const
{
    // Any column not of integer type, NULL included, comes back as text, so a NULL reads as an
    // empty string.
    if (sqlite3_column_type(statement_, column) == SQLITE_INTEGER)
        return integer(column);
    return text(column);
}

void Exec(sqlite3* db, const char* sql)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        // The message from sqlite3_exec is freed unread, because DatabaseFailure takes the error
        // from the connection instead.
        sqlite3_free(message);
        DatabaseFailure(db);
    }
}

} // namespace repository

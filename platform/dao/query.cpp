/*
 * Implements Query over either a statement borrowed from the connection's cache or one it owns, as
 * chosen by prepareKept. Binding resets a statement that has been stepped, next resets it when the
 * rows run out, and run resets it after running. One Query can therefore be bound and run
 * repeatedly. A borrowed statement goes back to the connection on destruction, while an owned one
 * is destroyed with the Query.
 */
#include "dao/query.h"

#include "dao/connection.h"
#include "values.h"

#include <sqlite3.h>

namespace dao
{

// statement_ points at the cached statement or at the owned one. handle_ keeps its SQLite handle
// for the inline column readers.
Query::Query(std::shared_ptr<detail::Connection> conn, detail::Statement* cached,
             std::unique_ptr<detail::Statement> own)
    : conn_(std::move(conn)), statement_(cached ? cached : own.get()), handle_(statement_->handle()),
      own_(std::move(own))
{
}

Query::~Query()
{
    // Only a borrowed statement is released. A moved-from Query has a null statement_ and releases
    // nothing.
    if (statement_ && !own_)
        conn_->release(statement_);
}

Query::Query(Query&& other) noexcept
    : conn_(std::move(other.conn_)), statement_(other.statement_), handle_(other.handle_),
      own_(std::move(other.own_)), stepped_(other.stepped_)
{
    // Nulling the source's pointer keeps its destructor from releasing the statement a second
    // time.
    other.statement_ = nullptr;
}

void Query::bindNull(int index)
{
    rewind();
    if (sqlite3_bind_null(statement_->handle(), index) != SQLITE_OK)
        conn_->fail(QStringLiteral("Cannot bind parameter %1").arg(index), statement_->sql());
}

void Query::bind(int index, qint64 value)
{
    rewind();
    if (sqlite3_bind_int64(statement_->handle(), index, value) != SQLITE_OK)
        conn_->fail(QStringLiteral("Cannot bind parameter %1").arg(index), statement_->sql());
}

void Query::bind(int index, double value)
{
    rewind();
    if (sqlite3_bind_double(statement_->handle(), index, value) != SQLITE_OK)
        conn_->fail(QStringLiteral("Cannot bind parameter %1").arg(index), statement_->sql());
}

void Query::bind(int index, const QString& value)
{
    rewind();
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, because utf8 is destroyed when this function
    // returns.
    if (sqlite3_bind_text64(statement_->handle(), index, utf8.constData(), sqlite3_uint64(utf8.size()),
                            SQLITE_TRANSIENT, SQLITE_UTF8) != SQLITE_OK)
        conn_->fail(QStringLiteral("Cannot bind parameter %1").arg(index), statement_->sql());
}

void Query::bind(int index, const QVariant& value)
{
    rewind();
    statement_->bind(index, value);
}

int Query::parameterCount() const
{
    return sqlite3_bind_parameter_count(statement_->handle());
}

void Query::rewind()
{
    // Values can be bound only to a statement that is not under way.
    if (stepped_) {
        sqlite3_reset(statement_->handle());
        stepped_ = false;
    }
}

bool Query::next()
{
    stepped_ = true;
    if (statement_->step())
        return true;
    rewind();
    return false;
}

int Query::run()
{
    sqlite3* db = conn_->handle();
    const sqlite3_int64 before = sqlite3_total_changes64(db);
    stepped_ = true;
    statement_->run();
    rewind();
    // Counts changes as Database::Execute does. When the total did not move the result is 0, so a
    // statement that changed nothing never reports an earlier statement's count.
    return sqlite3_total_changes64(db) == before ? 0 : sqlite3_changes(db);
}

int Query::columnCount() const
{
    return statement_->columnCount();
}

void Query::checkColumn(int column) const
{
    if (column < 0 || column >= columnCount())
        throw Error(QStringLiteral("No column number %1 in a statement of %2 columns: %3")
                        .arg(column)
                        .arg(columnCount())
                        .arg(statement_->sql()));
}

QString Query::columnName(int column) const
{
    checkColumn(column);
    return QString::fromUtf8(sqlite3_column_name(statement_->handle(), column));
}

// Compares UTF-8 bytes exactly, so 'Name' does not find 'name'. Unlike columnName, it never
// throws.
int Query::columnIndex(const QString& name) const
{
    const QByteArray wanted = name.toUtf8();
    for (int i = 0; i < columnCount(); ++i)
        if (wanted == sqlite3_column_name(handle_, i))
            return i;
    return -1;
}

DataType Query::columnType(int column) const
{
    checkColumn(column);
    const char* declared = sqlite3_column_decltype(statement_->handle(), column);
    return dataTypeFromDeclared(declared ? QString::fromUtf8(declared) : QString());
}

QVariant Query::stored(int column) const
{
    checkColumn(column);
    return statement_->column(column);
}

QVariant Query::value(int column) const
{
    checkColumn(column);
    // The raw value is converted by the column's declared field type; a failure names the column.
    return detail::fromStored(statement_->column(column), columnType(column), columnName(column));
}

namespace detail
{

// Takes the cached statement when takeCached offers it and otherwise prepares a private one, so
// two live Queries of one text never share a statement.
Query prepareKept(std::shared_ptr<Connection> conn, const QString& sql)
{
    if (Statement* cached = conn->takeCached(sql))
        return Query(std::move(conn), cached, nullptr);
    auto own = std::make_unique<Statement>(*conn, sql);
    return Query(std::move(conn), nullptr, std::move(own));
}

} // namespace detail

} // namespace dao

// One SQLite connection per database file, shared by every Database that opens it,
// and the prepared-statement wrapper that all SQL of this layer goes through.
#pragma once

#include "dao.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace dao::detail
{

class Statement;

// A connection serves one thread at a time: the program does all its database work on one
// thread, so SQLite takes no lock of its own on each call.
class Connection
{
  public:
    // Opens the existing file at `canonicalPath` with `access`; never creates one.
    Connection(const QString& canonicalPath, Access access);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* handle() const { return db_; }
    const QString& path() const { return path_; }

    // Nesting depth of BeginTrans on this connection, whichever Database began it.
    int transactionDepth = 0;
    // Added to by every statement on this connection as it steps.
    mutable StatementCounts counts;

    // Raises an Error carrying SQLite's last message, the context and the statement.
    [[noreturn]] void fail(const QString& context, const QString& sql = {}) const;

    // The kept statement of `sql`, prepared on first use, marked in use; nullptr while it is
    // in use already. release() resets it, clears its values and marks it free again.
    Statement* takeCached(const QString& sql);
    void release(Statement* statement);

  private:
    void open(const QString& canonicalPath, Access access, bool asOnDisk);
    void close();

    struct Cached {
        std::unique_ptr<Statement> statement;
        bool inUse = false;
    };
    std::unordered_map<QString, Cached> cache_;

    sqlite3* db_ = nullptr;
    QString path_;
};

// The shared connection of a file: the one already open in this process, or a new one.
std::shared_ptr<Connection> sharedConnection(const QString& canonicalPath, Access access);

// A single prepared statement. Text that holds more than one statement is refused, so
// nothing pasted into it can run a second command.
class Statement
{
  public:
    Statement(const Connection& conn, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Binds `params` to the ?-placeholders in order; their number must match.
    void bindAll(const QVariantList& params);
    void bind(int index, const QVariant& value); // index from 1
    // Steps once; true while a row is available.
    bool step();
    // Runs to completion, ignoring rows.
    void run();

    int columnCount() const;
    QVariant column(int index) const; // raw stored value: qint64, double, QString, QByteArray or null
    sqlite3_stmt* handle() const { return stmt_; }
    const QString& sql() const { return sql_; }

  private:
    const Connection& conn_;
    sqlite3_stmt* stmt_ = nullptr;
    QString sql_;
};

// The connection's kept statement of `sql` when it is free, else one of its own; the kept
// one goes back to the connection with the Query.
Query prepareKept(std::shared_ptr<Connection> conn, const QString& sql);

// Wraps a name as an SQL identifier ("a""b"), for table and column names only.
QString quoteIdentifier(const QString& name);

} // namespace dao::detail

/*
 * Opens SQLite connections, shares them per file and access, and wraps prepared statements for the
 * rest of the database layer. A Connection opens the file through a URI, retries a failed
 * read-only open as immutable, and keeps a per-SQL cache of prepared statements that it lends to
 * one user at a time until release(). sharedConnection hands out one Connection per path and
 * access while any holder keeps it alive. Statements bind QVariants, step while adding to the
 * connection's counts, and read columns back. Every failure is raised as dao::Error, with its
 * cause taken from SQLite's error code.
 */
#include "dao/connection.h"

#include "userfile/user_file_store.h"
#include "values.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QUrl>

#include <sqlite3.h>

namespace dao::detail
{

namespace
{

// Long enough for another process finishing a write to the same file.
constexpr int busyTimeoutMs = 5000;

// A null handle means sqlite3_open_v2 could not even allocate one, so there is no message to ask
// for.
QString sqliteMessage(sqlite3* db)
{
    return QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory");
}

// The extended code carries the primary code in its low byte: SQLITE_IOERR_WRITE (10 | 3<<8 = 778)
// & 0xff gives 10, SQLITE_IOERR, so the result is NotWritable.
Error::Cause causeOf(sqlite3* db)
{
    switch (db ? sqlite3_extended_errcode(db) & 0xff : SQLITE_NOMEM) {
    case SQLITE_FULL:
        return Error::Cause::DiskFull;
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_IOERR:
        return Error::Cause::NotWritable;
    default:
        return Error::Cause::Other;
    }
}

void runStatement(const Connection& conn, const char* sql)
{
    Statement st(conn, QString::fromLatin1(sql));
    st.run();
}

} // namespace

// Only a read-only open gets a second try, as immutable; a read-write failure propagates
// unchanged.
Connection::Connection(const QString& canonicalPath, Access access) : path_(canonicalPath)
{
    try {
        open(canonicalPath, access, false);
    } catch (const Error&) {
        // A database in write-ahead-log mode cannot be read from a read-only folder without
        // its shared-memory file; it is read as it stands on disk then, which needs none.
        if (access != Access::ReadOnly)
            throw;
        open(canonicalPath, access, true);
    }
}

void Connection::open(const QString& canonicalPath, Access access, bool asOnDisk)
{
    // NOMUTEX relies on the one-thread-per-connection rule that the header states.
    int flags = SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI;
    flags |= access == Access::ReadWrite ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
    // As a URI so that the file can be read as it stands; the path is escaped, never interpreted.
    QByteArray uri = "file:" + QUrl::toPercentEncoding(canonicalPath, "/");
    if (asOnDisk)
        uri += "?immutable=1";
    // The program's own database, written in place with its journals (the tests' file watch).
    if (access == Access::ReadWrite)
        userfile::DeclareStore(canonicalPath.toStdString());
    const int rc = sqlite3_open_v2(uri.constData(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        // The message and cause are read before close(), which sets db_ to null.
        const QString message = sqliteMessage(db_);
        const Error::Cause cause = causeOf(db_);
        close();
        throw Error(QStringLiteral("Cannot open database %1: %2").arg(canonicalPath, message), cause);
    }
    // Extended codes are switched on for causeOf, which masks them back to the primary code.
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, busyTimeoutMs);
    try {
        // The first statement also proves that the file is a database at all.
        runStatement(*this, "SELECT count(*) FROM sqlite_master");
        if (access == Access::ReadWrite) {
            runStatement(*this, "PRAGMA journal_mode=WAL");
            // With the write-ahead log a commit stays atomic and consistent without waiting
            // for the disk each time; only the last commits before a power cut can be lost.
            runStatement(*this, "PRAGMA synchronous=NORMAL");
        }
        runStatement(*this, "PRAGMA foreign_keys=OFF");
    } catch (...) {
        // Closing here leaves db_ null, so the constructor's retry can open again into the same
        // member.
        close();
        throw;
    }
}

void Connection::close()
{
    // The cached statements are finalized first, while the handle they were prepared on is still
    // open.
    cache_.clear();
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

Connection::~Connection()
{
    cache_.clear(); // statements are finalized before their connection goes
    if (db_)
        sqlite3_close_v2(db_); // an open transaction is rolled back by the close
}

void Connection::fail(const QString& context, const QString& sql) const
{
    QString message = QStringLiteral("%1: %2 (database %3)").arg(context, sqliteMessage(db_), path_);
    if (!sql.isEmpty())
        message += QStringLiteral(" in statement: %1").arg(sql);
    throw Error(message, causeOf(db_));
}

Statement* Connection::takeCached(const QString& sql)
{
    // operator[] inserts an empty entry on a first lookup; if preparing fails, the entry is erased
    // again so that no entry without a statement stays behind.
    Cached& entry = cache_[sql];
    // A statement that is still stepping must not be reset under its user; the caller has to
    // prepare its own.
    if (entry.inUse)
        return nullptr;
    if (!entry.statement) {
        try {
            entry.statement = std::make_unique<Statement>(*this, sql);
        } catch (...) {
            cache_.erase(sql);
            throw;
        }
    }
    entry.inUse = true;
    return entry.statement.get();
}

void Connection::release(Statement* statement)
{
    // The reset and clear happen for any statement passed in, so it can be used again.
    sqlite3_reset(statement->handle());
    sqlite3_clear_bindings(statement->handle());
    const auto entry = cache_.find(statement->sql());
    // The pointer check means a caller's own statement with the same SQL does not free the kept
    // one.
    if (entry != cache_.end() && entry->second.statement.get() == statement)
        entry->second.inUse = false;
}

std::shared_ptr<Connection> sharedConnection(const QString& canonicalPath, Access access)
{
    static QMutex mutex;
    static QHash<QString, std::weak_ptr<Connection>> open;
    QMutexLocker lock(&mutex);
    // The key puts the access before the path, so "0:/x.db" (ReadWrite) and "1:/x.db" (ReadOnly)
    // get separate connections.
    const QString key = QString::number(int(access)) + QLatin1Char(':') + canonicalPath;
    // A weak_ptr lets the connection close with its last holder; an expired entry is replaced on
    // the next open.
    if (auto existing = open.value(key).lock())
        return existing;
    auto conn = std::make_shared<Connection>(canonicalPath, access);
    open.insert(key, conn);
    return conn;
}

Statement::Statement(const Connection& conn, const QString& sql) : conn_(conn), sql_(sql)
{
    const QByteArray text = sql.toUtf8();
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(conn.handle(), text.constData(), int(text.size()), &stmt_, &tail) != SQLITE_OK)
        conn.fail(QStringLiteral("Cannot prepare statement"), sql);
    // SQLite returns no statement, and no error, for text made only of blanks or comments.
    if (!stmt_)
        throw Error(QStringLiteral("Empty statement (database %1): \"%2\"").arg(conn.path(), sql));

    // Whatever follows the first statement must be blanks or comments only.
    const char* end = text.constData() + text.size();
    if (tail && tail < end) {
        sqlite3_stmt* next = nullptr;
        const int rc = sqlite3_prepare_v2(conn.handle(), tail, int(end - tail), &next, nullptr);
        // If prepare succeeds with a null statement, the remaining text held only blanks or
        // comments.
        sqlite3_finalize(next);
        if (rc != SQLITE_OK || next) {
            // A constructor that throws never reaches its destructor, so the handle is finalized
            // here.
            sqlite3_finalize(stmt_);
            stmt_ = nullptr;
            throw Error(QStringLiteral("Only one statement may be run at a time (database %1): %2")
                            .arg(conn.path(), sql));
        }
    }
}

Statement::~Statement()
{
    sqlite3_finalize(stmt_);
}

void Statement::bindAll(const QVariantList& params)
{
    const int expected = sqlite3_bind_parameter_count(stmt_);
    if (expected != params.size())
        throw Error(QStringLiteral("The statement takes %1 parameters but %2 were given (database %3): %4")
                        .arg(expected)
                        .arg(params.size())
                        .arg(conn_.path(), sql_));
    for (int i = 0; i < params.size(); ++i)
        bind(i + 1, params[i]);
}

void Statement::bind(int index, const QVariant& value)
{
    // After toBindable, four types get their own binding and every other type is bound as its
    // string text.
    const QVariant v = toBindable(value);
    int rc = SQLITE_OK;
    switch (v.typeId()) {
    case QMetaType::UnknownType:
        rc = sqlite3_bind_null(stmt_, index);
        break;
    case QMetaType::LongLong:
        rc = sqlite3_bind_int64(stmt_, index, v.toLongLong());
        break;
    case QMetaType::Double:
        rc = sqlite3_bind_double(stmt_, index, v.toDouble());
        break;
    case QMetaType::QByteArray: {
        const QByteArray bytes = v.toByteArray();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, because `bytes` and `utf8` are destroyed
        // at the end of their case.
        rc = sqlite3_bind_blob64(stmt_, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                                 SQLITE_TRANSIENT);
        break;
    }
    default: {
        const QByteArray utf8 = v.toString().toUtf8();
        rc = sqlite3_bind_text64(stmt_, index, utf8.constData(), sqlite3_uint64(utf8.size()),
                                 SQLITE_TRANSIENT, SQLITE_UTF8);
        break;
    }
    }
    if (rc != SQLITE_OK)
        conn_.fail(QStringLiteral("Cannot bind parameter %1").arg(index), sql_);
}

bool Statement::step()
{
    const int rc = sqlite3_step(stmt_);
    // The reset flag 1 makes each read return only the steps since the last read, so adding them
    // up counts nothing twice.
    conn_.counts.fullScanSteps += sqlite3_stmt_status(stmt_, SQLITE_STMTSTATUS_FULLSCAN_STEP, 1);
    if (rc == SQLITE_ROW) {
        ++conn_.counts.rowsReturned;
        return true;
    }
    if (rc == SQLITE_DONE)
        return false;
    // fail() never returns, so no value has to follow it.
    conn_.fail(QStringLiteral("Statement failed"), sql_);
}

void Statement::run()
{
    while (step()) {
    }
}

int Statement::columnCount() const
{
    return sqlite3_column_count(stmt_);
}

QVariant Statement::column(int index) const
{
    switch (sqlite3_column_type(stmt_, index)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(stmt_, index)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt_, index));
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
        // Text is read by its byte count, so an embedded NUL does not cut it short.
        return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(stmt_, index)));
    }
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt_, index));
        return QVariant(QByteArray(data, sqlite3_column_bytes(stmt_, index)));
    }
    default:
        // SQLITE_NULL gives an invalid QVariant, the layer's Null.
        return QVariant();
    }
}

QString quoteIdentifier(const QString& name)
{
    QString quoted = name;
    // Doubling each quote keeps the name one identifier: a"b becomes "a""b".
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace dao::detail

/*
 * Implements the Database interface over a SQLite connection obtained from
 * detail::sharedConnection. OpenDatabase checks the file and wraps the connection for its
 * canonical path in a SqliteDatabase, which keeps the path as given for its name. Table names and
 * SELECTs become TableRecordset or Dynaset objects holding the same connection, while Execute and
 * Prepare run SQL directly. Schema changes build CREATE TABLE and ALTER TABLE text from FieldInfo
 * through columnDefinition. Transactions nest through the connection's transactionDepth: the
 * outermost level is a real BEGIN/COMMIT and inner levels are savepoints named by depth, so
 * BeginTrans must be paired in order with CommitTrans or Rollback.
 */
#include "dao.h"
#include "dao/connection.h"
#include "dao/query.h"
#include "dynaset.h"
#include "schema.h"
#include "table_recordset.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <sqlite3.h>

namespace dao
{

namespace
{

using detail::Connection;
using detail::quoteIdentifier;
using detail::Statement;

// Builds one column clause for CREATE TABLE or ALTER TABLE ADD COLUMN. An autoincrement field
// returns at once as INTEGER PRIMARY KEY AUTOINCREMENT, skipping its declared type, collation and
// NOT NULL. A required Text field named Name gives the quoted name, the type from declaredTypeFor,
// then COLLATE NOCASE NOT NULL.
QString columnDefinition(const FieldInfo& field)
{
    QString definition = quoteIdentifier(field.name) + QLatin1Char(' ');
    if (field.autoIncrement)
        return definition + QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    definition += declaredTypeFor(field.type, field.size);
    // Text and Memo columns compare without regard to ASCII case, so equality and ordering on them
    // ignore case.
    if (field.type == DataType::Text || field.type == DataType::Memo)
        definition += QStringLiteral(" COLLATE NOCASE");
    if (field.required)
        definition += QStringLiteral(" NOT NULL");
    return definition;
}

// Names are keyed by the depth at which the savepoint was opened. BeginTrans at depth 1 opens
// dao_nested_1, and CommitTrans or Rollback at depth 2 address depth - 1, which is the same name.
QString savepointName(int depth)
{
    return QStringLiteral("dao_nested_%1").arg(depth);
}

class SqliteDatabase final : public Database
{
  public:
    SqliteDatabase(std::shared_ptr<Connection> conn, QString name)
        : conn_(std::move(conn)), name_(std::move(name))
    {
    }

    QString Name() const override { return name_; }

    std::unique_ptr<Recordset> OpenTable(const QString& table) override
    {
        return std::make_unique<detail::TableRecordset>(conn_, table);
    }

    std::unique_ptr<Recordset> OpenRecordset(const QString& sqlOrName, const QVariantList& params) override
    {
        // A single token with no whitespace, semicolon, parenthesis or quote may be a table or
        // view name. ' Parcels ' matches, but 'SELECT * FROM x' does not. When findTable does not
        // know the token, the text is handed to Dynaset unchanged as SQL.
        static const QRegularExpression bareName(QStringLiteral("^\\s*[^\\s;()'\"]+\\s*$"));
        if (bareName.match(sqlOrName).hasMatch()) {
            if (const auto table = detail::findTable(*conn_, sqlOrName.trimmed()))
                return std::make_unique<detail::Dynaset>(
                    conn_, QStringLiteral("SELECT * FROM %1").arg(quoteIdentifier(*table)), params);
        }
        return std::make_unique<detail::Dynaset>(conn_, sqlOrName, params);
    }

    // Row-returning statements are refused before any value is bound or any step taken, so a
    // SELECT is never run with its rows dropped.
    int Execute(const QString& sql, const QVariantList& params) override
    {
        Statement st(*conn_, sql);
        if (st.columnCount() > 0)
            throw Error(
                QStringLiteral("Execute runs no statement that returns rows; open a recordset instead "
                               "(database %1): %2")
                    .arg(conn_->path(), sql));
        st.bindAll(params);
        const sqlite3_int64 before = sqlite3_total_changes64(conn_->handle());
        st.run();
        // changes() keeps the count of the last INSERT/UPDATE/DELETE, so other
        // statements would report it again.
        if (sqlite3_total_changes64(conn_->handle()) == before)
            return 0;
        // This is reached only when this run changed rows, so sqlite3_changes reports this
        // statement's count. A DELETE of 3 rows returns 3.
        return sqlite3_changes(conn_->handle());
    }

    // Returns the connection's cached statement for this text when it is free, and otherwise a
    // private one.
    Query Prepare(const QString& sql) override { return prepareKept(conn_, sql); }

    // Lists tables and views alike in sqlite_master rowid order. This includes SQLite's internal
    // tables, such as sqlite_sequence, when they exist.
    QStringList TableNames() const override
    {
        Statement st(*conn_, QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table','view') "
                                            "ORDER BY rowid"));
        QStringList names;
        while (st.step())
            names << st.column(0).toString();
        return names;
    }

    // Returns a copy of the counters kept on the connection, which every object holding this
    // connection updates.
    StatementCounts Counts() const override { return conn_->counts; }

    bool HasTable(const QString& name) const override { return detail::findTable(*conn_, name).has_value(); }

    std::vector<FieldInfo> Fields(const QString& table) const override
    {
        // Fields come from the table's declared schema through readTable, not from running a
        // query.
        return detail::readTable(*conn_, table).fields;
    }

    void CreateTable(const QString& table, const std::vector<FieldInfo>& fields) override
    {
        QStringList columns;
        for (const FieldInfo& field : fields)
            columns << columnDefinition(field);
        // Each field becomes a clause from columnDefinition, joined in the given order. The table
        // name is quoted, so it is taken literally.
        Statement st(*conn_, QStringLiteral("CREATE TABLE %1 (%2)")
                                 .arg(quoteIdentifier(table), columns.join(QLatin1String(", "))));
        st.run();
    }

    void CreateField(const QString& table, const FieldInfo& field) override
    {
        // The ALTER names the table as readTable reports it, not as the caller spelled it.
        const QString realName = detail::readTable(*conn_, table).name;
        Statement st(*conn_, QStringLiteral("ALTER TABLE %1 ADD COLUMN %2")
                                 .arg(quoteIdentifier(realName), columnDefinition(field)));
        st.run();
    }

    // Depth 0 starts the real transaction, and each deeper call opens a savepoint named for the
    // current depth. Three calls run BEGIN IMMEDIATE, SAVEPOINT dao_nested_1 and SAVEPOINT
    // dao_nested_2, leaving depth 3. Depth rises only after run returns, so if it throws the depth
    // is unchanged.
    void BeginTrans() override
    {
        int& depth = conn_->transactionDepth;
        // IMMEDIATE takes the write lock at once, so a transaction never fails half-way
        // because another writer got in first.
        run(depth == 0 ? QStringLiteral("BEGIN IMMEDIATE")
                       : QStringLiteral("SAVEPOINT ") + savepointName(depth));
        ++depth;
    }

    void CommitTrans() override
    {
        int& depth = conn_->transactionDepth;
        requireTransaction(QStringLiteral("CommitTrans"));
        // Autocommit being back on while depth is nonzero means SQLite ended the transaction
        // itself. Depth is reset so the next BeginTrans starts a real transaction, and the commit
        // is reported as failed.
        if (sqlite3_get_autocommit(conn_->handle())) {
            depth = 0;
            throw Error(QStringLiteral("CommitTrans: the database already rolled the transaction back (%1)")
                            .arg(conn_->path()));
        }
        // At depth 3 this releases dao_nested_2, the savepoint opened when depth was 2. Only depth
        // 1 runs the real COMMIT.
        run(depth == 1 ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE ") + savepointName(depth - 1));
        --depth;
    }

    void Rollback() override
    {
        int& depth = conn_->transactionDepth;
        requireTransaction(QStringLiteral("Rollback"));
        if (sqlite3_get_autocommit(conn_->handle())) {
            depth = 0; // the database already rolled everything back
            return;
        }
        if (depth == 1) {
            run(QStringLiteral("ROLLBACK"));
        } else {
            // ROLLBACK TO leaves the savepoint open, so it is released afterwards to drop it; the
            // enclosing transaction stays active.
            run(QStringLiteral("ROLLBACK TO ") + savepointName(depth - 1));
            run(QStringLiteral("RELEASE ") + savepointName(depth - 1));
        }
        --depth;
    }

  private:
    void run(const QString& sql)
    {
        Statement st(*conn_, sql);
        st.run();
    }

    // A commit or rollback at depth 0 is reported before SQLite is touched.
    void requireTransaction(const QString& operation) const
    {
        if (conn_->transactionDepth == 0)
            throw Error(QStringLiteral("%1 without BeginTrans (database %2)").arg(operation, conn_->path()));
    }

    std::shared_ptr<Connection> conn_;
    QString name_;
};

} // namespace

// The connect string is ignored. The file must already exist as a regular file, and a zero-byte
// file is accepted only for writing. The connection is requested by canonical path, so differently
// spelled paths to one file reach sharedConnection with the same key.
std::shared_ptr<Database> OpenDatabase(const QString& path, const QString& /*connect: no passwords*/,
                                       Access access)
{
    const QFileInfo file(path);
    if (path.isEmpty() || !file.isFile())
        throw Error(QStringLiteral("Database file not found: %1").arg(path));
    // An empty file opened for writing becomes an empty database; one only to be read has
    // nothing to give.
    if (access == Access::ReadOnly && file.size() == 0)
        throw Error(QStringLiteral("Database file is empty: %1").arg(path));
    return std::make_shared<SqliteDatabase>(detail::sharedConnection(file.canonicalFilePath(), access), path);
}

} // namespace dao

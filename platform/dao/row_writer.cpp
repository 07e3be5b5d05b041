/*
 * Builds INSERT, UPDATE and DELETE statements for one table, binds every value positionally and
 * picks rows by rowid alone. Each method prepares its SQL through prepareKept, binds in the order
 * of the ColumnValues it is given, then runs it. update and remove treat a run that changes
 * nothing as a row that is gone and throw an Error naming the table and database path.
 */
#include "row_writer.h"

#include "dao/query.h"

#include <QStringList>

#include <sqlite3.h>

namespace dao::detail
{

RowWriter::RowWriter(std::shared_ptr<Connection> conn, QString table)
    : conn_(std::move(conn)), table_(std::move(table))
{
}

qint64 RowWriter::insert(const ColumnValues& values) const
{
    QString sql = QStringLiteral("INSERT INTO %1").arg(quoteIdentifier(table_));
    if (values.empty()) {
        // SQLite has no syntax for an empty column list, so a row with no given values is inserted
        // with DEFAULT VALUES.
        sql += QStringLiteral(" DEFAULT VALUES");
    } else {
        QStringList names, marks;
        for (const auto& [name, value] : values) {
            names << quoteIdentifier(name);
            marks << QStringLiteral("?");
        }
        sql += QStringLiteral(" (%1) VALUES (%2)")
                   .arg(names.join(QLatin1String(", ")), marks.join(QLatin1String(", ")));
    }
    Query st = prepareKept(conn_, sql);
    // Placeholders are numbered from 1 in the order the names were listed, so {("a",1),("b",2)}
    // gives ("a", "b") VALUES (?, ?) with 1 bound to the first mark.
    for (int i = 0; i < int(values.size()); ++i)
        st.bind(i + 1, values[i].second);
    st.run();
    // Read straight after run on the same connection handle; for a table with an INTEGER PRIMARY
    // KEY this is also that key's value.
    return sqlite3_last_insert_rowid(conn_->handle());
}

void RowWriter::update(qint64 rowid, const ColumnValues& values) const
{
    QStringList assignments;
    for (const auto& [name, value] : values)
        assignments << quoteIdentifier(name) + QStringLiteral(" = ?");
    // Even with nothing to change the row must still exist.
    const QString sql =
        values.empty()
            ? QStringLiteral("UPDATE %1 SET rowid = rowid WHERE rowid = ?").arg(quoteIdentifier(table_))
            : QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?")
                  .arg(quoteIdentifier(table_), assignments.join(QLatin1String(", ")));
    Query st = prepareKept(conn_, sql);
    int index = 1;
    for (const auto& [name, value] : values)
        st.bind(index++, value);
    // The rowid takes the mark after the assignments: with two columns it is bound at index 3,
    // with none at index 1.
    st.bind(index, rowid);
    // The no-op SET rowid = rowid still counts the matched row as changed, so zero here means only
    // that no row had this rowid.
    if (st.run() == 0)
        throw Error(QStringLiteral("The record of table %1 no longer exists (database %2)")
                        .arg(table_, conn_->path()));
}

void RowWriter::remove(qint64 rowid) const
{
    Query st =
        prepareKept(conn_, QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoteIdentifier(table_)));
    st.bind(1, rowid);
    if (st.run() == 0)
        throw Error(QStringLiteral("The record of table %1 no longer exists (database %2)")
                        .arg(table_, conn_->path()));
}

} // namespace dao::detail

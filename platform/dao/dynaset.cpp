/*
 * Builds a Dynaset by running its SELECT once in the constructor and keeping every row in memory.
 * Field types come from declared column types or, for expressions, are guessed from the values
 * read. SQLite's column metadata tells which table and column each field came from. From that,
 * findBaseTable decides whether rows can be written back and how each is found again: by rowid
 * alias or by the full primary key. Writes go through a RowWriter on that table, and each written
 * row is read back so the cached copy matches the table.
 */
#include "dynaset.h"

#include "values.h"

#include <QStringList>

#include <sqlite3.h>

#include <limits>
#include <set>

namespace dao::detail
{

namespace
{

// SQLite returns null pointers for absent metadata; these become a null QString, so isEmpty()
// tests treat them as missing.
QString text(const char* utf8)
{
    return utf8 ? QString::fromUtf8(utf8) : QString();
}

// The type of an expression column, from the values it holds.
DataType typeFromValues(const std::vector<std::vector<QVariant>>& rows, int column)
{
    // Any text or blob value settles Text at once. Otherwise doubles, or integers outside the
    // 32-bit range, give Double, and integers that all fit give Long. Nulls and other types do not
    // count as values, so an all-null column is Text. Values 1, 2, 3000000000 give Double; values
    // 1, null, 7 give Long.
    bool anyReal = false;
    bool anyWide = false;
    bool anyValue = false;
    for (const auto& row : rows) {
        const QVariant& v = row[size_t(column)];
        switch (v.typeId()) {
        case QMetaType::QString:
        case QMetaType::QByteArray:
            return DataType::Text;
        case QMetaType::Double:
            anyReal = true;
            break;
        case QMetaType::LongLong: {
            const qint64 n = v.toLongLong();
            anyWide =
                anyWide || n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max();
            break;
        }
        default:
            // continue skips the anyValue update below, so a null does not count as a value.
            continue;
        }
        anyValue = true;
    }
    if (!anyValue)
        return DataType::Text;
    return anyReal || anyWide ? DataType::Double : DataType::Long;
}

} // namespace

// Every row is read here, so later changes made by others are not seen, and the whole result is
// held in memory.
Dynaset::Dynaset(std::shared_ptr<Connection> conn, const QString& sql, const QVariantList& params)
    : RecordsetBase(std::move(conn)), sql_(sql)
{
    Statement st(*conn_, sql);
    st.bindAll(params);
    sqlite3_stmt* h = st.handle();
    const int columns = st.columnCount();
    // A statement with no result columns is refused before it is stepped, so it never runs.
    if (columns == 0)
        throw Error(
            QStringLiteral("The statement returns no rows (database %1): %2").arg(conn_->path(), sql));

    std::vector<QString> originTables;
    std::vector<bool> declared;
    for (int i = 0; i < columns; ++i) {
        FieldInfo field;
        field.name = text(sqlite3_column_name(h, i));
        const QString declType = text(sqlite3_column_decltype(h, i));
        declared.push_back(!declType.isEmpty());
        field.type = dataTypeFromDeclared(declType);
        // Only text fields keep the size declaredSize reads from the declaration; other types get
        // 0.
        field.size = field.type == DataType::Text ? declaredSize(declType) : 0;

        const char* database = sqlite3_column_database_name(h, i);
        const char* table = sqlite3_column_table_name(h, i);
        const char* origin = sqlite3_column_origin_name(h, i);
        // Table and origin are null for an expression. For a real column, the column's NOT NULL
        // and autoincrement flags are copied, and its origin is recorded as database.table, for
        // example main.parcels.
        if (table && origin) {
            int notNull = 0, autoinc = 0;
            if (sqlite3_table_column_metadata(conn_->handle(), database, table, origin, nullptr, nullptr,
                                              &notNull, nullptr, &autoinc) == SQLITE_OK) {
                field.required = notNull != 0;
                field.autoIncrement = autoinc != 0;
            }
            originTables.push_back(text(database) + QLatin1Char('.') + text(table));
        } else {
            originTables.push_back(QString());
        }
        // An empty origin column marks an expression field; checkWritable and readBaseRow both
        // rely on this.
        originColumn_.push_back(text(origin));
        fields_.push_back(field);
    }

    while (st.step()) {
        Row row;
        row.reserve(size_t(columns));
        for (int i = 0; i < columns; ++i)
            row.push_back(st.column(i));
        rows_.push_back(std::move(row));
    }
    // Undeclared columns are typed only after all rows are read, because the guess needs their
    // values.
    for (int i = 0; i < columns; ++i)
        if (!declared[size_t(i)])
            fields_[size_t(i)].type = typeFromValues(rows_, i);

    findBaseTable(originTables);
    // Goes to the first row, or to the end position 0 when there are no rows.
    moveTo(0);
}

void Dynaset::findBaseTable(const std::vector<QString>& originTables)
{
    // The set collapses repeated origins, so every real column must come from one table of the
    // main database. A join, an attached database or a view leaves the dynaset read-only. Origins
    // main.parcels, main.parcels and an empty one for an expression give parcels once mid(5)
    // strips 'main.'.
    std::set<QString> tables;
    for (const QString& t : originTables)
        if (!t.isEmpty())
            tables.insert(t);
    if (tables.size() != 1 || !tables.begin()->startsWith(QLatin1String("main.")))
        return;
    TableSchema schema = readTable(*conn_, tables.begin()->mid(5));
    if (schema.isView)
        return;

    // Matches base column names regardless of case and returns the first field drawn from that
    // column, or -1 when there is none.
    auto fieldFor = [this](const QString& baseColumn) {
        for (int i = 0; i < FieldCount(); ++i)
            if (originColumn_[size_t(i)].compare(baseColumn, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    };
    // A selected rowid alias is enough to find each row. Only without one must every primary key
    // column be among the fields.
    if (schema.rowidAlias >= 0)
        rowidColumn_ = fieldFor(schema.fields[size_t(schema.rowidAlias)].name);
    if (rowidColumn_ < 0) {
        for (int keyField : schema.primaryKey) {
            const int column = fieldFor(schema.fields[size_t(keyField)].name);
            if (column < 0) {
                keyColumns_.clear();
                return; // the rows cannot be told apart: read-only
            }
            keyColumns_.push_back(column);
        }
        // A table with no primary key columns and no selected rowid alias stays read-only.
        if (keyColumns_.empty())
            return;
    }
    // base_ is set last, so checkUpdatable passes only once a way to find rows is known.
    writer_.emplace(conn_, schema.name);
    base_ = std::move(schema);
}

void Dynaset::checkUpdatable() const
{
    if (!base_)
        throw Error(QStringLiteral("The recordset cannot be updated: its rows do not come from one table "
                                   "with a key among its fields: %1")
                        .arg(sql_));
}

void Dynaset::checkWritable(int field) const
{
    // Adds to the autonumber check: an expression field has no base column to write to.
    RecordsetBase::checkWritable(field);
    if (originColumn_[size_t(field)].isEmpty())
        throw Error(
            QStringLiteral("Field %1 is computed and cannot be set").arg(fields_[size_t(field)].name));
}

qint64 Dynaset::rowidOf(int position) const
{
    const Row& row = rows_[size_t(position)];
    // With an alias field, its value is the rowid. Otherwise the cached key values find the row
    // again using IS, so a null key part matches a stored null; keys a and b build WHERE a IS ?
    // AND b IS ?.
    if (rowidColumn_ >= 0) {
        if (row[size_t(rowidColumn_)].isNull())
            throw Error(QStringLiteral("The current record of table %1 has no key").arg(base_->name));
        return row[size_t(rowidColumn_)].toLongLong();
    }
    QStringList conditions;
    for (int column : keyColumns_)
        conditions << quoteIdentifier(originColumn_[size_t(column)]) + QStringLiteral(" IS ?");
    Statement st(*conn_, QStringLiteral("SELECT rowid FROM %1 WHERE %2")
                             .arg(quoteIdentifier(base_->name), conditions.join(QLatin1String(" AND "))));
    for (int i = 0; i < int(keyColumns_.size()); ++i)
        st.bind(i + 1, row[size_t(keyColumns_[size_t(i)])]);
    if (!st.step())
        throw Error(QStringLiteral("The current record of table %1 no longer exists").arg(base_->name));
    return st.column(0).toLongLong();
}

Dynaset::Row Dynaset::readBaseRow(qint64 rowid, const Row& old) const
{
    // Selects only fields with a base column, in field order. The same walk copies them over old,
    // so expression values keep their old contents; an added row starts from an empty Row, so its
    // expressions are null.
    QStringList columns;
    for (int i = 0; i < FieldCount(); ++i)
        if (!originColumn_[size_t(i)].isEmpty())
            columns << quoteIdentifier(originColumn_[size_t(i)]);
    Statement st(*conn_, QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?")
                             .arg(columns.join(QLatin1String(", ")), quoteIdentifier(base_->name)));
    st.bind(1, QVariant(rowid));
    if (!st.step())
        throw Error(
            QStringLiteral("The record just written to table %1 cannot be read back").arg(base_->name));
    Row row = old;
    row.resize(size_t(FieldCount()));
    int next = 0;
    for (int i = 0; i < FieldCount(); ++i)
        if (!originColumn_[size_t(i)].isEmpty())
            row[size_t(i)] = st.column(next++);
    return row;
}

void Dynaset::writeRow(EditMode mode, const PendingValues& values)
{
    // Pending values are renamed from field indexes to base column names for RowWriter.
    ColumnValues columns;
    for (const auto& [field, value] : values)
        columns.emplace_back(originColumn_[size_t(field)], value);
    // An added row is appended at the end of the cache, whatever the query's order, and becomes
    // current.
    if (mode == EditMode::Adding) {
        const qint64 rowid = writer_->insert(columns);
        rows_.push_back(readBaseRow(rowid, Row()));
        moveTo(rowCount() - 1);
        return;
    }
    qint64 rowid = rowidOf(position());
    writer_->update(rowid, columns);
    // An edit that sets the rowid alias moves the row, so a non-null new value is used to read it
    // back. Changing id from 5 to 9 rereads rowid 9.
    if (base_->rowidAlias >= 0) {
        for (const auto& [field, value] : values)
            if (originColumn_[size_t(field)].compare(base_->fields[size_t(base_->rowidAlias)].name,
                                                     Qt::CaseInsensitive) == 0 &&
                !value.isNull())
                rowid = value.toLongLong();
    }
    const int here = position();
    rows_[size_t(here)] = readBaseRow(rowid, rows_[size_t(here)]);
    // moveTo clears the edit state and stays on the updated row.
    moveTo(here);
}

void Dynaset::removeCurrentRow()
{
    // The rowid is found before the cached row is erased. The position is left alone, so it now
    // names the following row.
    writer_->remove(rowidOf(position()));
    rows_.erase(rows_.begin() + position());
}

} // namespace dao::detail

#include "schema.h"

#include "values.h"

#include <sqlite3.h>

#include <algorithm>

namespace dao::detail
{

std::optional<QString> findTable(const Connection& conn, const QString& name)
{
    // NOCASE finds every spelling; name = ? compares with binary collation and is 1 only for the
    // exact spelling, so sorting it first returns "ORDERS" when asked for "ORDERS" even if
    // "Orders" also exists.
    Statement st(conn, QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table','view') "
                                      "AND name = ? COLLATE NOCASE ORDER BY name = ? DESC LIMIT 1"));
    st.bindAll({name, name});
    if (!st.step())
        return std::nullopt;
    return st.column(0).toString();
}

namespace
{

bool isAutoIncrement(const Connection& conn, const QString& table, const QString& column)
{
    int autoinc = 0;
    const QByteArray t = table.toUtf8();
    const QByteArray c = column.toUtf8();
    // The last argument reports whether the column is declared AUTOINCREMENT; a failed lookup
    // counts as not.
    if (sqlite3_table_column_metadata(conn.handle(), "main", t.constData(), c.constData(), nullptr, nullptr,
                                      nullptr, nullptr, &autoinc) != SQLITE_OK)
        return false;
    return autoinc != 0;
}

} // namespace

TableSchema readTable(const Connection& conn, const QString& name)
{
    TableSchema schema;
    {
        Statement st(conn,
                     QStringLiteral("SELECT name, type FROM sqlite_master WHERE type IN ('table','view') "
                                    "AND name = ? COLLATE NOCASE ORDER BY name = ? DESC LIMIT 1"));
        st.bindAll({name, name});
        if (!st.step())
            throw Error(QStringLiteral("No table or view named %1 in database %2").arg(name, conn.path()));
        schema.name = st.column(0).toString();
        schema.isView = st.column(1).toString() == QLatin1String("view");
    }

    std::vector<std::pair<int, int>> keyOrder; // (position in key, field index)
    // "notnull" is quoted as it is an SQL keyword; pk is 0 for a non-key column, otherwise its
    // 1-based place in the primary key.
    Statement st(conn, QStringLiteral("SELECT name, type, \"notnull\", pk FROM pragma_table_info(?)"));
    st.bindAll({schema.name});
    while (st.step()) {
        FieldInfo field;
        field.name = st.column(0).toString();
        const QString declared = st.column(1).toString();
        field.type = dataTypeFromDeclared(declared);
        field.size = field.type == DataType::Text ? declaredSize(declared) : 0;
        field.required = st.column(2).toLongLong() != 0;
        const int keyPosition = int(st.column(3).toLongLong());
        // For PRIMARY KEY (b, a), a has pk 2 and b pk 1, so after the sort below primaryKey lists
        // b's index, then a's.
        if (keyPosition > 0) {
            keyOrder.emplace_back(keyPosition, int(schema.fields.size()));
            field.autoIncrement = !schema.isView && isAutoIncrement(conn, schema.name, field.name);
            // Only a declared type of exactly INTEGER makes the key column the rowid; INT or
            // BIGINT do not. This is provisional until the key's size is known.
            if (declared.trimmed().compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
                schema.rowidAlias = int(schema.fields.size());
        }
        schema.fields.push_back(field);
    }
    std::sort(keyOrder.begin(), keyOrder.end());
    for (const auto& [position, index] : keyOrder)
        schema.primaryKey.push_back(index);
    // A view has no rowid, and a key of two or more columns is never a rowid alias.
    if (schema.isView || schema.primaryKey.size() != 1)
        schema.rowidAlias = -1;
    return schema;
}

std::vector<int> indexKey(const Connection& conn, const TableSchema& table, const QString& indexName)
{
    if (indexName.compare(QLatin1String("PrimaryKey"), Qt::CaseInsensitive) == 0) {
        if (table.primaryKey.empty())
            throw Error(
                QStringLiteral("Table %1 has no primary key (database %2)").arg(table.name, conn.path()));
        return table.primaryKey;
    }

    Statement find(conn, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' "
                                        "AND tbl_name = ? COLLATE NOCASE AND name = ? COLLATE NOCASE"));
    find.bindAll({table.name, indexName});
    if (!find.step())
        throw Error(
            QStringLiteral("Table %1 has no index %2 (database %3)").arg(table.name, indexName, conn.path()));
    const QString realIndex = find.column(0).toString();

    std::vector<int> key;
    // seqno orders the columns as they stand in the index key.
    Statement columns(conn, QStringLiteral("SELECT name FROM pragma_index_info(?) ORDER BY seqno"));
    columns.bindAll({realIndex});
    while (columns.step()) {
        const QVariant column = columns.column(0);
        int found = -1;
        for (int i = 0; i < int(table.fields.size()); ++i)
            if (!column.isNull() && table.fields[i].name.compare(column.toString(), Qt::CaseInsensitive) == 0)
                found = i;
        if (found < 0)
            throw Error(QStringLiteral("Index %1 of table %2 is on an expression, which cannot be sought")
                            .arg(realIndex, table.name));
        key.push_back(found);
    }
    return key;
}

} // namespace dao::detail

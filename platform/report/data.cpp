/*
 * Runs each table query of a report against its database and keeps the rows in memory, keyed by
 * the table name in lower case. ReadData fills a DataSet once. TableRows::Value and Find then look
 * up columns and keys, ignoring case, for formulas and layout.
 */
#include "report/data.h"

#include "dao/dao.h"
#include "report/report.h"

namespace report
{

namespace
{

// Linear search; when two columns share a name, the first wins.
int columnIndex(const QStringList& columns, const QString& name)
{
    for (int c = 0; c < columns.size(); ++c)
        if (columns[c].compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

} // namespace

QVariant TableRows::Value(int r, const QString& column) const
{
    const int c = columnIndex(columns, column);
    if (c < 0 || r < 0 || r >= RowCount())
        return {};
    return rows[size_t(r)][size_t(c)];
}

int TableRows::Find(const QString& keyColumn, const QVariant& key) const
{
    const int c = columnIndex(columns, keyColumn);
    if (c < 0)
        return -1;
    // Key and cell are compared as text, so the number 5 matches the text "5".
    const QString wanted = key.toString();
    for (int r = 0; r < RowCount(); ++r)
        if (rows[size_t(r)][size_t(c)].toString().compare(wanted, Qt::CaseInsensitive) == 0)
            return r;
    return -1;
}

const TableRows& DataSet::Table(const QString& name) const
{
    // The shared empty table lets callers take a reference for an unknown name without a null
    // check.
    static const TableRows empty;
    // Lower-cased as in SetTable, so lookups ignore case.
    auto it = tables_.find(name.toLower());
    return it == tables_.end() ? empty : it->second;
}

DataSet ReadData(const Report& report)
{
    DataSet data;
    for (const DatabaseTable& table : report.GetReportDatabase().DatabaseTables()) {
        const ConnectionProperties& connection = table.TableConnectionProperties();
        auto db = dao::OpenDatabase(connection.Item(ConnectionProperties::DatabaseName),
                                    ";pwd=" + connection.Item(ConnectionProperties::DatabasePassword),
                                    dao::Access::ReadOnly);
        QVariantList params;
        // Parameters are bound in the order the table lists them; one the report lacks goes in as
        // a null QVariant.
        for (const QString& name : table.Parameters())
            params << report.Parameter(name);
        auto rs = db->OpenRecordset(table.Query(), params);
        TableRows rows;
        // Columns take the field order, so each row vector indexes like columns.
        for (int f = 0; f < rs->FieldCount(); ++f)
            rows.columns << rs->Field(f).name;
        for (; !rs->EOF_(); rs->MoveNext()) {
            std::vector<QVariant> row;
            row.reserve(size_t(rs->FieldCount()));
            for (int f = 0; f < rs->FieldCount(); ++f)
                row.push_back(rs->Value(f));
            rows.rows.push_back(std::move(row));
        }
        rs->Close();
        // A later table whose name matches an earlier one, ignoring case, replaces it.
        data.SetTable(table.Name(), std::move(rows));
    }
    return data;
}

} // namespace report

// The rows of a report's tables, read once before the report is laid out.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <map>
#include <vector>

namespace report
{

class Report;

class TableRows
{
  public:
    QStringList columns;
    std::vector<std::vector<QVariant>> rows;

    int RowCount() const { return int(rows.size()); }
    // The value of a column (case ignored) of row r; a null QVariant for an unknown column
    // or a row out of range.
    QVariant Value(int r, const QString& column) const;
    // The first row whose `keyColumn` equals `key` (text compared without case); -1 if none.
    int Find(const QString& keyColumn, const QVariant& key) const;
};

class DataSet
{
  public:
    // The rows of a table; an empty table for a name the report does not have.
    const TableRows& Table(const QString& name) const;
    void SetTable(const QString& name, TableRows rows) { tables_[name.toLower()] = std::move(rows); }

  private:
    std::map<QString, TableRows> tables_;
};

// Reads every table of the report (not of its subreports) from the database its connection
// properties name, binding the report's parameters. A database that cannot be opened or a
// query that fails is a dao::Error naming it.
DataSet ReadData(const Report& report);

} // namespace report

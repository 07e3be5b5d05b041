// Writes single rows of one base table, identified by rowid, with bound values only, through
// statements the connection keeps prepared: a row written costs no parsing of SQL.
#pragma once

#include "dao/connection.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <utility>
#include <vector>

namespace dao::detail
{

using ColumnValues = std::vector<std::pair<QString, QVariant>>; // column name, stored value

class RowWriter
{
  public:
    RowWriter(std::shared_ptr<Connection> conn, QString table);

    // Inserts a row; columns not given take their default. Returns the new rowid.
    qint64 insert(const ColumnValues& values) const;
    // Changes the row; an Error when it no longer exists.
    void update(qint64 rowid, const ColumnValues& values) const;
    // Removes the row; an Error when it no longer exists.
    void remove(qint64 rowid) const;

  private:
    std::shared_ptr<Connection> conn_;
    QString table_;
};

} // namespace dao::detail

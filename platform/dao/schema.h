// What this layer reads of a table's definition: its real name, its fields with their
// types, its primary key and the key columns of its indexes.
#pragma once

#include "dao.h"
#include "dao/connection.h"

#include <optional>
#include <vector>

namespace dao::detail
{

struct TableSchema {
    QString name; // as the database writes it
    bool isView = false;
    std::vector<FieldInfo> fields;
    std::vector<int> primaryKey; // field indexes, in key order
    int rowidAlias = -1;         // the INTEGER PRIMARY KEY field, which is the rowid
};

// The stored name of the table or view called `name` in any letter case.
std::optional<QString> findTable(const Connection& conn, const QString& name);
// The definition of a table or view; an Error when there is none.
TableSchema readTable(const Connection& conn, const QString& name);
// Field indexes of the key of an index: "PrimaryKey" (any case) is the primary key,
// any other name an index of the table. An Error when there is no such key.
std::vector<int> indexKey(const Connection& conn, const TableSchema& table, const QString& indexName);

} // namespace dao::detail

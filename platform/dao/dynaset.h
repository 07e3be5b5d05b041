// Dynaset: the rows of a SELECT, read at open. It can be changed when its columns come
// from one table and carry that table's row identity (its INTEGER PRIMARY KEY or all of
// its primary key columns); changes go to that table.
#pragma once

#include "recordset_base.h"
#include "row_writer.h"
#include "schema.h"

#include <optional>

namespace dao::detail
{

class Dynaset final : public RecordsetBase
{
  public:
    Dynaset(std::shared_ptr<Connection> conn, const QString& sql, const QVariantList& params);

  protected:
    int rowCount() const override { return int(rows_.size()); }
    QVariant storedValue(int field) const override { return rows_[size_t(position())][size_t(field)]; }
    void checkUpdatable() const override;
    void checkWritable(int field) const override;
    void writeRow(EditMode mode, const PendingValues& values) override;
    void removeCurrentRow() override;

  private:
    using Row = std::vector<QVariant>;

    void findBaseTable(const std::vector<QString>& originTables);
    // Rowid in the base table of row `position`.
    qint64 rowidOf(int position) const;
    // The row as the base table holds it now; columns not from the base table from `old`.
    Row readBaseRow(qint64 rowid, const Row& old) const;

    QString sql_;
    std::vector<Row> rows_;             // stored values
    std::vector<QString> originColumn_; // per field: the base column, empty for an expression
    std::optional<TableSchema> base_;   // set when updatable
    std::optional<RowWriter> writer_;
    int rowidColumn_ = -1;        // field that holds the base rowid
    std::vector<int> keyColumns_; // otherwise the fields of the base primary key
};

} // namespace dao::detail

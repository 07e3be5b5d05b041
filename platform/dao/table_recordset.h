// Table-type recordset: every row of one table, in rowid order or in the order of the
// current index, with Seek on that index. Rowids are read at open and after each
// change made through it; the row values are read when a row becomes current.
#pragma once

#include "recordset_base.h"
#include "row_writer.h"
#include "schema.h"

#include <QHash>

namespace dao::detail
{

class TableRecordset final : public RecordsetBase
{
  public:
    TableRecordset(std::shared_ptr<Connection> conn, const QString& table);

    void SetIndex(const QString& indexName) override;
    void Seek(const QString& comparison, const QVariantList& keys) override;

  protected:
    int rowCount() const override { return int(rowids_.size()); }
    QVariant storedValue(int field) const override;
    void positionChanged() override;
    void checkUpdatable() const override {}
    void writeRow(EditMode mode, const PendingValues& values) override;
    void removeCurrentRow() override;

  private:
    // Key column of the current index, collated without case when it holds text.
    QString keyTerm(int keyIndex) const;
    QString orderBy(bool descending) const;
    QString columnList() const;
    void requery();
    // Makes the row with this rowid current, reading the rowids again if it is new.
    void moveToRowid(qint64 rowid);

    TableSchema schema_;
    RowWriter writer_;
    std::vector<int> key_; // field indexes of the current index; empty: rowid order
    std::vector<qint64> rowids_;
    QHash<qint64, int> positionOfRowid_;
    std::vector<QVariant> current_; // stored values of the current row; empty when gone
};

} // namespace dao::detail

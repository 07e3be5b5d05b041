// Table-type recordset: every row of one table, in rowid order or in the order of the
// current index, with Seek on that index. A row found by its key (at open, by SetIndex, Seek
// or Update) is read by its rowid alone: the rowids of the whole table are read only when a
// move by position (MoveNext, MoveLast, ...) or Delete needs them, so that opening a table,
// seeking a key and saving that row cost the same in a table of ten rows or of a million.
// Once read, the rowids are kept in order as this recordset writes and deletes rows: a row
// takes its place among them by a binary search, so walking a table and writing each row
// reads the table once, not once per row.
#pragma once

#include "recordset_base.h"
#include "row_writer.h"
#include "schema.h"

#include <optional>

namespace dao::detail
{

class TableRecordset final : public RecordsetBase
{
  public:
    TableRecordset(std::shared_ptr<Connection> conn, const QString& table);

    bool EOF_() const override;
    bool BOF_() const override;
    bool HasCurrent() const override;
    int RecordCount() const override;
    void MoveFirst() override;
    void MoveLast() override;
    void MoveNext() override;
    void MovePrevious() override;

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
    // Reads the rowids of every row in the order of the current index; the position of the
    // row with rowid `wanted` among them, rowCount() when it is not there.
    int requery(std::optional<qint64> wanted = std::nullopt);
    // Makes sure the rowids are read and the current row has its position among them.
    void listRows();
    struct Place {
        int index = 0;      // where the row is, or would go, among rowids_
        bool found = false; // rowids_ holds it there
    };
    // The place of the row with this rowid among the listed rows, found by a binary search
    // on its stored key. None when the list is out of date: that row or a row it was
    // compared with is no longer in the table.
    std::optional<Place> placeOf(qint64 rowid) const;
    // Whether the written values may give the row another place in the order.
    bool movesInOrder(const PendingValues& values) const;
    // Makes the row with this rowid current (none: after the last row), by its rowid only.
    void locate(std::optional<qint64> rowid);
    // The first row in the order of the current index, if any.
    std::optional<qint64> firstRowid() const;
    void readCurrent(qint64 rowid);
    qint64 currentRowid() const;

    TableSchema schema_;
    RowWriter writer_;
    std::vector<int> key_; // field indexes of the current index; empty: rowid order
    bool listed_ = false;  // rowids_ holds the rows in the current order
    std::vector<qint64> rowids_;
    // The current row was found by its rowid and has no position yet (rowids_ not read).
    bool located_ = false;
    std::optional<qint64> locatedRowid_; // empty: no current row, after the last
    std::vector<QVariant> current_;      // stored values of the current row; empty when gone
    QString readRowSql_;                 // reads one row by rowid; made on first use
};

} // namespace dao::detail

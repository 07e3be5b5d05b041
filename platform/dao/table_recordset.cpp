/*
 * Gives table-type recordset access to one SQLite table, in rowid order or, after SetIndex, in an
 * index's key order with rowid breaking ties. The full list of rowids is read only when a move by
 * position needs it; until then the recordset is "located" at one rowid, or past the end, and
 * reads that row alone. listed_ and located_ tell which state holds: listRows turns a located row
 * into its position in a fresh list, and writeRow keeps the list where it can by placing the
 * written row with placeOf. The current row's values are cached in current_ and read again
 * whenever the position changes.
 */
#include "table_recordset.h"

#include "dao/query.h"
#include "values.h"

#include <QStringList>

#include <algorithm>

namespace dao::detail
{

namespace
{

// Views are refused before the base and the writer are built, so a view never becomes a table
// recordset.
TableSchema tableOnly(const Connection& conn, const QString& table)
{
    TableSchema schema = readTable(conn, table);
    if (schema.isView)
        throw Error(QStringLiteral("%1 is a view, not a table: open it as a dynaset (database %2)")
                        .arg(schema.name, conn.path()));
    return schema;
}

bool isText(DataType type)
{
    return type == DataType::Text || type == DataType::Memo;
}

} // namespace

// Construction reads no list: it only locates the first row, leaving the rowids to be listed on
// the first move.
TableRecordset::TableRecordset(std::shared_ptr<Connection> conn, const QString& table)
    : RecordsetBase(conn), schema_(tableOnly(*conn, table)), writer_(conn, schema_.name)
{
    fields_ = schema_.fields;
    locate(firstRowid());
}

QString TableRecordset::keyTerm(int keyIndex) const
{
    const FieldInfo& field = fields_[size_t(key_[size_t(keyIndex)])];
    // Text and memo keys compare without case; orderBy and Seek both use this term, so seeking and
    // listing order rows alike.
    return quoteIdentifier(field.name) + (isText(field.type) ? QStringLiteral(" COLLATE NOCASE") : QString());
}

QString TableRecordset::orderBy(bool descending) const
{
    const QString direction = descending ? QStringLiteral(" DESC") : QString();
    QStringList terms;
    for (int i = 0; i < int(key_.size()); ++i)
        terms << keyTerm(i) + direction;
    // Ending with rowid makes the order total, which the binary search in placeOf relies on.
    terms << QStringLiteral("rowid") + direction; // equal keys keep insertion order
    return terms.join(QLatin1String(", "));
}

QString TableRecordset::columnList() const
{
    QStringList names;
    for (const FieldInfo& field : fields_)
        names << quoteIdentifier(field.name);
    return names.join(QLatin1String(", "));
}

// Returns the index of wanted in the new list, or rowCount(), the place past the last row, when
// wanted is nullopt or no longer present.
int TableRecordset::requery(std::optional<qint64> wanted)
{
    Statement st(*conn_, QStringLiteral("SELECT rowid FROM %1 ORDER BY %2")
                             .arg(quoteIdentifier(schema_.name), orderBy(false)));
    rowids_.clear();
    int place = -1;
    while (st.step()) {
        const qint64 rowid = st.column(0).toLongLong();
        // Before the push, rowCount() is the index this rowid is about to take.
        if (wanted == rowid)
            place = rowCount();
        rowids_.push_back(rowid);
    }
    listed_ = true;
    return place < 0 ? rowCount() : place;
}

void TableRecordset::listRows()
{
    if (listed_)
        return;
    // A located row becomes a position in the fresh list, or the place past the end when it has
    // gone.
    const int place = requery(located_ ? locatedRowid_ : std::nullopt);
    if (located_) {
        located_ = false;
        placeAt(place);
    }
}

std::optional<TableRecordset::Place> TableRecordset::placeOf(qint64 rowid) const
{
    // With no key the list is in ascending rowid order, so lower_bound gives either the row or the
    // index at which it would be inserted.
    if (key_.empty()) { // rowid order: the list is sorted by rowid
        const auto it = std::lower_bound(rowids_.begin(), rowids_.end(), rowid);
        return Place{int(it - rowids_.begin()), it != rowids_.end() && *it == rowid};
    }
    // Two rows are put in order by SQLite itself, with the ORDER BY that listed them: the
    // collations, null keys and ties between equal keys fall as they did in the list.
    Query order = prepareKept(conn_, QStringLiteral("SELECT rowid FROM %1 WHERE rowid IN (?, ?) ORDER BY %2")
                                         .arg(quoteIdentifier(schema_.name), orderBy(false)));
    // Binary search over the listed rows, asking SQLite at each step which of two rowids comes
    // first.
    int low = 0;
    int high = rowCount();
    while (low < high) {
        const int middle = low + (high - low) / 2;
        const qint64 other = rowids_[size_t(middle)];
        if (other == rowid)
            return Place{middle, true};
        order.bind(1, other);
        order.bind(2, rowid);
        // Both rows must come back; fewer means one was removed, and no place is given.
        if (!order.next())
            return std::nullopt;
        // If the middle row sorts before rowid, the place lies after it: for 5 rows with middle 2,
        // low becomes 3.
        const bool otherFirst = order.integer(0) == other;
        if (!order.next())
            return std::nullopt; // one of the two is gone
        if (otherFirst)
            low = middle + 1;
        else
            high = middle;
    }
    // Not found: low is the index at which rowid would keep the order.
    return Place{low, false};
}

bool TableRecordset::movesInOrder(const PendingValues& values) const
{
    // A new INTEGER PRIMARY KEY value changes the rowid, which moves the row in any order;
    // otherwise only a change to a key field can move it.
    if (schema_.rowidAlias >= 0 && values.count(schema_.rowidAlias))
        return true;
    return std::any_of(key_.begin(), key_.end(), [&](int field) { return values.count(field) > 0; });
}

std::optional<qint64> TableRecordset::firstRowid() const
{
    Statement st(*conn_, QStringLiteral("SELECT rowid FROM %1 ORDER BY %2 LIMIT 1")
                             .arg(quoteIdentifier(schema_.name), orderBy(false)));
    if (!st.step())
        return std::nullopt;
    return st.column(0).toLongLong();
}

void TableRecordset::locate(std::optional<qint64> rowid)
{
    // With the rows listed and the row among them, it simply takes its position.
    if (listed_ && !rowid)
        return moveTo(rowCount());
    if (listed_) {
        if (const std::optional<Place> place = placeOf(*rowid); place && place->found)
            return moveTo(place->index);
    }
    listed_ = false; // a row the list lacks: the list is out of date
    // A pending edit belonged to the old current row, so it is dropped.
    dropEdit();
    located_ = true;
    locatedRowid_ = rowid;
    current_.clear();
    if (rowid)
        readCurrent(*rowid);
}

void TableRecordset::readCurrent(qint64 rowid)
{
    // The SELECT is built once and then reused, since the table's columns do not change after
    // construction.
    if (readRowSql_.isEmpty())
        readRowSql_ = QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?")
                          .arg(columnList(), quoteIdentifier(schema_.name));
    Query st = prepareKept(conn_, readRowSql_);
    st.bind(1, rowid);
    if (!st.next())
        return; // removed meanwhile through another recordset
    for (int i = 0; i < st.columnCount(); ++i)
        current_.push_back(st.stored(i));
}

qint64 TableRecordset::currentRowid() const
{
    // Callers need a current row: located, locatedRowid_ holds a value; listed, position() is a
    // valid index.
    return located_ ? *locatedRowid_ : rowids_[size_t(position())];
}

void TableRecordset::positionChanged()
{
    located_ = false;
    current_.clear();
    if (HasCurrent())
        readCurrent(rowids_[size_t(position())]);
}

bool TableRecordset::EOF_() const
{
    checkOpen();
    // Located with no rowid means past the last row.
    return located_ ? !locatedRowid_ : RecordsetBase::EOF_();
}

bool TableRecordset::BOF_() const
{
    checkOpen();
    if (!located_)
        return RecordsetBase::BOF_();
    if (locatedRowid_)
        return false;
    // After the last row: before the first as well only when there are no rows.
    Statement st(*conn_, QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(quoteIdentifier(schema_.name)));
    return !st.step();
}

bool TableRecordset::HasCurrent() const
{
    return located_ ? !isClosed() && locatedRowid_.has_value() : RecordsetBase::HasCurrent();
}

int TableRecordset::RecordCount() const
{
    checkOpen();
    // Without a list the rows are counted by SQL rather than listed.
    if (listed_)
        return rowCount();
    Statement st(*conn_, QStringLiteral("SELECT count(*) FROM %1").arg(quoteIdentifier(schema_.name)));
    st.step();
    return int(st.column(0).toLongLong());
}

void TableRecordset::MoveFirst()
{
    checkOpen();
    // Listing first turns a located row into a position from which the base move goes on; the same
    // holds for the other moves.
    listRows();
    RecordsetBase::MoveFirst();
}

void TableRecordset::MoveLast()
{
    checkOpen();
    listRows();
    RecordsetBase::MoveLast();
}

void TableRecordset::MoveNext()
{
    checkOpen();
    listRows();
    RecordsetBase::MoveNext();
}

void TableRecordset::MovePrevious()
{
    checkOpen();
    listRows();
    RecordsetBase::MovePrevious();
}

QVariant TableRecordset::storedValue(int field) const
{
    // current_ is empty when the row has gone since it was located, or when there is no current
    // row.
    if (current_.empty())
        throw Error(QStringLiteral("The current record of table %1 was deleted").arg(schema_.name));
    return current_[size_t(field)];
}

void TableRecordset::SetIndex(const QString& indexName)
{
    checkOpen();
    // The new key changes the order, so the list is dropped and the first row in that order is
    // located.
    key_ = indexKey(*conn_, schema_, indexName);
    listed_ = false; // in another order now
    locate(firstRowid());
}

void TableRecordset::Seek(const QString& comparison, const QVariantList& keys)
{
    checkOpen();
    if (key_.empty())
        throw Error(QStringLiteral("Seek on table %1 needs an index (SetIndex)").arg(schema_.name));
    if (keys.isEmpty() || keys.size() > int(key_.size()))
        throw Error(QStringLiteral("Seek on table %1 takes 1 to %2 key values, not %3")
                        .arg(schema_.name)
                        .arg(key_.size())
                        .arg(keys.size()));

    QStringList terms;
    for (int i = 0; i < keys.size(); ++i)
        terms << keyTerm(i);
    // One placeholder per key given: two keys give "?, ?".
    const QString marks = QStringList(keys.size(), QStringLiteral("?")).join(QLatin1String(", "));
    QString where;
    bool descending = false;
    const QString op = comparison.trimmed();
    if (op == QLatin1String("=")) {
        QStringList equalities;
        for (const QString& term : terms)
            equalities << term + QStringLiteral(" = ?");
        where = equalities.join(QLatin1String(" AND "));
    } else if (op == QLatin1String(">=") || op == QLatin1String(">") || op == QLatin1String("<=") ||
               op == QLatin1String("<")) {
        where = QStringLiteral("(%1) %2 (%3)").arg(terms.join(QLatin1String(", ")), op, marks);
        // "<" and "<=" sort descending, so LIMIT 1 takes the nearest row below the keys instead of
        // the first row of the table.
        descending = op.startsWith(QLatin1Char('<'));
    } else {
        throw Error(QStringLiteral("Unknown Seek comparison \"%1\"").arg(comparison));
    }

    Statement st(*conn_, QStringLiteral("SELECT rowid FROM %1 WHERE %2 ORDER BY %3 LIMIT 1")
                             .arg(quoteIdentifier(schema_.name), where, orderBy(descending)));
    for (int i = 0; i < keys.size(); ++i) {
        const FieldInfo& field = fields_[size_t(key_[size_t(i)])];
        // Each key is converted to the stored form of its field's type before binding, so it
        // compares as the column's values do.
        st.bind(i + 1, toStored(keys[i], field.type, field.name));
    }
    if (st.step()) {
        locate(st.column(0).toLongLong());
        // A row is found but may still leave no current row, so NoMatch follows HasCurrent.
        setNoMatch(!HasCurrent());
    } else {
        // With no match the recordset is placed past the last row.
        locate(std::nullopt);
        setNoMatch(true);
    }
}

void TableRecordset::writeRow(EditMode mode, const PendingValues& values)
{
    ColumnValues columns;
    for (const auto& [field, value] : values)
        columns.emplace_back(fields_[size_t(field)].name, value);
    qint64 rowid = 0;
    if (mode == EditMode::Adding) {
        rowid = writer_.insert(columns);
    } else {
        rowid = currentRowid();
        writer_.update(rowid, columns);
        // A new value of the INTEGER PRIMARY KEY is a new rowid.
        if (schema_.rowidAlias >= 0) {
            const auto alias = values.find(schema_.rowidAlias);
            // A null alias value leaves the rowid as it was.
            if (alias != values.end() && !alias->second.isNull())
                rowid = alias->second.toLongLong();
        }
    }
    if (listed_) {
        listed_ = false; // until the row has its place among the listed rows again
        if (mode == EditMode::Editing) {
            const int here = position();
            // With no field that decides order changed, the row keeps its index and the list is
            // valid again.
            if (!movesInOrder(values)) {
                listed_ = true;
                return moveTo(here);
            }
            // Otherwise the row is taken out and put back at its new place below.
            rowids_.erase(rowids_.begin() + here);
        }
        // Only a rowid the list lacks is inserted; a row already found there, or a failed
        // placement, falls through to locate.
        if (const std::optional<Place> place = placeOf(rowid); place && !place->found) {
            rowids_.insert(rowids_.begin() + place->index, rowid);
            listed_ = true;
            return moveTo(place->index);
        }
    }
    // Not listed, or the list is out of date: the rows are listed again when a move by
    // position needs them, not on every write.
    locate(rowid);
}

void TableRecordset::removeCurrentRow()
{
    listRows(); // the state after Delete goes on from the row's position
    if (!RecordsetBase::HasCurrent())
        throw Error(QStringLiteral("The current record of table %1 was deleted").arg(schema_.name));
    // The row is removed by rowid, then from the list, so the same position now names the
    // following row; clearing current_ makes storedValue report the deleted record.
    writer_.remove(rowids_[size_t(position())]);
    rowids_.erase(rowids_.begin() + position());
    current_.clear();
}

} // namespace dao::detail

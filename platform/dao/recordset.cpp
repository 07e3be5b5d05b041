/*
 * Implements the cursor and edit state common to recordsets. A subclass supplies the rows through
 * rowCount and storedValue, and the writing through checkUpdatable, writeRow and removeCurrentRow.
 * The position runs from -1, before the first row, to rowCount, after the last. AddNew or Edit
 * opens an edit whose values wait in pending_ until Update hands them to writeRow, and any move
 * discards them. After Delete the position sits on the gap left by the removed row until the next
 * move.
 */
#include "recordset_base.h"

#include "values.h"

#include <algorithm>

namespace dao::detail
{

RecordsetBase::RecordsetBase(std::shared_ptr<Connection> conn) : conn_(std::move(conn)) {}

void RecordsetBase::checkOpen() const
{
    if (closed_)
        throw Error(QStringLiteral("The recordset is closed"));
}

void RecordsetBase::noCurrentRecord() const
{
    throw Error(QStringLiteral("No current record"));
}

int RecordsetBase::FieldCount() const
{
    return int(fields_.size());
}

const FieldInfo& RecordsetBase::Field(int index) const
{
    if (index < 0 || index >= FieldCount())
        throw Error(
            QStringLiteral("No field number %1 in a recordset of %2 fields").arg(index).arg(FieldCount()));
    return fields_[size_t(index)];
}

int RecordsetBase::FieldIndex(const QString& name) const
{
    for (int i = 0; i < FieldCount(); ++i)
        if (fields_[size_t(i)].name == name)
            return i;
    return -1;
}

int RecordsetBase::requireField(const QString& name) const
{
    const int index = FieldIndex(name);
    if (index < 0)
        throw Error(QStringLiteral("Item not found in this collection: field %1").arg(name));
    return index;
}

QVariant RecordsetBase::Value(const QString& field) const
{
    return Value(requireField(field));
}

QVariant RecordsetBase::Value(int index) const
{
    checkOpen();
    const FieldInfo& field = Field(index);
    // During an edit a pending value wins. While adding, unset fields read as null rather than the
    // current row's values: after AddNew and a SetValue of field 2, field 2 reads the new value
    // and field 0 reads null.
    if (mode_ != EditMode::None) {
        const auto pending = pending_.find(index);
        if (pending != pending_.end())
            return fromStored(pending->second, field.type, field.name);
        if (mode_ == EditMode::Adding)
            return QVariant();
    }
    if (!HasCurrent())
        noCurrentRecord();
    return fromStored(storedValue(index), field.type, field.name);
}

void RecordsetBase::SetValue(const QString& name, const QVariant& value)
{
    checkOpen();
    const int index = requireField(name);
    if (mode_ == EditMode::None)
        throw Error(QStringLiteral("Field %1 can be set only after AddNew or Edit").arg(name));
    checkWritable(index);
    const FieldInfo& field = fields_[size_t(index)];
    // The value is kept in stored form, converted by the field's type when it is set.
    pending_[index] = toStored(value, field.type, field.name);
}

void RecordsetBase::checkWritable(int field) const
{
    if (fields_[size_t(field)].autoIncrement)
        throw Error(
            QStringLiteral("Field %1 is an autonumber and cannot be set").arg(fields_[size_t(field)].name));
}

bool RecordsetBase::EOF_() const
{
    checkOpen();
    // Right after Delete neither EOF nor BOF holds unless no rows remain, because the position
    // names the gap.
    return rowCount() == 0 || (!afterDelete_ && position_ >= rowCount());
}

bool RecordsetBase::BOF_() const
{
    checkOpen();
    return rowCount() == 0 || (!afterDelete_ && position_ < 0);
}

bool RecordsetBase::HasCurrent() const
{
    return !closed_ && !afterDelete_ && position_ >= 0 && position_ < rowCount();
}

int RecordsetBase::RecordCount() const
{
    checkOpen();
    return rowCount();
}

void RecordsetBase::dropEdit()
{
    mode_ = EditMode::None;
    pending_.clear();
    afterDelete_ = false;
}

void RecordsetBase::moveTo(int position)
{
    dropEdit();
    // Clamping keeps the position within -1 to rowCount: moveTo(-5) gives -1, and moveTo(rowCount
    // + 3) gives rowCount.
    position_ = std::clamp(position, -1, rowCount());
    positionChanged();
}

void RecordsetBase::MoveFirst()
{
    checkOpen();
    moveTo(0);
}

void RecordsetBase::MoveLast()
{
    checkOpen();
    // On an empty set MoveLast lands at 0, which is already the end.
    moveTo(rowCount() == 0 ? 0 : rowCount() - 1);
}

void RecordsetBase::MoveNext()
{
    checkOpen();
    // After Delete the position already names the following row, so MoveNext stays there and only
    // leaves the deleted state.
    if (afterDelete_)
        return moveTo(position_);
    if (position_ >= rowCount())
        noCurrentRecord();
    moveTo(position_ + 1);
}

void RecordsetBase::MovePrevious()
{
    checkOpen();
    // Going back from a deleted row steps to the row before the one removed.
    if (afterDelete_)
        return moveTo(position_ - 1);
    if (position_ < 0 || rowCount() == 0)
        noCurrentRecord();
    moveTo(position_ - 1);
}

void RecordsetBase::SetIndex(const QString&)
{
    throw Error(QStringLiteral("Indexes can be set only on table-type recordsets"));
}

void RecordsetBase::Seek(const QString&, const QVariantList&)
{
    throw Error(QStringLiteral("Seek works only on table-type recordsets"));
}

bool RecordsetBase::NoMatch() const
{
    return noMatch_;
}

void RecordsetBase::AddNew()
{
    // AddNew needs no current record and leaves the position alone; writeRow decides where the new
    // row goes.
    checkOpen();
    checkUpdatable();
    pending_.clear();
    mode_ = EditMode::Adding;
}

void RecordsetBase::Edit()
{
    checkOpen();
    checkUpdatable();
    if (!HasCurrent())
        noCurrentRecord();
    pending_.clear();
    mode_ = EditMode::Editing;
}

void RecordsetBase::Update()
{
    checkOpen();
    if (mode_ == EditMode::None)
        throw Error(QStringLiteral("Update without AddNew or Edit"));
    // On failure the edit stays pending, so the caller may correct it or cancel it.
    writeRow(mode_, pending_);
    mode_ = EditMode::None;
    pending_.clear();
}

void RecordsetBase::CancelUpdate()
{
    mode_ = EditMode::None;
    pending_.clear();
}

void RecordsetBase::Delete()
{
    checkOpen();
    checkUpdatable();
    if (!HasCurrent())
        noCurrentRecord();
    // The edit is dropped before removal, and afterDelete_ is set only once removeCurrentRow has
    // returned.
    mode_ = EditMode::None;
    pending_.clear();
    removeCurrentRow();
    afterDelete_ = true;
}

void RecordsetBase::Close()
{
    // Rows and position are kept. Afterwards, calls that check openness throw, and HasCurrent
    // reports no record.
    closed_ = true;
    mode_ = EditMode::None;
    pending_.clear();
}

} // namespace dao::detail

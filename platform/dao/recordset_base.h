// Navigation, field access and the AddNew/Edit/Update cycle shared by table
// recordsets and dynasets. A subclass supplies the rows and writes them.
#pragma once

#include "dao.h"
#include "dao/connection.h"

#include <map>
#include <memory>
#include <vector>

namespace dao::detail
{

class RecordsetBase : public Recordset
{
  public:
    int FieldCount() const override;
    const FieldInfo& Field(int index) const override;
    int FieldIndex(const QString& name) const override;

    QVariant Value(const QString& field) const override;
    QVariant Value(int index) const override;
    void SetValue(const QString& field, const QVariant& value) override;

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
    bool NoMatch() const override;

    void AddNew() override;
    void Edit() override;
    void Update() override;
    void CancelUpdate() override;
    void Delete() override;
    void Close() override;

  protected:
    enum class EditMode { None, Adding, Editing };
    using PendingValues = std::map<int, QVariant>; // field index -> stored value

    explicit RecordsetBase(std::shared_ptr<Connection> conn);

    virtual int rowCount() const = 0;
    // Stored value of a field of the current row; called only while there is one.
    virtual QVariant storedValue(int field) const = 0;
    // The position changed: a subclass that reads rows lazily loads the current one.
    virtual void positionChanged() {}
    // Throws when the rows cannot be changed, or this field cannot be written.
    virtual void checkUpdatable() const = 0;
    virtual void checkWritable(int field) const;
    // Writes the pending values; on success makes the written row current (moveTo).
    virtual void writeRow(EditMode mode, const PendingValues& values) = 0;
    // Removes the current row from the store and from the rows of this recordset.
    virtual void removeCurrentRow() = 0;

    // Makes row `position` current (-1 is before the first, rowCount() after the last),
    // dropping any pending edit.
    void moveTo(int position);
    // Gives the current row its position among the rows, once a subclass that found it by its
    // key has listed the rows; the row, its pending edit and the state after Delete stay.
    void placeAt(int position) { position_ = position; }
    // Drops a pending edit and the state after Delete, as a move does.
    void dropEdit();
    bool isClosed() const { return closed_; }
    void setNoMatch(bool noMatch) { noMatch_ = noMatch; }
    int position() const { return position_; }
    void checkOpen() const;
    [[noreturn]] void noCurrentRecord() const;

    std::shared_ptr<Connection> conn_;
    std::vector<FieldInfo> fields_;

  private:
    int requireField(const QString& name) const;

    int position_ = 0;
    // The current record was deleted; position_ is the row that followed it.
    bool afterDelete_ = false;
    bool noMatch_ = false;
    bool closed_ = false;
    EditMode mode_ = EditMode::None;
    PendingValues pending_;
};

} // namespace dao::detail

// Conversion between the values the program handles (QVariant typed by field type)
// and the values stored in SQLite (null, qint64, double, QString, QByteArray).
#pragma once

#include "dao.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace dao::detail
{

// Converts a value for storing into a field of `type`; an impossible conversion or a
// number out of the type's range is an Error naming `field`.
QVariant toStored(const QVariant& value, DataType type, const QString& field);
// Converts a stored value into the QVariant type of the field type; stored data that
// the field type cannot hold is an Error naming `field`.
QVariant fromStored(const QVariant& stored, DataType type, const QString& field);
// A statement parameter as SQLite takes it: booleans as 0/1, dates as stored text.
QVariant toBindable(const QVariant& value);

// Dates are stored as local-time text "yyyy-MM-ddTHH:mm:ss".
QString dateToStored(const QDateTime& when);

// The length in a declared type such as "TEXT(50)"; 0 when none.
int declaredSize(const QString& declaredType);

} // namespace dao::detail

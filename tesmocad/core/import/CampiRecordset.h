// Fields read and written by name where the other program's databases may spell a name in
// another letter case (CodLayer for codLayer): the exact name first, then any case. The row
// copies themselves never use this: their field rule matches names exactly.
#pragma once

#include <QString>
#include <QVariant>

namespace dao
{
class Recordset;
}

namespace import_campi
{

// The field of that name, exact first, then ignoring case; -1 when there is none.
int indiceCampo(const dao::Recordset& rs, const QString& name);
// The value of the current row; a null value when the recordset has no such field.
QVariant valoreCampo(const dao::Recordset& rs, const QString& name);
// The value of the current row; a field the recordset lacks is a dao::Error naming it.
QVariant valoreRichiesto(const dao::Recordset& rs, const QString& name);
// A number stored as a number or as text (written in the C locale or in the user's format);
// 0 for Null and for text that is no number.
double numero(const QVariant& value);
// Sets the field of the record being added or edited; a missing field is a dao::Error.
void impostaCampo(dao::Recordset& rs, const QString& name, const QVariant& value);

} // namespace import_campi

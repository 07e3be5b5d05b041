/*
 * Finds recordset fields by name, trying the exact spelling before a case-insensitive scan. Value
 * reads, required reads and writes all rest on that lookup. A missing field becomes an
 * ErroreImport whose code tells a source column from a project-database column.
 */
#include "core/import/CampiRecordset.h"

#include "core/import/MotivoImport.h"
#include "dao/dao.h"

#include <QLocale>

namespace import_campi
{

int indiceCampo(const dao::Recordset& rs, const QString& name)
{
    const int exact = rs.FieldIndex(name);
    if (exact >= 0)
        return exact;
    // The scan runs in field order, so the first case-insensitive match wins.
    for (int i = 0; i < rs.FieldCount(); ++i)
        if (rs.Field(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant valoreCampo(const dao::Recordset& rs, const QString& name)
{
    const int index = indiceCampo(rs, name);
    return index < 0 ? QVariant() : rs.Value(index);
}

QVariant valoreRichiesto(const dao::Recordset& rs, const QString& name)
{
    const int index = indiceCampo(rs, name);
    if (index < 0)
        throw ErroreImport(codici_import::campoSorgente, {name});
    return rs.Value(index);
}

double numero(const QVariant& value)
{
    if (value.isNull())
        return 0;
    if (value.typeId() != QMetaType::QString)
        return value.toDouble();
    const QString text = value.toString().trimmed();
    bool ok = false;
    // The C locale is tried first, so "1.5" reads as 1.5 whatever the user's format; "1,5" fails
    // there and is retried in the user's locale.
    double result = QLocale::c().toDouble(text, &ok);
    if (!ok)
        result = QLocale().toDouble(text, &ok);
    return ok ? result : 0;
}

void impostaCampo(dao::Recordset& rs, const QString& name, const QVariant& value)
{
    const int index = indiceCampo(rs, name);
    if (index < 0)
        throw ErroreImport(codici_import::campoProgetti, {name});
    // SetValue gets the field's stored spelling, so a name found only by ignoring case still
    // reaches its field.
    rs.SetValue(rs.Field(index).name, value);
}

} // namespace import_campi

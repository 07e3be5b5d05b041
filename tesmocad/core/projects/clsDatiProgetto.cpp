#include "core/projects/clsDatiProgetto.h"

namespace FormatoData
{

QString Testo(const QDate& date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QDate Leggi(const QString& text)
{
    // "d/M/yyyy" also reads two-digit days and months; the year must have four digits.
    return QDate::fromString(text.trimmed(), QStringLiteral("d/M/yyyy"));
}

} // namespace FormatoData

#include "core/NumeroDigitato.h"

#include <QLocale>

std::optional<double> parseUserNumber(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    double v = QLocale().toDouble(t, &ok);
    if (!ok)
        v = QLocale::c().toDouble(t, &ok);
    if (!ok) // "0,5" typed where the point is the decimal sign
        v = QLocale(QLocale::Italian).toDouble(t, &ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

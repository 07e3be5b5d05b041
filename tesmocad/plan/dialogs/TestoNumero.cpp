#include "plan/dialogs/TestoNumero.h"

#include <QLocale>

#include <charconv>

QString testoSingle(float value)
{
    if (value == 0)
        value = 0; // no "-0"
    char text[64]; // a finite single needs at most 48 characters in fixed form
    const std::to_chars_result r = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    if (r.ec != std::errc())
        return QString::number(double(value)); // infinite or no number
    const QLocale locale;
    QString shown = QString::fromLatin1(text, r.ptr - text);
    shown.replace(QLatin1Char('.'), locale.decimalPoint());
    if (shown.startsWith(QLatin1Char('-')))
        shown.replace(0, 1, locale.negativeSign());
    return shown;
}

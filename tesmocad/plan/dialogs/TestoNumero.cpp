#include "plan/dialogs/TestoNumero.h"

#include "core/NumeroDigitato.h"

#include <QLocale>

QString testoSingle(float value)
{
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale.toString(static_cast<double>(value), 'g', 7);
}

QString testoCasella(float value)
{
    return formatUserSingle(value);
}

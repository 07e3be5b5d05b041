#include "plan/dialogs/TestoNumero.h"

#include <QLocale>

QString testoSingle(float value)
{
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale.toString(static_cast<double>(value), 'g', 7);
}

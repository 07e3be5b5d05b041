/*
 * Hands Avviso the message code, the subject, the exception's UTF-8 text and the style.
 */
#include "plan/dialogs/ErroreDati.h"

#include "core/Avvisi.h"

void mostraErroreDati(const QString& code, const std::exception& error, int style, const QString& oggetto)
{
    Avviso(code, oggetto, QString::fromUtf8(error.what()), style);
}

/*
 * Turns an import reason into text for the user. The message code is looked up in the translated
 * texts when those are loaded, its %n markers are filled from the values, and any undeleted files
 * are appended. ErroreImport also builds a one-line technical form as its dao::Error message.
 */
#include "core/import/MotivoImport.h"

#include "core/clsTraduzioni.h"
#include "core/modPrincipale.h"

namespace
{

QString messaggio(const QString& code)
{
    if (traduzioni) {
        try {
            return traduzioni->GetMessage(code);
        } catch (const std::exception&) {
            // The texts themselves cannot be read: the code stands for its message.
        }
    }
    return code;
}

// Fills %1 ... %9 in one pass, so that a value holding "%2" stays as it is.
QString riempi(const QString& text, const QStringList& values)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('%') && i + 1 < text.size()) {
            // Only one digit is read, so %10 becomes the first value followed by "0"; %0, a
            // trailing %, or a marker beyond the values given (%3 with two values) is copied as
            // written.
            const int n = text[i + 1].digitValue();
            if (n >= 1 && n <= values.size()) {
                result += values[n - 1];
                ++i;
                continue;
            }
        }
        result += c;
    }
    return result;
}

QString tecnico(const QString& codice, const QStringList& valori, const QString& dettaglio)
{
    QString text = codice;
    if (!valori.isEmpty())
        text += QStringLiteral(" (") + valori.join(QStringLiteral(", ")) + QLatin1Char(')');
    if (!dettaglio.isEmpty())
        text += QStringLiteral(": ") + dettaglio;
    return text;
}

} // namespace

QString MotivoImport::testo() const
{
    QString text;
    if (!codice.isEmpty())
        text = riempi(messaggio(codice), valori);
    if (!fileRimasti.isEmpty())
        text += QStringLiteral("\n\n") +
                riempi(messaggio(codici_import::fileRimasti), {fileRimasti.join(QLatin1Char('\n'))});
    return text;
}

ErroreImport::ErroreImport(const QString& codice, const QStringList& valori, const QString& dettaglio)
    : dao::Error(tecnico(codice, valori, dettaglio)), motivo{codice, valori, dettaglio, {}}
{
}

/*
 * Turns command exceptions into notices: EseguiSegnalando catches any std::exception and passes it
 * to SegnalaErrore, which shows the coded message with the exception's text cleaned for display.
 */
#include "core/SegnalaErrore.h"

#include "core/Avvisi.h"
#include "forms/dialogs.h"

namespace
{

// Database and file errors can carry bytes of the damaged file: only printable text is shown.
QString testoStampabile(const char* raw)
{
    QString text = QString::fromUtf8(raw);
    for (QChar& c : text)
        if (!c.isPrint() && c != QLatin1Char('\n'))
            c = QLatin1Char('?');
    // A longer detail is cut at 400 UTF-16 units and ends in "...".
    constexpr int kMaxDetail = 400;
    if (text.size() > kMaxDetail)
        text = text.left(kMaxDetail) + QStringLiteral("...");
    return text;
}

} // namespace

void SegnalaErrore(const QString& codice, const std::exception& errore, const QString& oggetto)
{
    Avviso(codice, oggetto, testoStampabile(errore.what()), forms::msg::Critical);
}

bool EseguiSegnalando(const QString& codice, const std::function<void()>& comando)
{
    try {
        comando();
        return true;
    } catch (const std::exception& errore) {
        SegnalaErrore(codice, errore);
        return false;
    }
}

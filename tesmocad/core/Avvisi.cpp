/*
 * Shows notices through the texts database's message codes, falls back to a plain message box, and
 * logs technical detail under its own category.
 */
#include "core/Avvisi.h"

#include "core/clsTraduzioni.h"
#include "core/modPrincipale.h"
#include "forms/dialogs.h"

#include <QLoggingCategory>

namespace
{

Q_LOGGING_CATEGORY(lcAvvisi, "tesmocad.notices")

} // namespace

void Avviso(const QString& code, const QString& oggetto, const QString& dettaglio, int stile)
{
    // A negative style means the caller chose none, which gives the warning icon.
    if (stile < 0)
        stile = forms::msg::Exclamation;
    if (!dettaglio.isEmpty())
        qCWarning(lcAvvisi).noquote() << code << oggetto << ":" << dettaglio;
    if (traduzioni) {
        try {
            traduzioni->SendMessage(code, int16_t(stile), oggetto);
            // The translated message has been shown, so the fallback box must not follow.
            return;
        } catch (const std::exception& errore) {
            // Reading the texts failed: this is logged, and the bare code is shown below.
            qCWarning(lcAvvisi).noquote() << code << ": the texts cannot be read:" << errore.what();
        }
    }
    // Code and subject are split by a blank line, for example "E12\n\nLayer A".
    forms::MsgBox(oggetto.isEmpty() ? code : code + QStringLiteral("\n\n") + oggetto, stile,
                  clsTraduzioni::ApplicationTitle());
}

void AnnotaAvviso(const QString& testo, const QString& dettaglio)
{
    if (!dettaglio.isEmpty())
        qCWarning(lcAvvisi).noquote() << testo << ":" << dettaglio;
}

void AvvisoTesto(const QString& testo, const QString& dettaglio, int stile)
{
    AnnotaAvviso(testo, dettaglio);
    forms::MsgBox(testo, stile < 0 ? forms::msg::Exclamation : stile, clsTraduzioni::ApplicationTitle());
}

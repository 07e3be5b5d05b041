#include "core/Avvisi.h"

#include "core/clsTraduzioni.h"
#include "core/modPrincipale.h"
#include "forms/dialogs.h"

#include <QLoggingCategory>

namespace
{

Q_LOGGING_CATEGORY(lcAvvisi, "tesmocad.notices")

} // namespace

void Avviso(const QString& code, const QString& oggetto, const QString& dettaglio)
{
    if (!dettaglio.isEmpty())
        qCWarning(lcAvvisi).noquote() << code << oggetto << ":" << dettaglio;
    if (traduzioni)
        traduzioni->SendMessage(code, forms::msg::Exclamation, oggetto);
    else
        forms::MsgBox(oggetto.isEmpty() ? code : code + QStringLiteral("\n\n") + oggetto, forms::msg::Exclamation,
                      clsTraduzioni::ApplicationTitle());
}

#include "core/layers/MessaggiCopia.h"

#include "core/clsTraduzioni.h"
#include "core/modPrincipale.h"
#include "forms/dialogs.h"

namespace
{

void mostra(const QString& italiano, const QString& inglese)
{
    const bool english = traduzioni && traduzioni->linguaVideo != 0;
    forms::MsgBox(english ? inglese : italiano, forms::msg::Exclamation, clsTraduzioni::ApplicationTitle());
}

} // namespace

namespace MessaggiCopia
{

void copiaNonRiuscita(const QString& motivo)
{
    mostra(QStringLiteral("La copia non è stata fatta, nulla è stato copiato: %1").arg(motivo),
           QStringLiteral("The copy was not made and nothing was copied: %1").arg(motivo));
}

void nonDisponibile()
{
    mostra(QStringLiteral("Questo comando non è disponibile in questa versione."),
           QStringLiteral("This command is not available in this version."));
}

} // namespace MessaggiCopia

#include "plan/window/FinestreCollegate.h"

#include "core/layers/MessaggiCopia.h"
#include "core/modPrincipale.h"
#include "forms/dialogs.h"
#include "forms/form.h"

namespace
{

// A window this build does not hold yet. The user is told; a scripted runner plays a stand-in
// of that name, so that tests drive the plan window's side of the dialog already.
void nonDisponibile(const QString& nomeFinestra)
{
    esitoDialogo = QStringLiteral("Annulla");
    if (!forms::InstalledModalRunner()) {
        MessaggiCopia::nonDisponibile();
        return;
    }
    forms::Form standIn(nomeFinestra, 4800, 3600);
    standIn.ShowModal();
}

} // namespace

namespace FinestreCollegate
{

void mostraUI()
{
    nonDisponibile(QStringLiteral("frmUI"));
}

void mostraUE(const QString& tipoOperazione)
{
    (void)tipoOperazione;
    nonDisponibile(QStringLiteral("frmUE"));
}

void mostraLocale(const QString& tipoOperazione, bool mostra)
{
    (void)tipoOperazione;
    if (mostra)
        nonDisponibile(QStringLiteral("frmLocale"));
}

void mostraRetiCB()
{
    nonDisponibile(QStringLiteral("frmRetiCB"));
}

void mostraRetiTL()
{
    nonDisponibile(QStringLiteral("frmRetiTL"));
}

void mostraRepControllo()
{
    nonDisponibile(QStringLiteral("frmRepControllo"));
}

void mostraPipeLenght()
{
    nonDisponibile(QStringLiteral("frmPipeLenght"));
}

void mostraWiring(const QString& progetto, const QString& layer)
{
    (void)progetto;
    (void)layer;
    nonDisponibile(QStringLiteral("frmWiring"));
}

void mostraReport(const QString& progetto, const QString& layer)
{
    (void)progetto;
    (void)layer;
    nonDisponibile(QStringLiteral("frmPrint"));
}

void mostraStampaPianta()
{
    nonDisponibile(QStringLiteral("frmStampa"));
}

} // namespace FinestreCollegate

#include "plan/window/FinestreCollegate.h"

#include "core/Windows.h"
#include "core/clsTraduzioni.h"
#include "core/layers/MessaggiCopia.h"
#include "core/modPrincipale.h"
#include "forms/dialogs.h"
#include "forms/form.h"
#include "output/bom/clsPrint_Tesmo.h"
#include "output/bom/frmPrint.h"
#include "output/wiring/frmWiring.h"
#include "plan/dialogs/frmLocale.h"
#include "plan/dialogs/frmPipeLenght.h"
#include "plan/dialogs/frmRepControllo.h"
#include "plan/dialogs/frmReti.h"
#include "plan/dialogs/frmUE.h"
#include "plan/dialogs/frmUI.h"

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
    esitoDialogo = QStringLiteral("Annulla");
    Windows::Get<frmUI>().ShowModal();
}

void mostraUE(const QString& tipoOperazione)
{
    esitoDialogo = QStringLiteral("Annulla");
    frmUE& dialog = Windows::Get<frmUE>();
    dialog.tipoOperazione = tipoOperazione;
    dialog.ShowModal();
}

void mostraLocale(const QString& tipoOperazione, bool mostra)
{
    frmLocale& dialog = Windows::Get<frmLocale>();
    dialog.tipoOperazione = tipoOperazione;
    if (mostra) {
        esitoDialogo = QStringLiteral("Annulla");
        dialog.ShowModal();
    }
}

void mostraRetiCB()
{
    Windows::Get<frmRetiCB>().ShowModal();
}

void mostraRetiTL()
{
    Windows::Get<frmRetiTL>().ShowModal();
}

void mostraRepControllo()
{
    Windows::Get<frmRepControllo>().ShowModal();
}

void mostraPipeLenght()
{
    Windows::Get<frmPipeLenght>().ShowModal();
}

void mostraWiring(const QString& progetto, const QString& layer)
{
    frmWiring& wiring = Windows::Get<frmWiring>();
    wiring.Progetto = progetto;
    wiring.Layer = layer;
    wiring.ShowModal();
}

void mostraReport(const QString& progetto, const QString& layer)
{
    {
        clsPrint_Tesmo distinta;
        distinta.Traduzioni = traduzioni.get();
        distinta.path = percorsoApp;
        distinta.codProgetto = progetto;
        distinta.codLayer = layer;
        distinta.OpenDb();
        try {
            distinta.CreaStampa();
        } catch (...) {
            distinta.CloseDb();
            throw;
        }
        distinta.CloseDb();
    }
    frmPrint& report = Windows::Get<frmPrint>();
    report.Progetto = progetto;
    report.Layer = layer;
    report.ShowModal();
}

void mostraStampaPianta()
{
    nonDisponibile(QStringLiteral("frmStampa"));
}

} // namespace FinestreCollegate

/*
 * Each function fetches the shared instance of one dialog through Windows::Get, copies the
 * caller's arguments into that dialog's public fields and then shows it modally, so the fields are
 * set before ShowModal for the dialog to see them. Only the unit and room dialogs reset
 * esitoDialogo first; the network, check report, pipe and wiring windows leave it as the last
 * dialog set it. The printed report and the plan print go straight to StampaDistinta and
 * StampaPianta.
 */
#include "plan/window/FinestreCollegate.h"

#include "core/Windows.h"
#include "core/modPrincipale.h"
#include "output/bom/StampaDistinta.h"
#include "output/printing/frmStampa.h"
#include "output/wiring/frmWiring.h"
#include "plan/dialogs/frmLocale.h"
#include "plan/dialogs/frmPipeLenght.h"
#include "plan/dialogs/frmRepControllo.h"
#include "plan/dialogs/frmReti.h"
#include "plan/dialogs/frmUE.h"
#include "plan/dialogs/frmUI.h"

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

// With mostra false the operation is still stored, but esitoDialogo is not reset, so a caller
// reading it afterwards sees the previous dialog's result.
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
    StampaDistinta(progetto, layer);
}

void mostraStampaPianta()
{
    StampaPianta();
}

} // namespace FinestreCollegate

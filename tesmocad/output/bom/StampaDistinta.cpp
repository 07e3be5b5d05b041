/*
 * Writes the bill of materials into the report tables, then opens the report window modally. Each
 * stage has its own try block, so a failure in either one is reported with its own code and makes
 * the function return false.
 */
#include "output/bom/StampaDistinta.h"

#include "core/Avvisi.h"
#include "core/Windows.h"
#include "core/clsTraduzioni.h"
#include "core/modPrincipale.h"
#include "forms/dialogs.h"
#include "output/bom/clsPrint_Tesmo.h"
#include "output/bom/frmPrint.h"

#include <exception>

namespace
{

// The message of a code; the reason of the failure goes to the log.
void tell(const QString& code, const std::exception& failure)
{
    Avviso(code, {}, QString::fromUtf8(failure.what()), forms::msg::Exclamation);
}

} // namespace

bool StampaDistinta(const QString& codProgetto, const QString& codLayer)
{
    try {
        clsPrint_Tesmo distinta;
        distinta.Traduzioni = traduzioni.get();
        distinta.path = percorsoApp;
        distinta.codProgetto = codProgetto;
        distinta.codLayer = codLayer;
        distinta.OpenDb();
        distinta.CreaStampa();
        distinta.CloseDb();
    } catch (const std::exception& failure) {
        tell(QStringLiteral("BOM01"), failure);
        return false;
    }

    frmPrint& window = Windows::Get<frmPrint>();
    window.Progetto = codProgetto;
    window.Layer = codLayer;
    try {
        window.ShowModal();
    } catch (const std::exception& failure) {
        // The window that failed to show is unloaded before the message appears.
        window.Unload();
        tell(QStringLiteral("BOM02"), failure);
        return false;
    }
    return true;
}

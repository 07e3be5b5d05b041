/*
 * A dialog that copies the project shown in lbCurrentPrj under the code typed in txtProjectCode.
 * OnLoad translates the controls, resets Esito and nuovoCodice and opens its own connection to the
 * project database, which OnUnload drops. cmdCopy_Click hands that database to CopiaProgetto and
 * turns its result into a message, or into Esito -1 with the new code before unloading. Abort sets
 * Esito to 0 and unloads.
 */
#include "core/projects/frmCopyProject.h"

#include "core/AppPaths.h"
#include "core/CaptionedControls.h"
#include "core/clsTraduzioni.h"
#include "core/layers/CodiceMaiuscolo.h"
#include "core/layers/MessaggiCopia.h"
#include "core/modPrincipale.h"
#include "core/projects/CopiaProgetto.h"
#include "core/projects/clsProgetti.h"
#include "dao/dao.h"
#include "forms/dialogs.h"

#include <QApplication>
#include <QLineEdit>

namespace
{

using forms::ControlKind;

} // namespace

frmCopyProject::frmCopyProject() : forms::Form(QStringLiteral("frmCopyProject"), 6240, 2400)
{
    SetCaption(QStringLiteral("Copy Project"));
    buildControls();
}

frmCopyProject::~frmCopyProject() = default;

void frmCopyProject::buildControls()
{
    auto row = [this](int index, const QString& text, const char* key, double top) {
        addCaptionLabel(*this, QStringLiteral("lbDescr"), index, text, key, 240, top, 3000);
    };
    auto button = [this](const QString& name, const QString& caption, const char* key, double left) {
        return &addCommandButton(*this, name, -1, caption, key, left, 1560, 1320);
    };

    row(0, QStringLiteral("Current project number"), "d0", 240);
    forms::Control& current = Add(ControlKind::Label, QStringLiteral("lbCurrentPrj"));
    current.Move(3360, 240, 2640, 285);
    current.SetFontBold(true);
    row(1, QStringLiteral("New project number"), "d1", 735);
    forms::Control& code = Add(ControlKind::TextBox, QStringLiteral("txtProjectCode"));
    code.Move(3360, 720, 1800, 315);
    // The limit matches kLunghezzaCodiceProgetto, the longest code the windows take, so a copy
    // never gets a longer code.
    static_cast<QLineEdit*>(code.widget())->setMaxLength(kLunghezzaCodiceProgetto);
    codiceMaiuscolo(code);

    forms::Control* copy = button(QStringLiteral("cmdCopy"), QStringLiteral("Copy"), "d2", 3240);
    forms::Control* abort = button(QStringLiteral("cmdAbort"), QStringLiteral("Abort"), "d3", 4680);
    connect(copy, &forms::Control::Click, this, [this] { cmdCopy_Click(); });
    connect(abort, &forms::Control::Click, this, [this] {
        // Reset here as well, so an abort reads as 0 even if this instance copied earlier.
        Esito = 0;
        Unload();
    });
}

void frmCopyProject::OnLoad()
{
    traduzioni->Traduzioni(*this);
    Esito = 0;
    nuovoCodice.clear();
    db_ = dao::OpenDatabase(AppPath(percorsoApp, QStringLiteral("Progetti\\Progetti.mdb")));
}

void frmCopyProject::OnUnload()
{
    db_.reset();
}

void frmCopyProject::cmdCopy_Click()
{
    // Upper-cased and trimmed before the copy, so the code stored and the one kept in nuovoCodice
    // agree: " ab1 " becomes "AB1".
    const QString code = (*this)(QStringLiteral("txtProjectCode")).Text().toUpper().trimmed();
    CopiaProgetto copia(*db_, percorsoApp);
    // copia turns each std::exception into Esito::Errore, so the cursor is restored on those
    // failures too.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const CopiaProgetto::Esito esito = copia.copia((*this)(QStringLiteral("lbCurrentPrj")).Caption(), code);
    QApplication::restoreOverrideCursor();
    switch (esito) {
    // Each failing case returns with the window open, so the user can type another code.
    case CopiaProgetto::Esito::CodiceVuoto:
        traduzioni->SendMessage(QStringLiteral("015"), forms::msg::Exclamation);
        return;
    case CopiaProgetto::Esito::CodiceEsistente:
        traduzioni->SendMessage(QStringLiteral("021"), forms::msg::Exclamation);
        return;
    case CopiaProgetto::Esito::Errore:
        MessaggiCopia::copiaNonRiuscita(
            (*this)(QStringLiteral("lbCurrentPrj")).Caption() + QStringLiteral(" → ") + code, copia.motivo());
        return;
    case CopiaProgetto::Esito::Copiato:
        break;
    }
    // Set only when the copy is made, before Unload, for the caller to read once the modal showing
    // ends.
    Esito = -1;
    nuovoCodice = code;
    Unload();
}

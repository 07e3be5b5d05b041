/*
 * The constructor builds the labels, the code box and the two buttons once; each load translates
 * them, clears the copied flag and opens the project store, and unload releases it. Copy reads the
 * project and the layer from the labels the browser filled, runs CopiaLayer with the typed code
 * under a wait cursor, and turns each outcome into a message or into closing the window. Only
 * Copiato sets copiato_.
 */
#include "core/layers/frmCopyLayer.h"

#include "core/AppPaths.h"
#include "core/CaptionedControls.h"
#include "core/clsTraduzioni.h"
#include "core/layers/CodiceMaiuscolo.h"
#include "core/layers/CopiaLayer.h"
#include "core/layers/MessaggiCopia.h"
#include "core/modPrincipale.h"
#include "dao/dao.h"
#include "forms/dialogs.h"

#include <QApplication>
#include <QLineEdit>

namespace
{

using forms::ControlKind;

} // namespace

frmCopyLayer::frmCopyLayer() : forms::Form(QStringLiteral("frmCopyLayer"), 6240, 2880)
{
    SetCaption(QStringLiteral("Copy Layer"));
    buildControls();
}

frmCopyLayer::~frmCopyLayer() = default;

void frmCopyLayer::buildControls()
{
    auto row = [this](int index, const QString& text, const char* key, double top) {
        addCaptionLabel(*this, QStringLiteral("lbDescr"), index, text, key, 240, top, 3000);
    };
    auto value = [this](const QString& name, double top) {
        forms::Control& c = Add(ControlKind::Label, name);
        c.Move(3360, top, 2640, 285);
        c.SetFontBold(true);
    };
    auto button = [this](const QString& name, const QString& caption, const char* key, double left) {
        return &addCommandButton(*this, name, -1, caption, key, left, 2040, 1320);
    };

    row(0, QStringLiteral("Current project number"), "d0", 240);
    value(QStringLiteral("lbCurrentPrj"), 240);
    row(1, QStringLiteral("Code of current layer"), "d1", 720);
    value(QStringLiteral("lbCurrentLayer"), 720);
    row(2, QStringLiteral("Code of new layer"), "d2", 1215);
    forms::Control& code = Add(ControlKind::TextBox, QStringLiteral("txtLayerCode"));
    code.Move(3360, 1200, 1800, 315);
    // The same 10-character limit as the code box of the new-layer window.
    static_cast<QLineEdit*>(code.widget())->setMaxLength(10);
    codiceMaiuscolo(code);

    forms::Control* copy = button(QStringLiteral("cmdCopy"), QStringLiteral("Copy"), "d3", 3240);
    forms::Control* abort = button(QStringLiteral("cmdAbort"), QStringLiteral("Abort"), "d4", 4680);
    connect(copy, &forms::Control::Click, this, [this] { cmdCopy_Click(); });
    // Abort closes without copying, so copiato_ keeps the false that OnLoad gave it.
    connect(abort, &forms::Control::Click, this, [this] { Unload(); });
}

void frmCopyLayer::OnLoad()
{
    traduzioni->Traduzioni(*this);
    // Reset at every load, so copiato() reports only the latest showing.
    copiato_ = false;
    // The store lives from load to unload, and cmdCopy_Click dereferences db_, so Copy can run
    // only while the window is loaded.
    db_ = dao::OpenDatabase(AppPath(percorsoApp, QStringLiteral("Progetti\\Progetti.mdb")));
}

void frmCopyLayer::OnUnload()
{
    db_.reset();
}

void frmCopyLayer::cmdCopy_Click()
{
    const QString prj = (*this)(QStringLiteral("lbCurrentPrj")).Caption();
    const QString old = (*this)(QStringLiteral("lbCurrentLayer")).Caption();
    // A fresh CopiaLayer for each click, so motivo() describes this attempt only.
    CopiaLayer copia(*db_, percorsoApp);
    CopiaLayer::Esito esito;
    {
        // The busy cursor covers only the copy itself, so the messages below appear with the
        // normal cursor.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        esito = copia.copia(prj, old, (*this)(QStringLiteral("txtLayerCode")).Text());
        QApplication::restoreOverrideCursor();
    }
    // Refusals and failures return and keep the window open so another code can be typed; Copiato
    // and StessoCodice fall through to Unload.
    switch (esito) {
    case CopiaLayer::Esito::CodiceVuoto:
        traduzioni->SendMessage(QStringLiteral("012"), forms::msg::Exclamation);
        return;
    case CopiaLayer::Esito::CodiceEsistente:
        traduzioni->SendMessage(QStringLiteral("011"), forms::msg::Exclamation);
        return;
    case CopiaLayer::Esito::Errore:
        // The notice names the copy as "project: old → new", with the code trimmed as CopiaLayer
        // trims it: " P2 " typed for layer P1 of project 100 gives "100: P1 → P2".
        MessaggiCopia::copiaNonRiuscita(prj + QStringLiteral(": ") + old + QStringLiteral(" → ") +
                                            (*this)(QStringLiteral("txtLayerCode")).Text().trimmed(),
                                        copia.motivo());
        return;
    case CopiaLayer::Esito::Copiato:
        copiato_ = true;
        break;
    // The same code copies nothing: the window closes with copiato_ still false.
    case CopiaLayer::Esito::StessoCodice:
        break;
    }
    Unload();
}

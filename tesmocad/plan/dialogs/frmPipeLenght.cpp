/*
 * Lets the user step through the current layer's pipe segments with a vertical scroll bar and
 * enter each one's effective length. OnLoad reads a TrattiTubo for the building's project and
 * layer and maps the bar to positions 1 to count. Each change of position shows that segment and
 * calls ColoraPipeLenght on its line. Enter checks the typed number, writes it through salvaLEff
 * and moves to the next segment. posizione_ is the segment shown and stays 0 while none is shown,
 * which stops Enter from writing anything.
 */
#include "plan/dialogs/frmPipeLenght.h"

#include "core/CaptionedControls.h"
#include "core/CasellaNumerica.h"
#include "core/clsEdificio.h"
#include "core/clsTraduzioni.h"
#include "core/clsUtilities.h"
#include "core/modPrincipale.h"
#include "dao/dao.h"
#include "drawing/clsGRAVIK.h"
#include "forms/dialogs.h"
#include "plan/dialogs/DialogoFisso.h"
#include "plan/dialogs/ErroreDati.h"

#include <QKeyEvent>
#include <QScrollBar>

using forms::ControlKind;

namespace
{

// Casts the control's widget to a QScrollBar; it is used only on ScroolPipe, which is added as a
// VScrollBar.
QScrollBar& scrollOf(const forms::Control& control)
{
    return *static_cast<QScrollBar*>(control.widget());
}

} // namespace

frmPipeLenght::frmPipeLenght() : forms::Form(QStringLiteral("frmPipeLenght"), 4800, 1800)
{
    SetCaption(QStringLiteral("Pipes lenght"));
    addCaptionLabel(*this, QStringLiteral("lbDescr"), 0, QStringLiteral(" Pipe N°:"), "d0", 240, 240, 1800);
    Add(ControlKind::Label, QStringLiteral("lbPipeNumber")).Move(2160, 240, 1800, 285);
    addCaptionLabel(*this, QStringLiteral("lbDescr"), 1, QStringLiteral(" Line code:"), "d1", 240, 660, 1800);
    Add(ControlKind::Label, QStringLiteral("lbLineCode")).Move(2160, 660, 1800, 285);
    addCaptionLabel(*this, QStringLiteral("lbDescr"), 2, QStringLiteral(" Lenght [m]"), "d2", 240, 1095,
                    1800);
    forms::Control& length = Add(ControlKind::TextBox, QStringLiteral("txtLenght"));
    length.Move(2160, 1080, 1440, 315);
    // Lets eventFilter catch Return and Enter in the length box.
    length.widget()->installEventFilter(this);

    forms::Control& scroll = Add(ControlKind::VScrollBar, QStringLiteral("ScroolPipe"));
    scroll.Move(4200, 120, 300, 1440);
    connect(&scroll, &forms::Control::Change, this, [this] { ScroolPipe_Change(); });
    bordoFisso(*this);
    // Each length is stored as it is entered, so nothing is left to confirm; the window has no
    // button, and a desktop without window frames shows no close box.
    UnloadOnEscape();
}

frmPipeLenght::~frmPipeLenght() = default;

void frmPipeLenght::OnLoad()
{
    if (traduzioni)
        traduzioni->Traduzioni(*this);
    // Clears everything first, so a reopened dialog shows nothing from an earlier layer if the
    // read fails.
    posizione_ = 0;
    tratti_.reset();
    (*this)(QStringLiteral("lbPipeNumber")).SetCaption(QString());
    (*this)(QStringLiteral("lbLineCode")).SetCaption(QString());
    (*this)(QStringLiteral("txtLenght")).SetText(QString());
    forms::Control& scroll = (*this)(QStringLiteral("ScroolPipe"));
    QScrollBar& bar = scrollOf(scroll);
    {
        // Signals are blocked so the reset range sends no change notification while old or no
        // segments are loaded.
        const QSignalBlocker quiet(bar);
        bar.setRange(0, 0);
    }
    if (edificio) {
        try {
            tratti_ = std::make_unique<TrattiTubo>(edificio->dbProgetti(), edificio->codProgetto,
                                                   edificio->NomeLayer());
        } catch (const dao::Error& e) {
            // After a failed read tratti_ stays null, so rows is 0 below and the bar is disabled.
            mostraErroreDati(codici_dati::trattiIlleggibili, e, forms::msg::Exclamation,
                             edificio->NomeLayer());
        }
    }
    // Without segments there is nothing to step through.
    const int rows = tratti_ ? tratti_->count() : 0;
    scroll.SetEnabled(rows > 0);
    if (rows == 0)
        return;
    {
        // With range 1 to rows, the bar's value is the segment's position. Setting 1 is silent
        // here, so the first segment is shown by the explicit call below.
        const QSignalBlocker quiet(bar);
        bar.setRange(1, rows);
        bar.setValue(1);
    }
    ScroolPipe_Change(); // shows the first segment
}

void frmPipeLenght::OnUnload()
{
    // Drops the segments so the next opening reads them again.
    tratti_.reset();
    posizione_ = 0;
}

bool frmPipeLenght::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return and Enter are consumed to store the length; every other event goes to the base
        // filter.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            txtLenght_Enter();
            return true;
        }
    }
    return forms::Form::eventFilter(watched, event);
}

void frmPipeLenght::ScroolPipe_Change()
{
    const int position = (*this)(QStringLiteral("ScroolPipe")).Value();
    // Ignores any value outside 1 to count, for example the 0 left by setRange(0, 0) when there
    // are no segments.
    if (!tratti_ || position < 1 || position > tratti_->count())
        return;
    posizione_ = position;
    const TrattoTubo& tratto = tratti_->at(position);
    (*this)(QStringLiteral("lbPipeNumber")).SetCaption(tratto.Tratto);
    (*this)(QStringLiteral("lbLineCode")).SetCaption(tratto.IDTratto);
    mostraSingolo((*this)(QStringLiteral("txtLenght")), tratto.Metri);
    // Colouring runs only when a drawing with a schema is open.
    if (edificio && edificio->CAD && edificio->CAD->schema)
        edificio->CAD->ColoraPipeLenght(tratto.IDTratto, -1);
}

void frmPipeLenght::txtLenght_Enter()
{
    // Nothing is stored until a segment has been shown.
    if (!tratti_ || posizione_ < 1)
        return;
    const std::optional<double> metri =
        leggiCasella((*this)(QStringLiteral("txtLenght")),
                     LimitiCasella{.minimo = 0, .massimo = 10000, .singolo = true, .decimali = 3},
                     QStringLiteral("NUM04"));
    // An entry outside 0 to 10000, with more than 3 decimals or not a number gives no value, so
    // nothing is written.
    if (!metri)
        return;
    try {
        // salvaLEff writes only if the value differs from the stored LEff; the bar moves on
        // whether or not it wrote.
        tratti_->salvaLEff(posizione_, static_cast<float>(*metri));
    } catch (const dao::Error& e) {
        // On failure the bar does not move, so the same segment can be tried again.
        mostraErroreDati(codici_dati::lunghezzaNonSalvata, e, forms::msg::Exclamation,
                         tratti_->at(posizione_).Tratto);
        return;
    }
    QScrollBar& bar = scrollOf((*this)(QStringLiteral("ScroolPipe")));
    // Moving the bar to the next value shows the next segment through its change handler. On the
    // last segment the bar stays where it is.
    if (bar.value() < bar.maximum())
        bar.setValue(bar.value() + 1);
}

/*
 * Builds the move-and-rotate dialog and turns its clicks and keys into steps on the current
 * layer's drawing. Each arrow step reads the step box, moves the selection through moveSelected
 * and adds the step to XMod/YMod. Each rotation adds its angle to Gradi. The centre button uses
 * these running totals to turn the entity back and move it to XOrigine/YOrigine. Closing the
 * dialog redraws and regenerates the plan.
 */
#include "drawing/dialogs/frmMoveArrow.h"

#include "core/CasellaNumerica.h"
#include "core/NumeroDigitato.h"
#include "core/clsEdificio.h"
#include "core/clsTraduzioni.h"
#include "core/clsUtilities.h"
#include "core/modPrincipale.h"
#include "drawing/clsGRAVIK.h"
#include "drawing/layer/clsLayer.h"
#include "grvocx/grvocx.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLocale>

using forms::ControlKind;

namespace
{

clsLayer* currentLayer()
{
    // Null when there is no building or no current layer, and also when that layer has no drawing
    // adapter, so callers check only the result.
    clsLayer* layer = edificio ? edificio->curLayer : nullptr;
    return layer && layer->CAD ? layer : nullptr;
}

} // namespace

frmMoveArrow::frmMoveArrow() : forms::Form(QStringLiteral("frmMoveArrow"), 3840, 3960)
{
    SetCaption(QStringLiteral("Move and rotate"));
    auto label = [this](int index, const QString& text, const char* key, double left, double top,
                        double width) {
        forms::Control& c = Add(ControlKind::Label, QStringLiteral("Label1"), index);
        c.SetCaption(text);
        c.DataField = QString::fromLatin1(key);
        c.Move(left, top, width, 285);
    };
    auto textBox = [this](const QString& name, const QString& text, double top) {
        forms::Control& c = Add(ControlKind::TextBox, name);
        c.SetText(text);
        c.Move(1440, top, 1080, 315);
    };
    label(0, QStringLiteral("Snap :"), "d0", 120, 150, 1200);
    textBox(QStringLiteral("txtDelta"), QStringLiteral("1"), 120);
    label(1, QStringLiteral("[ m ]"), "", 2640, 150, 720);

    // Up, right, down, left around the centre button.
    const double places[5][2] = {{1560, 600}, {2160, 1200}, {1560, 1800}, {960, 1200}, {1560, 1200}};
    for (int i = 0; i < 5; ++i) {
        forms::Control& arrow = Add(ControlKind::CommandButton, QStringLiteral("cmdArrow"), i);
        arrow.Move(places[i][0], places[i][1], 555, 555);
        // The button index is the step index of spostaFreccia, so index 4 is the centre button,
        // which takes the entity back.
        connect(&arrow, &forms::Control::Click, this, [this, i] { spostaFreccia(i); });
    }

    label(2, QStringLiteral("Rotate step:"), "d1", 120, 2550, 1200);
    textBox(QStringLiteral("txtRotate"), QStringLiteral("15"), 2520);
    label(3, QStringLiteral("[ ° ]"), "", 2640, 2550, 720);
    for (int i = 0; i < 2; ++i) {
        forms::Control& rotate = Add(ControlKind::CommandButton, QStringLiteral("cmdRotate"), i);
        // Index 0 is the left button and turns by the box value; index 1, on the right, turns by
        // its negation.
        rotate.Move(i == 0 ? 960 : 2160, 2940, 555, 435);
        connect(&rotate, &forms::Control::Click, this, [this, i] { cmdRotate_Click(i); });
    }
    forms::Control& ok = Add(ControlKind::CommandButton, QStringLiteral("cmdOk"));
    ok.SetCaption(QStringLiteral("Ok"));
    ok.Tag = QStringLiteral("d2");
    ok.Move(1320, 3420, 1200, 435);
    connect(&ok, &forms::Control::Click, this, [this] { cmdOk_Click(); });

    // The window sees the keys before its controls.
    installEventFilter(this);
    // Only controls that exist at this point get the filter, so this must come after every Add; it
    // is what lets Ctrl and an arrow key step whichever control has focus.
    for (forms::Control* control : Controls())
        if (control->widget())
            control->widget()->installEventFilter(this);
}

frmMoveArrow::~frmMoveArrow() = default;

void frmMoveArrow::OnLoad()
{
    if (traduzioni)
        traduzioni->Traduzioni(*this);
    utilities_ = std::make_unique<clsUtilities>();
}

void frmMoveArrow::OnUnload()
{
    utilities_.reset();
    // The steps were drawn over the picture as they were made: however the dialog is closed,
    // the plan is shown again as it now is, with nothing left where the entity was.
    if (clsLayer* layer = currentLayer(); layer && layer->CAD->schema) {
        layer->CAD->redraw();
        layer->CAD->schema->Regenerate();
    }
}

namespace
{
// A step moves at most ten kilometres, a rotation step turns at most a whole turn either way.
constexpr LimitiCasella kPasso{-10000, 10000};
constexpr LimitiCasella kPassoRotazione{-360, 360};
} // namespace

void frmMoveArrow::moveSelected(clsLayer& layer, double dx, double dy)
{
    clsGRAVIK& cad = *layer.CAD;
    // Only a selection on the blocks layer that has a unit index above zero goes through the
    // layer; anything else moves in the drawing alone.
    if (cad.layerSelected == clsGRAVIK::oLayerBlocchi && layer.getIdxUiGr() > 0) {
        layer.setUiGr();
        layer.spostaUnitaArrow(dx, dy);
        return;
    }
    // The layer number goes as text, which spostaOggettoArrow trims and parses back; its result is
    // not checked, so XMod/YMod advance even when no entity was found.
    cad.spostaOggettoArrow(dx, dy, QString::number(cad.layerSelected), cad.IDSelected);
}

void frmMoveArrow::spostaFreccia(int index)
{
    const std::optional<double> passo =
        leggiCasella((*this)(QStringLiteral("txtDelta")), kPasso, QStringLiteral("017"));
    clsLayer* layer = currentLayer();
    // The step box is read before the index is looked at, so a box holding no number refuses the
    // centre button too.
    if (!passo || !layer)
        return;
    const double d = *passo;
    double dx = 0, dy = 0;
    switch (index) {
    case 0:
        dy = d;
        break;
    case 1:
        dx = d;
        break;
    case 2:
        dy = -d;
        break;
    case 3:
        dx = -d;
        break;
    // Turns back by -Gradi first, then moves by the whole offset still open. For example, opened
    // at (10, 5) and then moved right 1 and up 2, XMod/YMod are (11, 7), the step is (-1, -2), and
    // they end at (10, 5) again.
    case 4: {
        dx = XOrigine - XMod;
        dy = YOrigine - YMod;
        double back = -Gradi;
        layer->CAD->ruotaOggettoArrow(back, layer->CAD->layerSelected, layer->CAD->IDSelected);
        Gradi = 0;
        break;
    }
    default:
        return;
    }
    moveSelected(*layer, dx, dy);
    XMod += dx;
    YMod += dy;
}

void frmMoveArrow::cmdRotate_Click(int index)
{
    const std::optional<double> passo =
        leggiCasella((*this)(QStringLiteral("txtRotate")), kPassoRotazione, QStringLiteral("NUM15"));
    clsLayer* layer = currentLayer();
    if (!passo || !layer)
        return;
    double r = *passo;
    if (index == 1)
        r = -r;
    layer->CAD->ruotaOggettoArrow(r, layer->CAD->layerSelected, layer->CAD->IDSelected);
    // Signed turns add up: two clicks of 15 on the left and one on the right leave 15, which the
    // centre button turns back.
    Gradi += r;
}

void frmMoveArrow::cmdOk_Click()
{
    // After Ok the current turn is the new start for the centre button; the position totals stay,
    // so the centre button still moves back to the opening point.
    Gradi = 0;
    if (clsLayer* layer = currentLayer(); layer && layer->CAD->schema)
        layer->CAD->redraw();
}

bool frmMoveArrow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return forms::Form::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // An exact comparison: Ctrl with Shift or Alt added does not step.
    if (key->modifiers() == Qt::ControlModifier) {
        static const std::pair<int, int> arrows[] = {
            {Qt::Key_Left, 3}, {Qt::Key_Up, 0}, {Qt::Key_Right, 1}, {Qt::Key_Down, 2}};
        for (const auto& [code, step] : arrows)
            if (key->key() == code) {
                spostaFreccia(step);
                return true;
            }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (clsLayer* layer = currentLayer(); layer && layer->CAD->schema)
                layer->CAD->redraw();
            // Ctrl+Enter is used up after the redraw and does not reach the focused control.
            return true;
        }
    }
    // A decimal point typed in the step box becomes the decimal sign of the windows' language,
    // the one the box is read with.
    forms::Control* delta = Find(QStringLiteral("txtDelta"));
    const QString separator = userDecimalSign();
    // Only the step box is rewritten; the rotation box gets the key as it was typed.
    if (delta && watched == delta->widget() && key->text() == QLatin1String(".") &&
        separator != key->text()) {
        QKeyEvent replaced(QEvent::KeyPress, key->key(), key->modifiers(), separator, key->isAutoRepeat(),
                           static_cast<quint16>(key->count()));
        // The replacement passes through this filter again, but its text is the separator and not
        // ".", so it goes on and is not replaced a second time.
        QCoreApplication::sendEvent(watched, &replaced);
        return true;
    }
    return forms::Form::eventFilter(watched, event);
}

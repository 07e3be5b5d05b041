/*
 * Builds the units dialog in code: a label, three option buttons sharing the name optUM with
 * indexes 0 to 2 for millimetre, centimetre and metre, and an OK button. OnLoad translates the
 * texts and checks the option whose index is umLayer. Only the OK handler writes anything back:
 * first the current layer's unit, then the drawing control's limits, then umLayer, and then it
 * unloads the dialog.
 */
#include "drawing/dialogs/frmUM.h"

#include "core/clsEdificio.h"
#include "core/clsTraduzioni.h"
#include "core/modPrincipale.h"
#include "drawing/clsGRAVIK.h"
#include "drawing/layer/clsLayer.h"
#include "grvocx/grvocx.h"

using forms::ControlKind;

frmUM::frmUM() : forms::Form(QStringLiteral("frmUM"), 3600, 2700)
{
    SetCaption(QStringLiteral("Measures"));
    forms::Control& descr = Add(ControlKind::Label, QStringLiteral("lbDescr"));
    descr.SetCaption(QStringLiteral("Select unit for the layer"));
    descr.DataField = QStringLiteral("d0");
    descr.Move(240, 120, 3120, 285);
    const char* const captions[] = {"millimeter", "centimeter", "meter"};
    const char* const keys[] = {"d1", "d2", "d3"};
    for (int i = 0; i < 3; ++i) {
        forms::Control& option = Add(ControlKind::OptionButton, QStringLiteral("optUM"), i);
        option.SetCaption(QString::fromLatin1(captions[i]));
        option.Tag = QString::fromLatin1(keys[i]);
        option.Move(480, 540 + i * 360, 2640, 315);
    }
    forms::Control& ok = Add(ControlKind::CommandButton, QStringLiteral("cmdConferma"));
    ok.SetCaption(QStringLiteral("OK"));
    ok.Tag = QStringLiteral("d4");
    ok.Move(1080, 1800, 1440, 435);
    connect(&ok, &forms::Control::Click, this, [this] { cmdConferma_Click(); });
}

std::array<double, 8> frmUM::unitLimits(int16_t unit)
{
    static constexpr double kTenMetres[] = {10000, 1000, 10};
    // An index outside 0 to 2 falls back to metres, so unitLimits(-1) gives 10 in the fourth and
    // seventh places, as unitLimits(2) does.
    const double tenMetres = kTenMetres[unit >= 0 && unit <= 2 ? unit : 2];
    return {0, 0, 0, tenMetres, 1000, 1000, tenMetres, 0};
}

void frmUM::OnLoad()
{
    if (traduzioni)
        traduzioni->Traduzioni(*this);
    // When Find yields no option for the value of umLayer, no option starts checked.
    if (forms::Control* option = Find(QStringLiteral("optUM"), umLayer))
        option->SetValue(1);
}

void frmUM::cmdConferma_Click()
{
    // Metres is the default: when neither of the first two options is checked, unit stays 2.
    int16_t unit = 2;
    if ((*this)(QStringLiteral("optUM"), 0).Value() == 1)
        unit = 0;
    else if ((*this)(QStringLiteral("optUM"), 1).Value() == 1)
        unit = 1;
    if (edificio) {
        edificio->setUMSelectedLayer(unit);
        // Metres get their limits too: the control must not keep those of a unit chosen before.
        clsLayer* layer = edificio->curLayer;
        if (layer && layer->CAD && layer->CAD->schema) {
            const auto l = unitLimits(unit);
            layer->CAD->schema->SetUnitLimits(l[0], l[1], l[2], l[3], l[4], l[5], l[6], l[7]);
        }
    }
    // umLayer is written after the layer, so the next opening of the dialog preselects this
    // choice.
    umLayer = unit;
    Unload();
}

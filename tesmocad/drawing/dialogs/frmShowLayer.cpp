/*
 * Builds the layer switch window. Row 0 switches the background drawing, and the rows below it
 * switch the adapter's sheet entries that are in use, each with a check box. caricaLayer fills the
 * rows from the adapter, names them through the hidden translated sheet labels and records in
 * entries_ which entry each row stands for. chkLayer_Click applies a box change at once. filled_
 * stops clicks raised while the boxes are being set from taking effect.
 */
#include "drawing/dialogs/frmShowLayer.h"

#include "core/clsEdificio.h"
#include "core/clsTraduzioni.h"
#include "core/modPrincipale.h"
#include "drawing/clsGRAVIK.h"
#include "drawing/layer/clsLayer.h"
#include "grvocx/grvocx.h"

using forms::ControlKind;

frmShowLayer::frmShowLayer() : forms::Form(QStringLiteral("frmShowLayer"), 3600, 3840)
{
    SetCaption(QStringLiteral("Layers"));
    forms::Control& nameHeader = Add(ControlKind::Label, QStringLiteral("Label1"));
    nameHeader.SetCaption(QStringLiteral("Layer name:"));
    nameHeader.DataField = QStringLiteral("d0");
    nameHeader.Move(240, 120, 1800, 285);
    forms::Control& onOffHeader = Add(ControlKind::Label, QStringLiteral("Label2"));
    onOffHeader.SetCaption(QStringLiteral("ON/OFF"));
    onOffHeader.DataField = QStringLiteral("d1");
    onOffHeader.Move(2280, 120, 960, 285);
    // The names the user reads for the adapter's sheets, kept as hidden labels so that they are
    // translated with the window.
    for (size_t i = 0; i < kSheetNames.size(); ++i) {
        forms::Control& label = Add(ControlKind::Label, QStringLiteral("lbSheet"), static_cast<int>(i));
        label.SetCaption(QString::fromLatin1(kSheetNames[i].shown));
        label.DataField = QStringLiteral("d%1").arg(i + 2);
        label.SetVisible(false);
    }
    for (int row = 0; row < kRows; ++row) {
        // Rows start at 480 and are 390 apart; for example, row 3 has its top at 1650.
        const double top = 480 + row * 390;
        forms::Control& name = Add(ControlKind::Label, QStringLiteral("lbNameLayer"), row);
        name.Move(240, top, 1800, 285);
        forms::Control& box = Add(ControlKind::CheckBox, QStringLiteral("chkLayer"), row);
        box.Move(2520, top, 315, 285);
        // Row 0, the background drawing, is always there; the others appear when filled.
        name.SetCaption(row == 0 ? (*this)(QStringLiteral("lbSheet"), 0).Caption() : QString());
        name.SetVisible(row == 0);
        box.SetVisible(row == 0);
        connect(&box, &forms::Control::Click, this, [this, row] { chkLayer_Click(row); });
    }
    forms::Control& help = Add(ControlKind::CommandButton, QStringLiteral("Command1"));
    help.SetCaption(QStringLiteral("?"));
    help.Move(240, 3300, 495, 375);
    connect(&help, &forms::Control::Click, this, [] { ApriGuida(); });
    // The switches act at once: closing keeps them. A desktop without window frames shows no
    // close box, so the window carries its own way out, and Escape takes it too.
    forms::Control& quit = Add(ControlKind::CommandButton, QStringLiteral("cmdEsci"));
    quit.SetCaption(QStringLiteral("Quit"));
    quit.Tag = QStringLiteral("d9");
    quit.Move(2280, 3300, 1080, 375);
    connect(&quit, &forms::Control::Click, this, [this] { Unload(); });
    UnloadOnEscape();
}

void frmShowLayer::OnLoad()
{
    move(0, 0);
    if (traduzioni)
        traduzioni->Traduzioni(*this);
    (*this)(QStringLiteral("lbNameLayer"), 0).SetCaption((*this)(QStringLiteral("lbSheet"), 0).Caption());
    caricaLayer();
}

QString frmShowLayer::nomeMostrato(const QString& sheet) const
{
    // Starts at 1 because entry 0 names the background and no sheet is matched against it; a sheet
    // name that is not listed is shown as it is.
    for (size_t i = 1; i < kSheetNames.size(); ++i)
        if (sheet == QLatin1String(kSheetNames[i].sheet))
            return (*this)(QStringLiteral("lbSheet"), static_cast<int>(i)).Caption();
    return sheet;
}

void frmShowLayer::caricaLayer()
{
    // Cleared while the boxes are set, so that chkLayer_Click ignores any click this raises; a
    // zero in entries_ marks a row that stands for no entry.
    filled_ = false;
    entries_.fill(0);
    clsLayer* layer = edificio ? edificio->curLayer : nullptr;
    // The background box is only set here, never cleared: when the background is hidden, the box
    // keeps the value it had.
    if (layer && layer->BackGroundVisible == 1)
        (*this)(QStringLiteral("chkLayer"), 0).SetValue(1);
    const clsGRAVIK* cad = edificio ? edificio->CAD.get() : nullptr;
    int row = 1;
    // Entries with a negative layer are not in use and take no row, and entries past the last row
    // are not shown. For example, with entries 1 and 3 in use and 2 not, rows 1 and 2 stand for
    // entries 1 and 3.
    for (int16_t n = 1; cad && n <= cad->oNLayer() && row < kRows; ++n) {
        if (cad->oLayerValue(n) < 0)
            continue;
        forms::Control& name = (*this)(QStringLiteral("lbNameLayer"), row);
        forms::Control& box = (*this)(QStringLiteral("chkLayer"), row);
        name.SetCaption(nomeMostrato(cad->oLayerName(n)));
        box.SetValue(cad->oLayerVisible(n) == 1 ? 1 : 0);
        name.SetVisible(true);
        box.SetVisible(true);
        entries_[static_cast<size_t>(row)] = n;
        ++row;
    }
    filled_ = true;
}

void frmShowLayer::chkLayer_Click(int row)
{
    if (!filled_ || !edificio || !edificio->CAD)
        return;
    clsGRAVIK& cad = *edificio->CAD;
    const int16_t value = static_cast<int16_t>((*this)(QStringLiteral("chkLayer"), row).Value());
    if (row == 0) {
        if (cad.schema) {
            cad.schema->ShowNamedLayer("BackDwg", value);
            cad.schema->Regenerate();
        }
        // Kept on the current layer, so that the box is set from it the next time the window
        // loads.
        if (edificio->curLayer)
            edificio->curLayer->BackGroundVisible = value;
        return;
    }
    // The row remembers its sheet entry: entries not in use need not come last.
    if (const int16_t entry = entries_[static_cast<size_t>(row)]; entry > 0 && cad.schema)
        cad.xLayerVisible(entry, value);
}

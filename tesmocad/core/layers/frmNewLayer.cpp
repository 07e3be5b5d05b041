/*
 * The constructor lays out the code, description and height boxes, the unit options, the hidden
 * method options and three buttons. OnLoad puts the window back into New mode with meters
 * selected, and preparaModifica, called after it, switches it to Edit with a layer's values. Save
 * branches on TipoView: New checks the code, reads the fields through leggiCampi, adds the layer
 * to edificio and saves it. Edit writes the fields into edificio's current layer and saves,
 * restoring the old values if saving fails. Both paths set salvato_ and close only on success, and
 * New also records the list entry.
 */
#include "core/layers/frmNewLayer.h"

#include "core/CasellaNumerica.h"
#include "core/NumeroDigitato.h"

#include "core/CaptionedControls.h"
#include "core/clsEdificio.h"
#include "core/clsTraduzioni.h"
#include "core/clsUtilities.h"
#include "core/layers/CodiceMaiuscolo.h"
#include "core/modPrincipale.h"
#include "drawing/layer/clsLayer.h"
#include "forms/dialogs.h"

#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

namespace
{

using forms::ControlKind;

// The two values of TipoView; cmdSave_Click compares the string to choose its branch.
const QString kNew = QStringLiteral("New");
const QString kEdit = QStringLiteral("Edit");
// The characters a user types into a new layer's code.
constexpr int kCaratteriCodice = 10;

} // namespace

frmNewLayer::frmNewLayer() : forms::Form(QStringLiteral("frmNewLayer"), 6960, 5160)
{
    SetCaption(QStringLiteral("New layer"));
    buildControls();
}

void frmNewLayer::buildControls()
{
    auto label = [this](int index, const QString& text, const char* key, double left, double top,
                        double width) -> forms::Control& {
        return addCaptionLabel(*this, QStringLiteral("lbDescr"), index, text, key, left, top, width);
    };
    auto button = [this](const QString& name, const QString& caption, const char* key, double left,
                         double width) -> forms::Control& {
        return addCommandButton(*this, name, -1, caption, key, left, 4320, width);
    };

    label(0, QStringLiteral("LAYER DATA:"), "d17", 240, 180, 6480).SetFontBold(true);

    label(1, QStringLiteral("Code"), "d0", 240, 720, 2400);
    forms::Control& code = Add(ControlKind::TextBox, QStringLiteral("txtLayerCode"));
    code.Move(2760, 705, 1800, 315);
    // OnLoad sets this again, because preparaModifica may have raised it for a longer code in an
    // earlier showing.
    static_cast<QLineEdit*>(code.widget())->setMaxLength(kCaratteriCodice);
    codiceMaiuscolo(code);

    label(2, QStringLiteral("Description"), "d1", 240, 1200, 2400);
    forms::Control& description = Add(ControlKind::TextBox, QStringLiteral("txtLayerDescription"));
    description.SetMultiLine(); // a description may take a few lines
    description.Move(2760, 1185, 3960, 840);

    label(3, QStringLiteral("Relative height [m]"), "d2", 240, 2175, 2400);
    forms::Control& height = Add(ControlKind::TextBox, QStringLiteral("txtLayerHeight"));
    height.Move(2760, 2160, 1200, 315);
    height.SetText(QStringLiteral("0"));
    height.SetAlignment(Qt::AlignRight | Qt::AlignVCenter);

    label(4, QStringLiteral("Select unit for the layer"), "d18", 240, 2700, 6480);
    const char* unitKeys[] = {"d19", "d20", "d21"};
    const char* unitNames[] = {"millimeter", "centimeter", "meter"};
    // The option index is the unit value itself: unitaScelta returns it and the save stores it in
    // UMSelected (0 millimeter, 1 centimeter, 2 meter).
    for (int i = 0; i < 3; ++i) {
        forms::Control& option = Add(ControlKind::OptionButton, QStringLiteral("optUM"), i);
        option.SetCaption(QString::fromLatin1(unitNames[i]));
        option.Tag = QString::fromLatin1(unitKeys[i]);
        option.Move(480 + i * 2160, 3060, 1980, 315);
    }

    // Kept from the window's design; they change nothing.
    const char* methodKeys[] = {"d4", "d5", "d6"};
    const char* methodNames[] = {"Drawing", "Tree", "Description model"};
    for (int i = 0; i < 3; ++i) {
        forms::Control& option = Add(ControlKind::OptionButton, QStringLiteral("optMethod"), i);
        option.SetCaption(QString::fromLatin1(methodNames[i]));
        option.Tag = QString::fromLatin1(methodKeys[i]);
        option.Move(480 + i * 2160, 3600, 1980, 315);
        option.SetVisible(false);
    }

    forms::Control& help = button(QStringLiteral("Command1"), QStringLiteral("?"), "", 240, 495);
    forms::Control& save = button(QStringLiteral("cmdSave"), QStringLiteral("Save"), "d7", 3600, 1440);
    forms::Control& quit = button(QStringLiteral("cmdFine"), QStringLiteral("Quit"), "d8", 5280, 1440);
    // Save is the default button of the window.
    static_cast<QPushButton*>(save.widget())->setDefault(true);

    connect(&save, &forms::Control::Click, this, [this] { cmdSave_Click(); });
    connect(&quit, &forms::Control::Click, this, [this] { Unload(); });
    connect(&help, &forms::Control::Click, this, [] { ApriGuida(); });
    // Quit is hidden on the wizard's road and a desktop without window frames shows no close
    // box: Escape closes the window without saving, as Quit does.
    UnloadOnEscape();
}

void frmNewLayer::OnLoad()
{
    traduzioni->Traduzioni(*this);
    // The same window object can be loaded again, so every load clears what a previous showing
    // left: mode, list entry, saved flag, the code's length and enabled state, and the unit (2,
    // meter).
    TipoView = kNew;
    voceAggiunta_.clear();
    salvato_ = false;
    forms::Control& code = (*this)(QStringLiteral("txtLayerCode"));
    static_cast<QLineEdit*>(code.widget())->setMaxLength(kCaratteriCodice);
    code.SetEnabled(true);
    selezionaUnita(2);
}

void frmNewLayer::preparaModifica(const clsLayer& layer)
{
    // The same window edits an existing layer: its caption says so.
    SetCaption(traduzioni->GetMessage(QStringLiteral("Avv16")));
    forms::Control& code = (*this)(QStringLiteral("txtLayerCode"));
    // The column takes longer codes than a user types here (an imported project's): shown whole.
    static_cast<QLineEdit*>(code.widget())
        ->setMaxLength(std::max(kCaratteriCodice, static_cast<int>(layer.NomeLayer.size())));
    code.SetText(layer.NomeLayer);
    // In Edit mode the code cannot change: salvaModifica never reads this box.
    code.SetEnabled(false);
    (*this)(QStringLiteral("txtLayerDescription")).SetText(layer.Descrizione);
    for (int i = 0; i < 3; ++i)
        (*this)(QStringLiteral("optMethod"), i).SetEnabled(false);
    // As the box reads it back: a height saved again unchanged is the height it was.
    mostraSingolo((*this)(QStringLiteral("txtLayerHeight")), layer.Altezza);
    // A UMSelected outside 0..2, such as -1, matches no index, so no option is checked.
    selezionaUnita(layer.UMSelected);
    // From here on cmdSave_Click takes the Edit branch.
    TipoView = kEdit;
}

void frmNewLayer::selezionaUnita(int16_t unita)
{
    // For example selezionaUnita(-1) unchecks all three options, which an auto-exclusive group
    // would not allow.
    for (int i = 0; i < 3; ++i) {
        auto* option = static_cast<QRadioButton*>((*this)(QStringLiteral("optUM"), i).widget());
        // An exclusive option cannot be cleared by itself: the group would keep one checked.
        option->setAutoExclusive(false);
        option->setChecked(i == unita);
        option->setAutoExclusive(true);
    }
}

int16_t frmNewLayer::unitaScelta() const
{
    // Returns the first checked index. With none checked, as for an Edit layer whose UMSelected is
    // outside 0..2, it returns -1, and a save stores -1 back.
    for (int i = 0; i < 3; ++i)
        if ((*this)(QStringLiteral("optUM"), i).Value() != 0)
            return static_cast<int16_t>(i);
    return -1;
}

void frmNewLayer::cmdSave_Click()
{
    // Read before branching because both the New and the Edit path store the unit.
    const int16_t unita = unitaScelta();
    if (TipoView == kEdit) {
        salvaModifica(unita);
        return;
    }
    // Upper-cased, then trimmed: "  p2 " becomes "P2", and a blank code becomes empty and is
    // refused before any field is read or any layer is added.
    const QString code = (*this)(QStringLiteral("txtLayerCode")).Text().toUpper().trimmed();
    if (code.isEmpty()) {
        traduzioni->SendMessage(QStringLiteral("012"), forms::msg::Exclamation);
        return;
    }
    salvaNuovo(code, unita);
}

bool frmNewLayer::leggiCampi(QString& descrizione, float& altezza) const
{
    // The length is counted in QString units, so a description of 256 characters is refused here
    // and the focus moves back to its box.
    constexpr int kMaxDescrizione = 255; // the size of Layers.Descrizione
    constexpr double kMaxAltezza = 1000;
    descrizione = (*this)(QStringLiteral("txtLayerDescription")).Text();
    if (descrizione.size() > kMaxDescrizione) {
        traduzioni->SendMessage(QStringLiteral("ROB06"), forms::msg::Exclamation);
        (*this)(QStringLiteral("txtLayerDescription")).widget()->setFocus();
        return false;
    }
    // A layer may be saved without a height: an empty box is 0.
    const std::optional<double> numero = leggiCasella(
        (*this)(QStringLiteral("txtLayerHeight")),
        LimitiCasella{.minimo = 0, .massimo = kMaxAltezza, .vuoto = 0.0, .singolo = true, .decimali = 4},
        QStringLiteral("ROB05"));
    // Without a usable height nothing is stored and the caller keeps the window open with what was
    // typed.
    if (!numero)
        return false;
    // Stored as float, so a height with four decimals keeps only float precision.
    altezza = static_cast<float>(*numero);
    return true;
}

void frmNewLayer::salvaModifica(int16_t unita)
{
    // With no current layer the click does nothing and the window stays open.
    clsLayer* layer = edificio->curLayer;
    if (!layer)
        return;
    // The old values are kept so that a failed saveLayer can put the layer back as it is stored.
    const QString descrizione = layer->Descrizione;
    const float altezza = layer->Altezza;
    const int16_t um = layer->UMSelected;
    QString nuovaDescrizione;
    float nuovaAltezza = 0;
    // The fields are read before anything is written, so a bad description or height leaves the
    // layer untouched.
    if (!leggiCampi(nuovaDescrizione, nuovaAltezza))
        return;
    // saveLayer takes no arguments: the new values go into the layer object first.
    layer->Descrizione = nuovaDescrizione;
    layer->Altezza = nuovaAltezza;
    layer->UMSelected = unita;
    if (!edificio->saveLayer()) {
        // The building has told why; the layer stays as it is stored.
        layer->Descrizione = descrizione;
        layer->Altezza = altezza;
        layer->UMSelected = um;
        return;
    }
    salvato_ = true;
    Unload();
}

void frmNewLayer::salvaNuovo(const QString& code, int16_t unita)
{
    QString descrizione;
    float altezza = 0;
    // The fields are checked before addLayer, so a bad description or height adds no layer at all.
    if (!leggiCampi(descrizione, altezza))
        return;
    if (!edificio->addLayer(code)) {
        // A code that addLayer refuses is reported with "011", as the copy window reports a code
        // the project already has.
        traduzioni->SendMessage(QStringLiteral("011"), forms::msg::Exclamation);
        return;
    }
    // Relies on addLayer having made the new layer the current one.
    clsLayer& layer = *edificio->curLayer;
    layer.Descrizione = descrizione;
    layer.Altezza = altezza;
    layer.UMSelected = unita;
    if (!edificio->saveLayer()) {
        // Not stored: the building goes back to the layers it has rows for.
        edificio->loadLayers();
        return;
    }
    // Taken only after a successful save, so the entry stays empty whenever the window closes
    // without adding a layer.
    voceAggiunta_ = edificio->DescrizioneLayer();
    salvato_ = true;
    Unload();
}

/*
 * Builds the indoor-unit dialog and moves data between its controls and the unit-insertion buffer.
 * Valves, heater, coil control and DIP switches are held in pannello_: each click updates the
 * panel and mostraPannello then repaints every one of those controls from it, so the panel's rules
 * decide what the user sees. OnLoad fills the model list before loading the buffer, so the
 * buffer's values replace the first model's defaults in the boxes. OK reads the item number and
 * the three powers within limits, gathers the texts into DatiUnitaInterna and passes them with the
 * panel to confermaUnitaInterna.
 */
#include "plan/dialogs/frmUI.h"

#include "core/CaptionedControls.h"
#include "core/CasellaNumerica.h"
#include "core/clsEdificio.h"
#include "core/clsTraduzioni.h"
#include "core/clsUtilities.h"
#include "core/layers/CodiceMaiuscolo.h"
#include "core/modPrincipale.h"
#include "dao/dao.h"
#include "drawing/layer/clsLayer.h"
#include "forms/dialogs.h"
#include "plan/clsBuffer.h"
#include "plan/clsIndoorUnit.h"
#include "plan/dialogs/BufferUnita.h"
#include "plan/dialogs/DialogoFisso.h"
#include "plan/dialogs/ErroreDati.h"

#include <QComboBox>

using forms::ControlKind;

namespace
{

// Left edge shared by the value boxes of the upper rows.
constexpr double kBoxLeft = 2760;
constexpr double kBoxHeight = 315;

// Caption and translation key of the meaning of each DIP switch, switch 1 first.
struct Significato {
    const char* caption;
    const char* key;
};
// Entry i-1 is the meaning of switch i, as the switch loop in buildControls indexes it.
constexpr Significato kSignificati[PannelloDip::kSwitches] = {
    {"Controllo temp. batteria", "d40"}, {"Estate/inverno remoto", "d39"},   {"Blocco remoto", "d38"},
    {"Impianto 4 tubi", "d45"},          {"Riscaldamento elettrico", "d46"}, {"Sonda Terminale", "d47"},
};

// The static_cast does no check: callers pass only controls added as ControlKind::ComboBox.
QComboBox& comboOf(const forms::Control& control)
{
    return *static_cast<QComboBox*>(control.widget());
}

} // namespace

frmUI::frmUI() : forms::Form(QStringLiteral("frmUI"), 9240, 7200)
{
    SetCaption(QStringLiteral("Indoor unit"));
    buildControls();
    bordoFisso(*this);
}

void frmUI::buildControls()
{
    // Each caption sits 15 below the top of the box on its row.
    auto label = [this](int index, const char* text, const char* key, double left, double top,
                        double width) -> forms::Control& {
        return addCaptionLabel(*this, QStringLiteral("lbDescr"), index, QString::fromUtf8(text), key, left,
                               top + 15, width);
    };
    auto box = [this](const char* name, double left, double top, double width) -> forms::Control& {
        forms::Control& c = Add(ControlKind::TextBox, QString::fromLatin1(name));
        c.Move(left, top, width, kBoxHeight);
        return c;
    };

    label(0, "Room code", "d5", 240, 240, 2400);
    codiceMaiuscolo(box("txtIDLocale", kBoxLeft, 240, 1440));
    label(1, "Group (for Wiring)", "d9", 240, 660, 2400);
    box("txtGruppo", kBoxLeft, 660, 2880);
    label(2, "Item  (for Wiring)", "d10", 240, 1080, 2400);
    box("txtOrdine", kBoxLeft, 1080, 960);

    label(3, "Select modell:", "d25", 240, 1620, 2400);
    forms::Control& models = Add(ControlKind::ComboBox, QStringLiteral("cmbTerminali"));
    models.Move(kBoxLeft, 1620, 3000, kBoxHeight);
    // QComboBox::activated fires only on a user's choice, so caricaModelli calls
    // cmbTerminali_Click itself for its initial selection.
    connect(&comboOf(models), &QComboBox::activated, this, [this](int index) { cmbTerminali_Click(index); });
    label(4, "Modell selected:", "d24", 240, 2040, 2400);
    box("txtModello", kBoxLeft, 2040, 3000);
    label(5, "Descrizione:", "d29", 240, 2460, 2400);
    box("txtDescrizione", kBoxLeft, 2460, 6240);
    // Pf, Ps and Pt share one row, each caption 600 wide before its 1200-wide box.
    label(6, "Pf: ", "d26", 240, 2880, 600);
    box("txtPf", 840, 2880, 1200);
    label(7, "Ps: ", "d27", 2280, 2880, 600);
    box("txtPs", 2880, 2880, 1200);
    label(8, "Pt: ", "d28", 4320, 2880, 600);
    box("txtPt", 4920, 2880, 1200);

    const char* const valves[] = {"Nessuna Valvola", "Una Valvola", "Due Valvole"};
    const char* const valveKeys[] = {"d32", "d33", "d34"};
    // The option's index is the valve count passed to setValvole, and mostraPannello finds the
    // options by the same 0 to 2 index.
    for (int i = 0; i < 3; ++i) {
        forms::Control& option = Add(ControlKind::OptionButton, QStringLiteral("OptValvole"), i);
        option.SetCaption(QString::fromLatin1(valves[i]));
        option.Tag = QString::fromLatin1(valveKeys[i]);
        option.Move(240, 3420 + i * 360, 3000, 315);
        // The handler only updates the panel; the controls then show what the panel holds, not the
        // click itself.
        connect(&option, &forms::Control::Click, this, [this, i] {
            pannello_.setValvole(static_cast<int16_t>(i));
            mostraPannello();
        });
    }
    forms::Control& heater = Add(ControlKind::CheckBox, QStringLiteral("ChkRE"));
    heater.SetCaption(QStringLiteral("Resistenza elettrica"));
    // The check boxes keep their key in DataField, the valve options theirs in Tag.
    heater.DataField = QStringLiteral("d35");
    heater.Move(3600, 3420, 5400, 315);
    // Value() is 1 when the box is checked; any other value clears the heater.
    connect(&heater, &forms::Control::Click, this, [this, &heater] {
        pannello_.setRE(heater.Value() == 1);
        mostraPannello();
    });
    forms::Control& coil = Add(ControlKind::CheckBox, QStringLiteral("ChkCTB"));
    coil.SetCaption(QStringLiteral("Controllo temperatura batterie"));
    coil.DataField = QStringLiteral("d36");
    coil.Move(3600, 3780, 5400, 315);
    connect(&coil, &forms::Control::Click, this, [this, &coil] {
        pannello_.setCTB(coil.Value() == 1);
        mostraPannello();
    });

    label(9, "Dip Switch :", "d37", 240, 4560, 1680);
    // Switch i's column starts at 1920 + (i - 1) * 1200, so switch 3 is at 4320; its check box is
    // 420 in from the digit label.
    for (int i = 1; i <= PannelloDip::kSwitches; ++i) {
        const double left = 1920 + (i - 1) * 1200;
        forms::Control& digit = Add(ControlKind::Label, QStringLiteral("lbOption"), i);
        digit.SetCaption(QStringLiteral("0"));
        digit.SetAlignment(Qt::AlignHCenter | Qt::AlignTop);
        digit.Move(left, 4560, 1080, 285);
        forms::Control& check = Add(ControlKind::CheckBox, QStringLiteral("chkOption"), i);
        check.Move(left + 420, 4920, 300, 285);
        // A switch that switchUtente rejects stays disabled; it changes only through the panel's
        // other settings.
        check.SetEnabled(PannelloDip::switchUtente(i));
        connect(&check, &forms::Control::Click, this, [this, i, &check] {
            pannello_.setSwitch(i, check.Value() == 1);
            mostraPannello();
        });
        const Significato& s = kSignificati[i - 1];
        forms::Control& meaning = addCaptionLabel(*this, QStringLiteral("lbSwitch"), i,
                                                  QString::fromUtf8(s.caption), s.key, left, 5280, 1140);
        // Taller than the other captions, in a smaller font, so a meaning can take several lines
        // under its switch.
        meaning.SetHeight(720);
        meaning.SetAlignment(Qt::AlignHCenter | Qt::AlignTop);
        meaning.SetFontSize(7.5f);
    }

    forms::Control& help =
        addCommandButton(*this, QStringLiteral("Command1"), -1, QStringLiteral("?"), "", 240, 6360, 495);
    forms::Control& ok = addCommandButton(*this, QStringLiteral("cmdConferma"), -1, QStringLiteral("OK"),
                                          "d11", 5760, 6360, 1440);
    forms::Control& quit = addCommandButton(*this, QStringLiteral("cmdAnnulla"), -1, QStringLiteral("Quit"),
                                            "d12", 7440, 6360, 1440);
    connect(&ok, &forms::Control::Click, this, [this] { cmdConferma_Click(); });
    connect(&quit, &forms::Control::Click, this, [this] { cmdAnnulla_Click(); });
    connect(&help, &forms::Control::Click, this, [] { ApriGuida(); });
}

void frmUI::OnLoad()
{
    // Whatever closes the dialog other than OK leaves "Annulla", the close box included.
    esitoDialogo = QStringLiteral("Annulla");
    if (traduzioni)
        traduzioni->Traduzioni(*this);
    // Selecting the first model writes its defaults into the model, power and description boxes;
    // mostraBuffer below then overwrites them with the buffer's, while the combo still shows the
    // first model.
    caricaModelli();

    const clsLayer* layer = edificio ? edificio->curLayer : nullptr;
    if (layer && layer->curui)
        bufferDaUnita(*buffer, *layer->curui);
    else
        bufferNuovaUnitaInterna(*buffer, layer ? layer->Descrizione : QString());
    mostraBuffer();
}

void frmUI::caricaModelli()
{
    QComboBox& list = comboOf((*this)(QStringLiteral("cmbTerminali")));
    list.clear();
    modelli_.clear();
    try {
        modelli_ = leggiModelliFanCoil(percorsoApp);
    } catch (const dao::Error& e) {
        // Without its catalogue the dialog still edits the unit, as with an empty one.
        mostraErroreDati(codici_dati::modelliIlleggibili, e, forms::msg::Exclamation);
    }
    (*this)(QStringLiteral("cmbTerminali")).SetVisible(!modelli_.empty());
    // An empty or unreadable catalogue hides the list and leaves the boxes to mostraBuffer.
    if (modelli_.empty())
        return;
    for (const ModelloFanCoil& model : modelli_)
        list.addItem(model.FCM);
    list.setCurrentIndex(0);
    cmbTerminali_Click(0);
}

void frmUI::mostraBuffer()
{
    const clsBuffer& b = *buffer;
    const clsLayer* layer = edificio ? edificio->curLayer : nullptr;
    (*this)(QStringLiteral("txtIDLocale")).SetText(b.codLocale);
    (*this)(QStringLiteral("txtGruppo")).SetText(b.Gruppo.isEmpty() && layer ? layer->NomeLayer : b.Gruppo);
    (*this)(QStringLiteral("txtOrdine")).SetText(QString::number(b.Ordine));
    (*this)(QStringLiteral("txtModello")).SetText(b.Modello);
    mostraSingolo((*this)(QStringLiteral("txtPf")), b.Pf);
    mostraSingolo((*this)(QStringLiteral("txtPt")), b.Pt);
    mostraSingolo((*this)(QStringLiteral("txtPs")), b.Ps);
    (*this)(QStringLiteral("txtDescrizione")).SetText(b.DescFc);
    // The panel takes the buffer's switch bits, coil control, valve count and heater;
    // mostraPannello then shows that state.
    pannello_.carica(b.Bit, b.CTB, b.SV, b.RE);
    mostraPannello();
}

void frmUI::mostraPannello()
{
    for (int i = 1; i <= PannelloDip::kSwitches; ++i) {
        const bool on = pannello_.switchOn(i);
        (*this)(QStringLiteral("chkOption"), i).SetValue(on ? 1 : 0);
        (*this)(QStringLiteral("lbOption"), i).SetCaption(on ? QStringLiteral("1") : QStringLiteral("0"));
    }
    (*this)(QStringLiteral("ChkCTB")).SetValue(pannello_.CTB());
    (*this)(QStringLiteral("ChkRE")).SetValue(pannello_.RE());
    // An option stays enabled when the panel admits that valve count or when it is the current
    // one, so the unit's own choice is never greyed out.
    for (int16_t sv = 0; sv <= 2; ++sv) {
        forms::Control& option = (*this)(QStringLiteral("OptValvole"), sv);
        option.SetEnabled(pannello_.valvolaAmmessa(sv) || pannello_.SV() == sv);
        if (pannello_.SV() == sv)
            option.SetValue(1);
    }
}

// -1 or an index past the catalogue changes nothing.
void frmUI::cmbTerminali_Click(int index)
{
    if (index < 0 || index >= static_cast<int>(modelli_.size()))
        return;
    const ModelloFanCoil& model = modelli_[static_cast<size_t>(index)];
    (*this)(QStringLiteral("txtModello")).SetText(model.FCM);
    // Picking a model replaces the powers and description with its defaults; the panel and room
    // fields are untouched.
    mostraSingolo((*this)(QStringLiteral("txtPs")), model.PsDef);
    mostraSingolo((*this)(QStringLiteral("txtPt")), model.PtDef);
    mostraSingolo((*this)(QStringLiteral("txtPf")), model.PfDef);
    (*this)(QStringLiteral("txtDescrizione")).SetText(model.TipFC);
}

void frmUI::cmdConferma_Click()
{
    // The item number is a SHORT column of the unit's row; the powers are kilowatts, kept in
    // SINGLE columns.
    constexpr LimitiCasella kOrdine{0, 32767, true};
    // Each power is 0 to 1000 with at most four decimal places.
    constexpr LimitiCasella kPotenza{.minimo = 0, .massimo = 1000, .singolo = true, .decimali = 4};
    // A box that does not read stops OK here; the dialog stays open with the user's texts.
    const std::optional<double> ordine = leggiCasella((*this)(QStringLiteral("txtOrdine")), kOrdine, "NUM01");
    if (!ordine)
        return;
    std::optional<double> potenze[3];
    const char* const caselle[3] = {"txtPf", "txtPs", "txtPt"};
    // Read in the order Pf, Ps, Pt; the first failure ends OK.
    for (int i = 0; i < 3; ++i) {
        potenze[i] = leggiCasella((*this)(QString::fromLatin1(caselle[i])), kPotenza, "NUM02");
        if (!potenze[i])
            return;
    }
    DatiUnitaInterna dati;
    dati.codLocale = (*this)(QStringLiteral("txtIDLocale")).Text();
    dati.gruppo = (*this)(QStringLiteral("txtGruppo")).Text();
    // confermaUnitaInterna rounds this half to even into 16 bits: 2.5 becomes 2 and 3.5 becomes 4.
    dati.ordine = static_cast<float>(*ordine);
    dati.modello = (*this)(QStringLiteral("txtModello")).Text();
    dati.descrizione = (*this)(QStringLiteral("txtDescrizione")).Text();
    dati.pf = static_cast<float>(*potenze[0]);
    dati.ps = static_cast<float>(*potenze[1]);
    dati.pt = static_cast<float>(*potenze[2]);
    // Besides the unit's fields, this clears the buffer's super-master fields (type -1, code,
    // notes, price 0) but keeps its serial card.
    confermaUnitaInterna(*buffer, dati, pannello_);
    esitoDialogo = QStringLiteral("Conferma");
    Unload();
}

void frmUI::cmdAnnulla_Click()
{
    // Set again, as OnLoad already did, so Quit reports "Annulla" even after earlier clicks.
    esitoDialogo = QStringLiteral("Annulla");
    Unload();
}

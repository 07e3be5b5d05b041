/*
 * Builds the super-master dialog and moves data between its controls and the unit-insertion
 * buffer. OnLoad reads the type list, fills the buffer from the layer's current unit (or new-unit
 * defaults) and shows it, then lists the entries of the stored type without choosing one, so the
 * unit's own notes and price stay. Only a user's pick in either combo box puts a catalogue entry's
 * notes and price into the boxes. OK reads the price within kLimitiPrezzo, gathers the controls
 * and hands them to confermaSuperMaster; the dialog closes only when that returns Confermato.
 */
#include "plan/dialogs/frmUE.h"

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

// The static_cast does no check: callers pass only controls added as ControlKind::ComboBox.
QComboBox& comboOf(const forms::Control& control)
{
    return *static_cast<QComboBox*>(control.widget());
}

// The unit keeps its price in single precision, which holds every cent up to 131071.99, and the
// bill keeps four decimal places: the price is taken up to 100000 and to at most four places,
// so that it is stored, shown and billed as typed.
constexpr LimitiCasella kLimitiPrezzo{
    .minimo = 0, .massimo = 100000, .singolo = true, .decimali = 4, .cifre = 7};

} // namespace

frmUE::frmUE() : forms::Form(QStringLiteral("frmUE"), 7680, 4920)
{
    SetCaption(QStringLiteral("Super master"));
    buildControls();
    bordoFisso(*this);
}

void frmUE::buildControls()
{
    forms::Control& types = Add(ControlKind::ComboBox, QStringLiteral("cmbSuperMaster"));
    types.Move(240, 240, 3600, 315);
    // QComboBox::activated fires only on a user's choice, not on setCurrentIndex, so OnLoad's
    // selection of the stored type does not replace the unit's notes and price with the first
    // entry's.
    connect(&comboOf(types), &QComboBox::activated, this, [this](int index) { caricaVoci(index, true); });

    addCaptionLabel(*this, QStringLiteral("lbDescr"), 0, QStringLiteral("Outdoor unit code"), "d0", 240, 735,
                    2280);
    forms::Control& code = Add(ControlKind::TextBox, QStringLiteral("txtcodUE"));
    code.Move(2640, 720, 1800, 315);
    codiceMaiuscolo(code);

    addCaptionLabel(*this, QStringLiteral("lbDescr"), 2, QStringLiteral("Select default:"), "d30", 240, 1215,
                    2280);
    forms::Control& entries = Add(ControlKind::ComboBox, QStringLiteral("cmbCodice"));
    entries.Move(2640, 1200, 2400, 315);
    // Also user-only: caricaVoci's own setCurrentIndex does not re-enter cmbCodice_Click.
    connect(&comboOf(entries), &QComboBox::activated, this, [this](int index) { cmbCodice_Click(index); });

    const char* const noteKeys[] = {"d31", "d32", "d33", "d34"};
    // Note boxes and captions are indexed 1 to 4, 420 apart: tops 1680, 2100, 2520, 2940.
    for (int i = 1; i <= 4; ++i) {
        const double top = 1680 + (i - 1) * 420;
        addCaptionLabel(*this, QStringLiteral("lbNota"), i, QStringLiteral("Nota"), noteKeys[i - 1], 240,
                        top + 15, 2280);
        Add(ControlKind::TextBox, QStringLiteral("txtopt"), i).Move(2640, top, 4800, 315);
    }

    addCaptionLabel(*this, QStringLiteral("lbDescr"), 1, QStringLiteral("Price:"), "d29", 240, 3375, 2280);
    forms::Control& price = Add(ControlKind::TextBox, QStringLiteral("txtPrezzo"));
    price.Move(2640, 3360, 1440, 315);

    forms::Control& help =
        addCommandButton(*this, QStringLiteral("Command1"), -1, QStringLiteral("?"), "", 240, 4080, 495);
    forms::Control& ok = addCommandButton(*this, QStringLiteral("cmdConferma"), -1, QStringLiteral("OK"),
                                          "d6", 4320, 4080, 1440);
    forms::Control& quit = addCommandButton(*this, QStringLiteral("cmdAnnulla"), -1, QStringLiteral("QUIT"),
                                            "d7", 6000, 4080, 1440);
    connect(&ok, &forms::Control::Click, this, [this] { cmdConferma_Click(); });
    connect(&quit, &forms::Control::Click, this, [this] { cmdAnnulla_Click(); });
    connect(&help, &forms::Control::Click, this, [] { ApriGuida(); });
}

void frmUE::OnLoad()
{
    // Whatever closes the dialog other than OK leaves "Annulla", the close box included.
    esitoDialogo = QStringLiteral("Annulla");
    if (traduzioni)
        traduzioni->Traduzioni(*this);

    QComboBox& types = comboOf((*this)(QStringLiteral("cmbSuperMaster")));
    types.clear();
    tipi_.clear();
    // When the read throws, tipi_ stays as cleared above, so the type list is empty and every
    // stored type falls outside it.
    try {
        tipi_ = leggiTipiSuperMaster(percorsoApp);
    } catch (const dao::Error& e) {
        mostraErroreDati(codici_dati::tipiIlleggibili, e, forms::msg::Exclamation);
    }
    types.addItems(tipi_);

    const clsLayer* layer = edificio ? edificio->curLayer : nullptr;
    const clsIndoorUnit* unit = layer ? layer->curui : nullptr;
    if (unit)
        bufferDaUnita(*buffer, *unit);
    else
        bufferNuovoSuperMaster(*buffer);
    // Empty when the dialog was opened with no current unit.
    codiceCaricato_ = unit ? unit->codUE : QString();

    const clsBuffer& b = *buffer;
    (*this)(QStringLiteral("txtcodUE")).SetText(b.CodComponente);
    const QString notes[] = {b.C1, b.C2, b.C3, b.C4};
    for (int i = 1; i <= 4; ++i)
        (*this)(QStringLiteral("txtopt"), i).SetText(notes[i - 1]);
    mostraSingolo((*this)(QStringLiteral("txtPrezzo")), b.Prezzo);
    // A stored type past the end of the list becomes -1: with three types, SuperMaster 5 shows no
    // type and caricaVoci lists no entries.
    const int type = b.SuperMaster < tipi_.size() ? b.SuperMaster : -1;
    types.setCurrentIndex(type);
    // false keeps the buffer's notes and price in the boxes; the entry list only marks a matching
    // entry.
    caricaVoci(type, false);
}

void frmUE::caricaVoci(int index, bool scegliPrima)
{
    forms::Control& list = (*this)(QStringLiteral("cmbCodice"));
    QComboBox& codes = comboOf(list);
    // Both lists are cleared before the range check, so an invalid type leaves the entry combo
    // empty.
    voci_.clear();
    codes.clear();
    if (index < 0 || index >= tipi_.size())
        return;
    // A failed read leaves voci_ empty, which hides the entry list below.
    try {
        voci_ = leggiVociSuperMaster(percorsoApp, tipi_.at(index));
    } catch (const dao::Error& e) {
        mostraErroreDati(codici_dati::vociIlleggibili, e, forms::msg::Exclamation, tipi_.at(index));
    }
    list.SetVisible(!voci_.empty());
    if (voci_.empty())
        return;
    for (const VoceSuperMaster& entry : voci_)
        codes.addItem(entry.Cod);
    // A user's type change: the first entry's notes and price replace whatever the boxes held.
    if (scegliPrima) {
        codes.setCurrentIndex(0);
        cmbCodice_Click(0);
        return;
    }
    // The unit's own data stay; the list shows the entry they came from, when there is one.
    // A price that does not read matches no entry.
    const auto price =
        static_cast<float>(numeroInCasella((*this)(QStringLiteral("txtPrezzo")), kLimitiPrezzo).value_or(-1));
    // The first entry whose price and all four notes equal the boxes is selected; an entry with
    // the same notes but price 200 against 210 typed is passed over.
    int shown = -1;
    for (size_t i = 0; i < voci_.size() && shown < 0; ++i) {
        const VoceSuperMaster& e = voci_[i];
        const QString notes[] = {e.c1, e.c2, e.c3, e.c4};
        bool same = e.Prezzo == price;
        for (int n = 1; n <= 4 && same; ++n)
            same = (*this)(QStringLiteral("txtopt"), n).Text() == notes[n - 1];
        if (same)
            shown = static_cast<int>(i);
    }
    // -1 leaves no entry selected when nothing matched.
    codes.setCurrentIndex(shown);
}

void frmUE::cmbCodice_Click(int index)
{
    // activated can report -1; such an index changes nothing.
    if (index < 0 || index >= static_cast<int>(voci_.size()))
        return;
    const VoceSuperMaster& entry = voci_[static_cast<size_t>(index)];
    const QString notes[] = {entry.c1, entry.c2, entry.c3, entry.c4};
    for (int i = 1; i <= 4; ++i)
        (*this)(QStringLiteral("txtopt"), i).SetText(notes[i - 1]);
    mostraSingolo((*this)(QStringLiteral("txtPrezzo")), entry.Prezzo);
}

void frmUE::cmdConferma_Click()
{
    // An empty result ends OK here and the dialog stays open with the user's texts.
    const std::optional<double> prezzo =
        leggiCasella((*this)(QStringLiteral("txtPrezzo")), kLimitiPrezzo, "NUM03");
    if (!prezzo)
        return;
    DatiSuperMaster dati;
    // With no type chosen currentIndex is -1, which confermaSuperMaster answers with TipoMancante.
    dati.tipo = static_cast<int16_t>(comboOf((*this)(QStringLiteral("cmbSuperMaster"))).currentIndex());
    dati.codice = (*this)(QStringLiteral("txtcodUE")).Text();
    for (int i = 1; i <= 4; ++i)
        dati.note[static_cast<size_t>(i - 1)] = (*this)(QStringLiteral("txtopt"), i).Text();
    // The limits keep the price within what a single holds to the cent.
    dati.prezzo = static_cast<float>(*prezzo);
    const clsLayer* layer = edificio ? edificio->curLayer : nullptr;
    // The buffer gets the code trimmed and upper-cased (" sm4 " becomes "SM4"); on either refusal
    // it returns before the outcome is set.
    switch (confermaSuperMaster(*buffer, dati, codiceCaricato_, layer)) {
    case EsitoSuperMaster::TipoMancante:
        traduzioni->SendMessage(QStringLiteral("UE01"), forms::msg::Exclamation);
        return;
    case EsitoSuperMaster::CodiceEsistente:
        traduzioni->SendMessage(QStringLiteral("006"), forms::msg::Exclamation);
        return;
    case EsitoSuperMaster::Confermato:
        break;
    }
    // Reached only on Confermato.
    esitoDialogo = QStringLiteral("Conferma");
    Unload();
}

void frmUE::cmdAnnulla_Click()
{
    // Set again, as OnLoad already did, so Quit reports "Annulla" however the dialog was opened.
    esitoDialogo = QStringLiteral("Annulla");
    Unload();
}

/*
 * Builds and drives the plant wizard window: buildControls lays five step pages over one another,
 * each with its question, number box or option array, plus a bottom bar of five buttons indexed by
 * Nav. Every Change or Click on an answer calls abilitaNavigazione, which asks rispostaData about
 * the page shown, sets the buttons and lets spiegaAvanti update the red reason labels. avanti
 * reads the shown page into a member before moving on, and indietro clears the member of the page
 * it returns to. fine empties the shared buffer, fills it from the members and unloads; OnLoad
 * resets everything, so each showing starts at step 0.
 */
#include "plan/wizard/frmWizard.h"

#include "core/CaptionedControls.h"
#include "core/CasellaNumerica.h"
#include "core/NumeroDigitato.h"
#include "core/clsTraduzioni.h"
#include "core/modPrincipale.h"
#include "forms/dialogs.h"
#include "plan/clsBuffer.h"

#include <QLabel>
#include <QLocale>
#include <QRadioButton>
#include <QShortcut>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

namespace
{
constexpr double kWidth = 6600;
constexpr double kStepHeight = 2880;
// The 720 below the step pages holds the button bar, placed at kStepHeight + 150.
constexpr double kHeight = kStepHeight + 720;
constexpr int kUltimoPasso = 4;

// Indices of the cmdNav buttons, in the order of the bottoni table in buildControls; nav() relies
// on that order.
enum Nav { Aiuto, Annulla, Indietro, Avanti, Fine };

// A layer holds at most clsLayer::kMaxUI units; a count is never rounded.
constexpr LimitiCasella kLimitiFanCoil{1, 2000, true};
// Every zone gets at least one fan coil.
LimitiCasella limitiZone(int16_t nFanCoil)
{
    return LimitiCasella{1, double(nFanCoil), true};
}

} // namespace

frmWizard::frmWizard() : forms::Form(QStringLiteral("frmWizard"), kWidth, kHeight)
{
    SetCaption(QStringLiteral("WIZARD"));
    // A fixed dialog without title-bar buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    buildControls();
}

void frmWizard::buildControls()
{
    using forms::ControlKind;
    struct Domanda {
        const char* testo;
        const char* chiave;
    };
    // Entry i is the question of step i; its key goes into the label's DataField.
    const Domanda domande[] = {
        {"Quanti fancoil necessita l'impianto?", "d13"},
        {"Quanti locali o zone sono presenti nell'impianto?", "d0"},
        {"Che tipo di interfaccia utente desideri utilizzare?", "d6"},
        {"Vuoi Centralizzare l'impianto?", "d10"},
        {"I fan coil hanno tutti gli stessi accessori?", "d14"},
    };
    // Kept so the number boxes, reason labels and options created later get their step page as
    // parent.
    std::array<forms::Control*, 5> passi{};
    for (int i = 0; i <= kUltimoPasso; ++i) {
        forms::Control& box = Add(ControlKind::PictureBox, QStringLiteral("picStep"), i);
        box.Move(0, 0, kWidth, kStepHeight);
        box.SetBackColor(Qt::white);
        passi[static_cast<size_t>(i)] = &box;
        forms::Control& domanda = Add(ControlKind::Label, QStringLiteral("lbDomanda"), i, &box);
        domanda.SetCaption(QString::fromUtf8(domande[i].testo));
        domanda.DataField = QString::fromLatin1(domande[i].chiave);
        domanda.Move(360, 360, kWidth - 720, 570);
        domanda.SetFontBold(true);
        domanda.SetFontSize(10);
        domanda.SetBackStyleTransparent(true);
    }

    // Both number boxes sit at the same spot, each on its own page; Change recomputes the buttons
    // on every keystroke, not only on leaving the box.
    auto numero = [&](const QString& name, forms::Control& box) {
        forms::Control& text = Add(ControlKind::TextBox, name, -1, &box);
        text.Move((kWidth - 1440) / 2, 1200, 1440, 315);
        text.SetAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        connect(&text, &forms::Control::Change, this, [this] { abilitaNavigazione(); });
    };
    numero(QStringLiteral("txtNFC"), *passi[0]);
    numero(QStringLiteral("txtNZone"), *passi[1]);
    // Why "&Avanti >" stays off for the number typed: the page's own message, on the page, so
    // that no box interrupts the typing.
    for (int i : {0, 1}) {
        // Label i belongs to step i, matching spiegaAvanti's loop; hidden until a typed number is
        // refused.
        forms::Control& perche = Add(ControlKind::Label, QStringLiteral("lbPerche"), i, passi[size_t(i)]);
        perche.Move(360, 1620, kWidth - 720, 1080);
        perche.SetForeColor(QColor(200, 0, 0));
        perche.SetBackStyleTransparent(true);
        static_cast<QLabel*>(perche.widget())->setWordWrap(true);
        static_cast<QLabel*>(perche.widget())->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        perche.SetVisible(false);
    }

    auto opzione = [&](const QString& name, int index, const char* testo, const char* chiave,
                       forms::Control& box, double top, const std::function<void()>& click) {
        forms::Control& o = Add(ControlKind::OptionButton, name, index, &box);
        o.SetCaption(QString::fromUtf8(testo));
        o.Tag = QString::fromLatin1(chiave);
        o.Move(1440, top, 3960, 315);
        o.SetBackColor(Qt::white);
        connect(&o, &forms::Control::Click, this, click);
    };
    auto risposta = [this] { abilitaNavigazione(); };
    // The interface options start at index 1 so that scelta's 0 can mean "nothing chosen"; the
    // chosen index is the value stored in interfaccia_.
    opzione(QStringLiteral("optInterface"), 1, "terminale incasso", "d9", *passi[2], 1080, risposta);
    opzione(QStringLiteral("optInterface"), 2, "telecomando LCD", "d8", *passi[2], 1500, risposta);
    opzione(QStringLiteral("optInterface"), 3, "Terminale 'Acqua'", "d7", *passi[2], 1920, risposta);
    // Index 0 is "si": avanti stores centralizzare_ from whether option 0 is checked.
    opzione(QStringLiteral("optCentral"), 0, "si", "d11", *passi[3], 1200, risposta);
    opzione(QStringLiteral("optCentral"), 1, "no", "d12", *passi[3], 1620, risposta);
    opzione(QStringLiteral("optacc"), 0, "si", "d11", *passi[4], 1200, risposta);
    opzione(QStringLiteral("optacc"), 1, "no", "d12", *passi[4], 1620, risposta);

    // The bottom bar.
    struct Bottone {
        const char* testo;
        const char* chiave;
        double left, width;
        void (frmWizard::*azione)();
    };
    // The row order must match Nav, since the loop index becomes the cmdNav index.
    const Bottone bottoni[] = {
        {"?", "d1", 240, 495, nullptr},
        {"Annulla", "d2", 960, 1200, &frmWizard::annulla},
        {"< &Indietro", "d3", 2640, 1200, &frmWizard::indietro},
        {"&Avanti >", "d4", 3840, 1200, &frmWizard::avanti},
        {"&Fine", "d5", 5280, 1200, &frmWizard::fine},
    };
    for (int i = 0; i < 5; ++i) {
        const Bottone& b = bottoni[i];
        forms::Control& c = addCommandButton(*this, QStringLiteral("cmdNav"), i, QString::fromUtf8(b.testo),
                                             b.chiave, b.left, kStepHeight + 150, b.width);
        // Only "?" has no member action; it opens the help instead.
        if (b.azione)
            connect(&c, &forms::Control::Click, this, [this, azione = b.azione] { (this->*azione)(); });
        else
            connect(&c, &forms::Control::Click, this, [] { ApriGuida(); });
    }
    // The title bar has no close button, so Escape is the keyboard way out, and it goes through
    // annulla so W_Fine is cleared as with the button.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, [this] { annulla(); });
}

forms::Control& frmWizard::nav(int index) const
{
    return (*this)(QStringLiteral("cmdNav"), index);
}

void frmWizard::OnLoad()
{
    // Not translated: the designed texts stand in every language. Until "&Fine" the buffer
    // says the wizard did not finish, so that an earlier run's answers cannot start a plant.
    if (buffer)
        buffer->W_Fine = false;
    passo_ = 0;
    nFanCoil_ = nZone_ = interfaccia_ = 0;
    centralizzare_ = stessiAccessori_ = finito_ = false;
    // Every showing starts empty.
    (*this)(QStringLiteral("txtNFC")).SetText(QString());
    (*this)(QStringLiteral("txtNZone")).SetText(QString());
    // Option indices per array: interface 1 to 3, the two yes/no arrays 0 to 1.
    pulisciOpzioni(QStringLiteral("optInterface"), 1, 3);
    pulisciOpzioni(QStringLiteral("optCentral"), 0, 1);
    pulisciOpzioni(QStringLiteral("optacc"), 0, 1);
    mostraPasso(0);
}

void frmWizard::mostraPasso(int passo)
{
    // Stored first, because abilitaNavigazione reads passo_.
    passo_ = passo;
    for (int i = 0; i <= kUltimoPasso; ++i)
        (*this)(QStringLiteral("picStep"), i).SetVisible(i == passo);
    (*this)(QStringLiteral("picStep"), passo).widget()->raise();
    abilitaNavigazione();
}

bool frmWizard::rispostaData(int passo) const
{
    switch (passo) {
    case 0:
        // The same limits avanti's leggiCasella reads with, so an enabled "&Avanti >" normally
        // reads a number.
        return numeroNeiLimiti((*this)(QStringLiteral("txtNFC")).Text(), kLimitiFanCoil).has_value();
    case 1:
        // Depends on nFanCoil_ as stored by avanti from step 0, not on the text now in txtNFC.
        return numeroNeiLimiti((*this)(QStringLiteral("txtNZone")).Text(), limitiZone(nFanCoil_)).has_value();
    case 2:
        return scelta(QStringLiteral("optInterface"), 1, 3) != 0;
    case 3:
        // Checked option by option rather than with scelta, whose 0 return cannot tell "si" (index
        // 0) from no choice.
        return (*this)(QStringLiteral("optCentral"), 0).Value() == 1 ||
               (*this)(QStringLiteral("optCentral"), 1).Value() == 1;
    case kUltimoPasso:
        return (*this)(QStringLiteral("optacc"), 0).Value() == 1 ||
               (*this)(QStringLiteral("optacc"), 1).Value() == 1;
    default:
        return false;
    }
}

void frmWizard::abilitaNavigazione()
{
    const bool data = rispostaData(passo_);
    // Only steps 0 to 3 move forward; step 4 can only finish.
    nav(Avanti).SetEnabled(passo_ < kUltimoPasso && data);
    nav(Fine).SetEnabled(passo_ == kUltimoPasso && data);
    // The first page has nothing behind it.
    nav(Indietro).SetEnabled(passo_ > 0);
    // Runs after every recompute so the reasons follow the same events as the buttons.
    spiegaAvanti();
}

void frmWizard::spiegaAvanti()
{
    const struct {
        const char* box;
        const char* code;
    } numeri[] = {{"txtNFC", "WIZ01"}, {"txtNZone", "WIZ02"}};
    for (int i : {0, 1}) {
        forms::Control& perche = (*this)(QStringLiteral("lbPerche"), i);
        // A box still empty asks for nothing yet; a number typed that is no answer is told.
        const bool rifiutato =
            !(*this)(QString::fromLatin1(numeri[i].box)).Text().trimmed().isEmpty() && !rispostaData(i);
        if (rifiutato) {
            const QString code = QString::fromLatin1(numeri[i].code);
            // Without a translation table the bare code is shown as the caption.
            perche.SetCaption(traduzioni ? traduzioni->GetMessage(code) : code);
        }
        perche.SetVisible(rifiutato);
    }
}

void frmWizard::pulisciOpzioni(const QString& array, int first, int last)
{
    for (int i = first; i <= last; ++i) {
        auto* option = static_cast<QRadioButton*>((*this)(array, i).widget());
        // Exclusive options cannot all be unchecked one by one.
        option->setAutoExclusive(false);
        option->setChecked(false);
        option->setAutoExclusive(true);
    }
}

int frmWizard::scelta(const QString& array, int first, int last) const
{
    // Returns the first checked index in first..last.
    for (int i = first; i <= last; ++i)
        if ((*this)(array, i).Value() == 1)
            return i;
    return 0;
}

void frmWizard::avanti()
{
    // The enabled state is the gate: after indietro it is on even when the page has no answer, and
    // such a page is then read as no choice.
    if (passo_ >= kUltimoPasso || !nav(Avanti).Enabled())
        return;
    switch (passo_) {
    case 0: {
        const std::optional<double> n =
            leggiCasella((*this)(QStringLiteral("txtNFC")), kLimitiFanCoil, QStringLiteral("WIZ01"));
        // A number that is not an answer leaves the step where it is.
        if (!n)
            return;
        // The limits keep the value within 1 to 2000, so the cast to int16_t cannot overflow.
        nFanCoil_ = static_cast<int16_t>(*n);
        break;
    }
    case 1: {
        const std::optional<double> m =
            leggiCasella((*this)(QStringLiteral("txtNZone")), limitiZone(nFanCoil_), QStringLiteral("WIZ02"));
        if (!m)
            return;
        nZone_ = static_cast<int16_t>(*m);
        break;
    }
    case 2:
        // With no option checked this stores 0, meaning no interface.
        interfaccia_ = static_cast<int16_t>(scelta(QStringLiteral("optInterface"), 1, 3));
        break;
    case 3:
        // No choice stores false, not centralised; step 4 is not read here, fine reads it.
        centralizzare_ = (*this)(QStringLiteral("optCentral"), 0).Value() == 1;
        break;
    default:
        break;
    }
    // Back on the last step after reading every page again: an accessories answer kept from
    // before counts as given.
    mostraPasso(passo_ + 1);
}

void frmWizard::indietro()
{
    if (passo_ <= 0)
        return;
    // The answers of the pages walked back over are taken again only by "&Avanti >": until
    // the last step is reached that way, "&Fine" would build from answers the pages no longer
    // show. The page shown loses its answer; a number box keeps its text, which still answers,
    // and an option page may be passed without a choice.
    const int precedente = passo_ - 1;
    switch (precedente) {
    case 0:
        nFanCoil_ = 0;
        break;
    case 1:
        nZone_ = 0;
        break;
    case 2:
        interfaccia_ = 0;
        pulisciOpzioni(QStringLiteral("optInterface"), 1, 3);
        break;
    case 3:
        centralizzare_ = false;
        pulisciOpzioni(QStringLiteral("optCentral"), 0, 1);
        break;
    default:
        break;
    }
    mostraPasso(precedente);
    // Overrides what mostraPasso just computed, letting the page pass unanswered; the next Change
    // or Click on this page recomputes it through abilitaNavigazione and may turn it off.
    nav(Avanti).SetEnabled(true);
}

void frmWizard::fine()
{
    // Re-checked here as well as by the button's enabled state, so a page without its answer never
    // finishes.
    if (passo_ != kUltimoPasso || !rispostaData(passo_))
        return;
    stessiAccessori_ = (*this)(QStringLiteral("optacc"), 0).Value() == 1;
    finito_ = true;
    clsBuffer& b = *buffer;
    // Emptied before the answers are written, so that resetting cannot wipe them and nothing left
    // in the buffer from earlier stays.
    b.resetBuffer();
    b.W_ACC = stessiAccessori_;
    b.W_Centralizzare = centralizzare_;
    b.W_Interface = interfaccia_;
    b.W_Fine = true;
    b.W_NFanCoil = nFanCoil_;
    b.W_NZone = nZone_;
    Unload();
}

void frmWizard::annulla()
{
    // Only W_Fine changes; any answers left in the buffer from an earlier run stay as they were.
    buffer->W_Fine = false;
    Unload();
}

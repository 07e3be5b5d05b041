#include "core/projects/frmProject.h"

#include "core/CaptionedControls.h"
#include "core/SegnalaErrore.h"
#include "core/climate/clsClima.h"
#include "core/clsEdificio.h"
#include "core/clsTraduzioni.h"
#include "core/clsUtilities.h"
#include "core/modPrincipale.h"
#include "core/projects/clsProgetti.h"
#include "dao/dao.h"
#include "forms/dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

namespace
{

using forms::ControlKind;

const QString kNew = QStringLiteral("New");

// The hourglass for as long as the localities are reloaded, whatever happens meanwhile.
class Clessidra
{
  public:
    Clessidra() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Clessidra() { QApplication::restoreOverrideCursor(); }
    Clessidra(const Clessidra&) = delete;
    Clessidra& operator=(const Clessidra&) = delete;
};

QComboBox& combo(const forms::Control& control)
{
    return *static_cast<QComboBox*>(control.widget());
}

} // namespace

frmProject::frmProject() : forms::Form(QStringLiteral("frmProject"), 7440, 5100)
{
    SetCaption(QStringLiteral("Project data"));
    buildControls();
}

frmProject::~frmProject() = default;

void frmProject::buildControls()
{
    auto label = [this](int index, const QString& text, const char* key, double left, double top,
                        double width) -> forms::Control& {
        return addCaptionLabel(*this, QStringLiteral("lbDescr"), index, text, key, left, top, width);
    };
    // limit 0: the box takes any length and the save checks it, since a box that cuts what is
    // pasted into it would store a shorter text without a word.
    auto textBox = [this](const QString& name, double top, double width, int limit) -> forms::Control& {
        forms::Control& c = Add(ControlKind::TextBox, name);
        c.Move(2880, top, width, 315);
        if (limit > 0)
            static_cast<QLineEdit*>(c.widget())->setMaxLength(limit);
        return c;
    };
    auto button = [this](const QString& name, const QString& caption, const char* key, double left,
                         double width) -> forms::Control& {
        return addCommandButton(*this, name, -1, caption, key, left, 4200, width);
    };

    forms::Control& heading = label(0, QStringLiteral("Project data:"), "d0", 240, 180, 6960);
    heading.SetFontBold(true);

    label(3, QStringLiteral("Project Number (codice)"), "d3", 240, 780, 2520);
    forms::Control& code = textBox(QStringLiteral("txtProjectCode"), 765, 1800, kLunghezzaCodiceProgetto);
    code.widget()->installEventFilter(this);
    label(4, QStringLiteral("Project Name"), "d2", 240, 1260, 2520);
    textBox(QStringLiteral("txtProjectName"), 1245, 4320, 0);
    label(2, QStringLiteral("Customer"), "d1", 240, 1740, 2520);
    textBox(QStringLiteral("txtCliente"), 1725, 4320, 0);
    label(5, QStringLiteral("Operator"), "d4", 240, 2220, 2520);
    textBox(QStringLiteral("txtProgettista"), 2205, 4320, 0);

    label(6, QStringLiteral("Country/City"), "d5", 240, 2700, 2520);
    forms::Control& country = Add(ControlKind::ComboBox, QStringLiteral("cmbCountry"));
    country.Move(2880, 2685, 2100, 315);
    forms::Control& locality = Add(ControlKind::ComboBox, QStringLiteral("cmbLocalita"));
    locality.Move(5100, 2685, 2100, 315);

    label(7, QStringLiteral("Date"), "d6", 240, 3180, 2520);
    textBox(QStringLiteral("txtData"), 3165, 1440, 11);

    forms::Control& help = button(QStringLiteral("Command1"), QStringLiteral("?"), "", 240, 495);
    forms::Control& save = button(QStringLiteral("cmdSave"), QStringLiteral("Save"), "d16", 4080, 1440);
    forms::Control& quit = button(QStringLiteral("cmdFine"), QStringLiteral("QUIT"), "d17", 5760, 1440);

    // A country chosen by the user or by the window's own code reloads the localities;
    // while the list itself is being filled the selections it makes on the way do not.
    connect(&combo(country), &QComboBox::currentIndexChanged, this, [this] {
        if (!riempiendoNazioni_)
            cmbCountry_Click();
    });
    connect(&save, &forms::Control::Click, this, [this] { cmdSave_Click(); });
    connect(&quit, &forms::Control::Click, this, [this] { Unload(); });
    connect(&help, &forms::Control::Click, this, [] { ApriGuida(); });
}

void frmProject::OnLoad()
{
    traduzioni->Traduzioni(*this);
    prj_ = std::make_unique<clsProgetti>();
    // Without the climate data the project can still be written; the window then offers
    // only the country and locality the project already has.
    clima_.reset();
    EseguiSegnalando(codici_errore::climaIlleggibile, [this] { clima_ = std::make_unique<clsClima>(); });
    riempiNazioni();
}

void frmProject::OnUnload()
{
    clima_.reset();
    prj_.reset();
}

bool frmProject::eventFilter(QObject* watched, QEvent* event)
{
    // The project code is typed in upper case: each key reaches the box already upper-cased.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString upper = key->text().toUpper();
        if (upper != key->text()) {
            QKeyEvent replaced(QEvent::KeyPress, key->key(), key->modifiers(), upper, key->isAutoRepeat(),
                               static_cast<quint16>(key->count()));
            QCoreApplication::sendEvent(watched, &replaced);
            return true;
        }
    }
    return forms::Form::eventFilter(watched, event);
}

void frmProject::riempiNazioni()
{
    QComboBox& countries = combo((*this)(QStringLiteral("cmbCountry")));
    riempiendoNazioni_ = true;
    countries.clear();
    combo((*this)(QStringLiteral("cmbLocalita"))).clear();
    if (clima_)
        for (const clsNazioni& nazione : clima_->vNazioni)
            countries.addItem(nazione.Nazione);
    countries.setCurrentIndex(countries.count() > 0 ? 0 : -1);
    riempiendoNazioni_ = false;
    if (countries.count() > 0)
        cmbCountry_Click();
}

void frmProject::cmbCountry_Click()
{
    if (!clima_)
        return;
    Clessidra clessidra;
    forms::DoEvents();
    const bool letta = EseguiSegnalando(codici_errore::climaIlleggibile, [this] {
        clima_->setNazione((*this)(QStringLiteral("cmbCountry")).Text());
    });
    if (!letta)
        clima_->vLocalita.clear();
    riempiLocalita();
}

void frmProject::riempiLocalita()
{
    QComboBox& localities = combo((*this)(QStringLiteral("cmbLocalita")));
    localities.clear();
    for (const clsLocalita& localita : clima_->vLocalita)
        localities.addItem(localita.Localita);
    localities.setCurrentIndex(localities.count() > 0 ? 0 : -1);
}

void frmProject::loadDatiProgetto(const QString& code)
{
    clsDatiProgetto record;
    if (prj_)
        prj_->loadDatiProgetto(code, record);
    (*this)(QStringLiteral("txtProjectCode")).SetText(record.Code);
    (*this)(QStringLiteral("txtProjectName")).SetText(record.Denominazione);
    if (record.Nazione.isEmpty()) {
        record.Nazione = QStringLiteral("Italy");
        record.Localita = QStringLiteral("Roma");
    }

    // Selecting another country reloads its localities, so the locality list always
    // belongs to the country shown; a country or locality missing from the climate data
    // leaves the first entry selected.
    if (!clima_) {
        // Nothing to choose from: the stored values stay as they are.
        for (const auto& [name, value] :
             {std::pair{"cmbCountry", record.Nazione}, {"cmbLocalita", record.Localita}}) {
            QComboBox& box = combo((*this)(QString::fromLatin1(name)));
            box.clear();
            box.addItem(value);
        }
    }
    const clsUtilities lists;
    int16_t index = -1;
    if (lists.cercadato((*this)(QStringLiteral("cmbCountry")), record.Nazione, index))
        combo((*this)(QStringLiteral("cmbCountry"))).setCurrentIndex(index);
    if (lists.cercadato((*this)(QStringLiteral("cmbLocalita")), record.Localita, index))
        combo((*this)(QStringLiteral("cmbLocalita"))).setCurrentIndex(index);

    (*this)(QStringLiteral("txtCliente")).SetText(record.customer);
    (*this)(QStringLiteral("txtData")).SetText(record.Data);
    (*this)(QStringLiteral("txtProgettista")).SetText(record.salesRep);
}

bool frmProject::controllaCodice(const QString& code)
{
    if (code.isEmpty()) {
        traduzioni->SendMessage(QStringLiteral("015"), forms::msg::Exclamation);
        return false;
    }
    if (!prj_->esisteProgetto(code))
        return true;
    if (Metodo == kNew)
        return traduzioni->SendMessage(QStringLiteral("016"), forms::msg::YesNo) == forms::msg::Yes;
    return true;
}

void frmProject::cmdSave_Click()
{
    const forms::Control& codeBox = (*this)(QStringLiteral("txtProjectCode"));
    const QString code = codeBox.Text().toUpper().trimmed();
    const QDate date = FormatoData::Leggi((*this)(QStringLiteral("txtData")).Text());

    // An empty code is told first; a date that cannot be read is told before the
    // overwrite question, so that a Yes is never followed by a refusal.
    if (!code.isEmpty() && !date.isValid()) {
        traduzioni->SendMessage(QString::fromLatin1(kMessaggioDataNonValida), forms::msg::Exclamation);
        (*this)(QStringLiteral("txtData")).widget()->setFocus();
        return;
    }
    if (!controllaCodice(code)) {
        codeBox.widget()->setFocus();
        return;
    }
    // Name, customer and designer are stored whole or not at all: their columns hold 100
    // characters.
    for (const char* box : {"txtProjectName", "txtCliente", "txtProgettista"}) {
        const forms::Control& testo = (*this)(QString::fromLatin1(box));
        if (testo.Text().size() > kLunghezzaTestoProgetto) {
            traduzioni->SendMessage(QString::fromLatin1(kMessaggioTestoTroppoLungo), forms::msg::Exclamation);
            testo.widget()->setFocus();
            return;
        }
    }

    // leggiMaschera: the record of what the window shows.
    clsDatiProgetto record;
    record.Code = code;
    record.customer = (*this)(QStringLiteral("txtCliente")).Text();
    record.Data = FormatoData::Testo(date);
    record.salesRep = (*this)(QStringLiteral("txtProgettista")).Text();
    record.Denominazione = (*this)(QStringLiteral("txtProjectName")).Text();
    record.Nazione = (*this)(QStringLiteral("cmbCountry")).Text();
    record.Localita = (*this)(QStringLiteral("cmbLocalita")).Text();
    record.codDestinazione = codDestinazione_;

    try {
        // An existing row keeps what the window does not show (design values, use category).
        prj_->addProgetto(record, clsProgetti::Colonne::Maschera);
        if (Metodo != kNew)
            emit ProgettoModificato(code, record.customer.trimmed(), record.salesRep.trimmed(), record.Data);
        edificio->setProgetto(code);
    } catch (const dao::Error& error) {
        // The row is left as it was; the database's own words go to the log.
        SegnalaErrore(codici_errore::comandoFallito, error, code);
        return;
    }
    Unload();
}

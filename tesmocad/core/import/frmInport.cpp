/*
 * Builds and runs the import window. buildControls lays out the path box, project list, buttons,
 * progress label and a hosted drawing area; OnLoad creates the drawing engine, its view, the CAD
 * adapter and the table copier, and OnUnload releases them in reverse. Choosing a folder empties
 * the list and refills it from the folder's project database, unless that database is missing or
 * of the refused kind. OK runs ImportaProgetto on the selected row with callbacks that update the
 * label, let events through and zoom the view, while InCorso keeps importando_ set so that buttons
 * stay disabled and unloading is refused.
 */
#include "core/import/frmInport.h"

#include "core/AppSettings.h"
#include "core/Avvisi.h"
#include "core/CaptionedControls.h"
#include "core/browser/SuperficieVista.h"
#include "core/clsTraduzioni.h"
#include "core/import/ImportaProgetto.h"
#include "core/import/SceltaCartella.h"
#include "core/import/clsAggiornamentoDatabase.h"
#include "core/modPrincipale.h"
#include "dao/dao.h"
#include "drawing/clsGRAVIK.h"
#include "forms/dialogs.h"
#include "grvocx/grvocx.h"

#include <QDir>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>
#include <QWidget>

namespace
{

using forms::ControlKind;

// The order passed to leggiProgetti for the project list.
const QString kOrdineProgetti = QStringLiteral("codProgetto");

// Only called on lstProject, a ListBox control.
QListWidget& lista(const forms::Control& control)
{
    return *static_cast<QListWidget*>(control.widget());
}

// Clears a flag on every way out of the import.
class InCorso
{
  public:
    // Set on construction and cleared in the destructor, so an exception from Importa still
    // re-enables the window.
    explicit InCorso(bool& flag) : flag_(flag) { flag_ = true; }
    ~InCorso() { flag_ = false; }
    InCorso(const InCorso&) = delete;
    InCorso& operator=(const InCorso&) = delete;

  private:
    bool& flag_;
};

} // namespace

frmInport::frmInport() : forms::Form(QStringLiteral("frmInport"), 8790, 8880)
{
    SetCaption(QStringLiteral("Import"));
    buildControls();
}

frmInport::~frmInport()
{
    rilasciaVista();
}

void frmInport::rilasciaVista()
{
    // Nothing to do when no view exists or it was already released; both OnUnload and the
    // destructor call this.
    if (!superficie_)
        return;
    // The drawing view goes with its engine: the control gets a blank stand-in first.
    (*this)(QStringLiteral("grvtemp")).SetHostedWidget(new QWidget);
    superficie_.reset();
}

void frmInport::buildControls()
{
    // Every caption label is one index of the lbDescr control array; cmdCartella_Click reads index
    // 0 as the chooser's title.
    auto label = [this](int index, const QString& text, const char* key, double top) -> forms::Control& {
        return addCaptionLabel(*this, QStringLiteral("lbDescr"), index, text, key, 240, top, 8280);
    };
    auto button = [this](const QString& name, int index, const QString& caption, const char* key, double left,
                         double top, double width) -> forms::Control& {
        return addCommandButton(*this, name, index, caption, key, left, top, width);
    };

    label(0, QStringLiteral("Select the \"Progetti\" folder of the Velbo projects"), "d1", 180);
    forms::Control& path = Add(ControlKind::TextBox, QStringLiteral("txtPath"));
    path.Move(240, 540, 5880, 315);
    // The folder comes from the chooser only, so that the list always matches the box.
    static_cast<QLineEdit*>(path.widget())->setReadOnly(true);
    forms::Control& choose =
        button(QStringLiteral("cmdCartella"), -1, QStringLiteral("Select directory"), "d2", 6240, 480, 2280);

    label(1, QStringLiteral("Project list:"), "d3", 1020);
    forms::Control& projects = Add(ControlKind::ListBox, QStringLiteral("lstProject"));
    projects.Move(240, 1320, 8280, 2400);

    forms::Control& ok = button(QStringLiteral("cmdOK"), 0, QStringLiteral("OK"), "d4", 5400, 3840, 1440);
    // OK and EXIT are indices 0 and 1 of the one cmdOK array, and each click reaches cmdOK_Click
    // with its index.
    forms::Control& quit = button(QStringLiteral("cmdOK"), 1, QStringLiteral("EXIT"), "d5", 7080, 3840, 1440);
    forms::Control& help = button(QStringLiteral("cndhelp"), -1, QStringLiteral("?"), "", 240, 3840, 495);

    forms::Control& progress = Add(ControlKind::Label, QStringLiteral("lbLayer"));
    progress.Move(240, 4440, 8280, 285);
    // Left empty until OnLoad puts the framed drawing view in it.
    Add(ControlKind::Hosted, QStringLiteral("grvtemp")).Move(240, 4800, 8280, 3840);

    connect(&choose, &forms::Control::Click, this, [this] { cmdCartella_Click(); });
    // Each change of selection re-evaluates whether OK may be enabled.
    connect(&lista(projects), &QListWidget::currentRowChanged, this, [this] { aggiornaComandi(); });
    connect(&ok, &forms::Control::Click, this, [this] { cmdOK_Click(0); });
    connect(&quit, &forms::Control::Click, this, [this] { cmdOK_Click(1); });
    connect(&help, &forms::Control::Click, this, [] { ApriGuida(); });
}

void frmInport::OnLoad()
{
    (*this)(QStringLiteral("txtPath")).SetText(QDir::toNativeSeparators(QDir(percorsoApp).absolutePath()));
    ordine_ = kOrdineProgetti;
    // Order matters: the view wraps grvtemp_ and cad_ points at both, so both exist before cad_
    // and are released after it in OnUnload.
    grvtemp_ = std::make_unique<grvocx::Grvocx>();
    // The imported layers are drawn on a real view, at the window each layer was saved with.
    // Until a layer is drawn the view shows the colour the layers are drawn on, in a sunken
    // frame that marks the drawing area on the window.
    grvtemp_->SetBackgroundColor(240, 240, 240);
    superficie_ = std::make_unique<SuperficieVista>(*grvtemp_);
    auto* cornice = new QFrame;
    cornice->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    auto* layout = new QVBoxLayout(cornice);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(superficie_->widget());
    (*this)(QStringLiteral("grvtemp")).SetHostedWidget(cornice);
    cad_ = std::make_unique<clsGRAVIK>();
    cad_->schema = grvtemp_.get();
    cad_->view = superficie_->vista();
    // Both boxes are emptied so that a reopened window shows nothing from an earlier import.
    finestraMostrata_ = {};
    copiatore_ = std::make_unique<clsAggiornamentoDatabase>();
    finestra_ = {};
    traduzioni->Traduzioni(*this);
    // Starts with an empty list, so OK is disabled.
    svuotaElenco();
}

bool frmInport::OnQueryUnload()
{
    // Refused while importando_ is set, so the engine and copier stay alive until Importa returns,
    // even when DoEvents delivers a close request.
    return !importando_;
}

void frmInport::OnUnload()
{
    svuotaElenco();
    // Reverse of OnLoad: copier and adapter go before the view and the engine they point at.
    copiatore_.reset();
    cad_.reset();
    rilasciaVista();
    grvtemp_.reset();
}

void frmInport::svuotaElenco()
{
    lista((*this)(QStringLiteral("lstProject"))).clear();
    elenco_.clear();
    cartellaElenco_.clear();
    // No row is selected any more, so OK is disabled.
    aggiornaComandi();
}

void frmInport::aggiornaComandi()
{
    // currentRow is -1 when nothing is selected.
    const bool selected = lista((*this)(QStringLiteral("lstProject"))).currentRow() >= 0;
    (*this)(QStringLiteral("cmdOK"), 0).SetEnabled(selected && !importando_);
    (*this)(QStringLiteral("cmdOK"), 1).SetEnabled(!importando_);
    (*this)(QStringLiteral("cmdCartella")).SetEnabled(!importando_);
}

void frmInport::cmdCartella_Click()
{
    // The title is the first caption label and the start folder is the path box; an empty answer
    // means cancelled and changes nothing.
    const QString folder = SceltaCartellaCorrente().Scegli(
        this, (*this)(QStringLiteral("lbDescr"), 0).Caption(), (*this)(QStringLiteral("txtPath")).Text());
    if (!folder.isEmpty())
        selezionaCartella(folder);
}

void frmInport::selezionaCartella(const QString& folder)
{
    (*this)(QStringLiteral("txtPath")).SetText(QDir::toNativeSeparators(folder));
    // Emptied first, so that a folder with no usable database leaves an empty list under the new
    // path.
    svuotaElenco();
    const QString database = import_sorgente::databaseProgetti(folder);
    // No project database in the folder: the list stays empty and no message is shown.
    if (database.isEmpty())
        return;
    // This kind of database is refused with message Imp02 before anything is read.
    if (import_sorgente::eDatabaseJet(database)) {
        forms::MsgBox(traduzioni->GetMessage(QStringLiteral("Imp02")), forms::msg::Exclamation,
                      clsTraduzioni::ApplicationTitle());
        return;
    }
    caricaProgetti(folder, database);
}

void frmInport::caricaProgetti(const QString& folder, const QString& database)
{
    try {
        // On a read failure elenco_ stays empty and cartellaElenco_ stays unset; Imp04 shows the
        // folder and the store's message.
        elenco_ = import_sorgente::leggiProgetti(database, AppSettings::ProjectsPassword(), ordine_);
    } catch (const dao::Error& error) {
        Avviso(QStringLiteral("Imp04"), QDir::toNativeSeparators(folder), QString::fromUtf8(error.what()));
        return;
    }
    // Set only after a good read; the import opens this folder, not the text of the path box.
    cartellaElenco_ = folder;
    QListWidget& projects = lista((*this)(QStringLiteral("lstProject")));
    // Rows are added in elenco_ order, so a list row is also an index into elenco_.
    for (const auto& project : elenco_)
        projects.addItem(import_sorgente::rigaElenco(project));
    aggiornaComandi();
}

void frmInport::cmdOK_Click(int index)
{
    // DoEvents during an import can deliver another click; it is ignored.
    if (importando_)
        return;
    if (index == 0) {
        if (lista((*this)(QStringLiteral("lstProject"))).currentRow() < 0)
            return;
        importaProgetto();
    }
    // Reached for EXIT and after every import outcome: the window closes either way.
    Unload();
}

void frmInport::importaProgetto()
{
    const int row = lista((*this)(QStringLiteral("lstProject"))).currentRow();
    // Checked against elenco_ as well, before the row is used as an index.
    if (row < 0 || row >= static_cast<int>(elenco_.size()))
        return;

    ImportaProgetto import(cartellaElenco_, percorsoApp, *cad_, *copiatore_);
    import.avanzamento = [this](const QString& text) {(*this)(QStringLiteral("lbLayer")).SetCaption(text);
};
import.eventiInSospeso = [] { forms::DoEvents();
}
;
import.finestraVista = [this](double xMin, double yMin, double xMax, double yMax) { finestra_ = {};
finestra_.add({xMin, yMin});
finestra_.add({xMax, yMax});
if (superficie_) {
    superficie_->zoomWindow(xMin, yMin, xMax, yMax);
    finestraMostrata_ = grvtemp_->viewWindow();
}
}
;

ImportaProgetto::Esito esito;
{
    // The scope ends the guard before the messages, so the aggiornaComandi call after it
    // re-enables the buttons.
    InCorso running(importando_);
    aggiornaComandi();
    esito = import.Importa(elenco_[static_cast<size_t>(row)].codice);
}
aggiornaComandi();

const QString title = clsTraduzioni::ApplicationTitle();
switch (esito) {
case ImportaProgetto::Esito::Importato:
    // The import may take long: the user is told when it is over.
    forms::MsgBox(traduzioni->GetMessage(QStringLiteral("Avv12")) + QStringLiteral("\n\n") +
                      elenco_[static_cast<size_t>(row)].codice,
                  forms::msg::Information, title);
    break;
case ImportaProgetto::Esito::ProgettoEsistente:
    forms::MsgBox(traduzioni->GetMessage(QStringLiteral("Imp01")), forms::msg::OkOnly, title);
    break;
case ImportaProgetto::Esito::DatabaseJet:
    forms::MsgBox(traduzioni->GetMessage(QStringLiteral("Imp02")), forms::msg::Exclamation, title);
    break;
case ImportaProgetto::Esito::ImportatoSenzaFile:
    // The first value of the reason and its detail fill the message.
    Avviso(QStringLiteral("Imp16"), import.motivo().valori.value(0), import.motivo().dettaglio,
           forms::msg::Exclamation);
    break;
case ImportaProgetto::Esito::Fallito:
    // The reason in the user's words below the message; the database's own words to the log.
    Avviso(QStringLiteral("Imp03"), import.motivo().testo(), import.motivo().dettaglio, forms::msg::Critical);
    break;
}
}

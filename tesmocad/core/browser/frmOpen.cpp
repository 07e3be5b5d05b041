/*
 * Builds and drives the project browser. It lays out a grid of projects, a filter field and value,
 * a layer list, a hosted preview and a column of commands, all positioned in design units. A
 * project row is loaded into the shared building, and a layer entry is shown through the preview,
 * whose adapter becomes the building's CAD. Each user action goes through esegui. Riempimento
 * raises riempiendo_ while the window fills a control itself, so the selection signals this fires
 * are not taken as choices.
 */
#include "core/browser/frmOpen.h"

#include "core/AppPaths.h"
#include "core/CaptionedControls.h"
#include "core/SegnalaErrore.h"
#include "core/browser/AnteprimaLayer.h"
#include "core/browser/ClicRigaCorrente.h"
#include "core/browser/ElencoProgetti.h"
#include "core/clsEdificio.h"
#include "core/clsTraduzioni.h"
#include "core/clsUtilities.h"
#include "core/modPrincipale.h"
#include "drawing/clsGRAVIK.h"
#include "drawing/layer/clsLayer.h"
#include "forms/dialogs.h"

#include <QComboBox>
#include <QHeaderView>
#include <QListWidget>
#include <QTableWidget>

#include <exception>

namespace
{

using forms::ControlKind;

// Also the number of filter fields after "no filter", so a field's combo index equals its
// ElencoProgetti::Campo value.
constexpr int kColonne = 4;
// Design widths of the four column titles, which are the widths of the grid's columns. With the
// row-end sort button and the scroll bar the grid ends short of the command column.
constexpr double kLarghezzeTitoli[kColonne] = {2400, 4500, 3600, 2100};
// Left edge of the grid, its titles and the labels below it.
constexpr double kSinistra = 240;
// Left edge of the command column. The grid ends at 240+2400+4500+3600+2100+240 = 13080, just
// short of it.
constexpr double kColonnaComandi = 13200;

// Holds a flag for as long as the window fills a control itself.
class Riempimento
{
  public:
    // The earlier value is restored rather than cleared, so a fill nested inside another, such as
    // evidenziaRiga inside caricaLayerProgetto, leaves the outer flag raised.
    explicit Riempimento(bool& flag) : flag_(flag), prima_(flag) { flag_ = true; }
    ~Riempimento() { flag_ = prima_; }
    Riempimento(const Riempimento&) = delete;
    Riempimento& operator=(const Riempimento&) = delete;

  private:
    bool& flag_;
    bool prima_;
};

} // namespace

// The preview gets the surface handed in; with none, AnteprimaLayer uses the drawing view.
frmOpen::frmOpen(std::unique_ptr<SuperficieAnteprima> superficie)
    : forms::Form(QStringLiteral("frmOpen"), 15360, 11520),
      anteprima_(std::make_unique<AnteprimaLayer>(std::move(superficie)))
{
    SetCaption(QStringLiteral("Open"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    SetMaximized(true);
    buildControls();
}

frmOpen::~frmOpen()
{
    // The building may hold the preview's adapter: it must not keep the engine that goes now.
    anteprima_->rilasciaAdattatore();
}

void frmOpen::buildControls()
{
    auto label = [this](const QString& name, int index, const QString& text, const char* key, double left,
                        double top, double width) -> forms::Control& {
        return addCaptionLabel(*this, name, index, text, key, left, top, width);
    };
    auto button = [this](const QString& name, const QString& caption, const char* key, double top,
                         const std::function<void()>& action) -> forms::Control& {
        // Every command sits in the same column, 1920 wide, and its click runs through esegui.
        forms::Control& c = addCommandButton(*this, name, -1, caption, key, kColonnaComandi, top, 1920);
        connect(&c, &forms::Control::Click, this, [this, action] { esegui(action); });
        return c;
    };

    label(QStringLiteral("lbDescr"), 0, QStringLiteral("PROJECT"), "d0", kSinistra, 120, 4000)
        .SetFontBold(true);

    // Column titles: they carry the translated captions and the column widths; the grid's
    // heading shows them. A thin sort button lies over each, one more at the row's end.
    const char* titoli[kColonne] = {"N\u00b0 OF PRJ", "CUSTOMER", " Operator", "DATE"};
    const char* chiavi[kColonne] = {"d1", "d2", "d3", "d4"};
    double left = kSinistra;
    // The titles stay hidden: only their captions and widths are read later, for the grid heading
    // and the filter field list. left moves along by each width, so the sort buttons lie end to
    // end above the grid.
    for (int i = 0; i < kColonne; ++i) {
        forms::Control& titolo = label(QStringLiteral("lbTitolo"), i, QString::fromUtf8(titoli[i]), chiavi[i],
                                       left, 600, kLarghezzeTitoli[i]);
        titolo.SetVisible(false);
        forms::Control& ordina = Add(ControlKind::CommandButton, QStringLiteral("cmdOrdina"), i);
        ordina.Move(left, 480, kLarghezzeTitoli[i], 120);
        connect(&ordina, &forms::Control::Click, this,
                [this, i] { esegui([this, i] { ordinaProgetti(i); }); });
        left += kLarghezzeTitoli[i];
    }
    // Index 4 is ElencoProgetti::RiordinaChiavi.
    forms::Control& riordina = Add(ControlKind::CommandButton, QStringLiteral("cmdOrdina"), 4);
    riordina.Move(left, 480, 240, 120);
    connect(&riordina, &forms::Control::Click, this, [this] { esegui([this] { ordinaProgetti(4); }); });

    forms::Control& grid = Add(ControlKind::Grid, QStringLiteral("flxProgetti"));
    // The 240 past the last title leaves room for the row-end sort button.
    grid.Move(kSinistra, 600, left - kSinistra + 240, 3840);

    label(QStringLiteral("lbDescr"), 2, QStringLiteral("Filter "), "d5", kSinistra, 4620, 900);
    forms::Control& campo = Add(ControlKind::ComboBox, QStringLiteral("cmbCampoFiltro"));
    campo.Move(1200, 4590, 2400, 315);
    label(QStringLiteral("lbDescr"), 7, QStringLiteral("Value"), "d6", 3840, 4620, 900);
    forms::Control& valore = Add(ControlKind::ComboBox, QStringLiteral("cmbValoreCampo"));
    valore.Move(4800, 4590, 3600, 315);

    label(QStringLiteral("lbDescr"), 1, QStringLiteral("LAYER OF PROJECT:"), "d7", kSinistra, 5160, 2640)
        .SetFontBold(true);
    forms::Control& progetto = Add(ControlKind::Label, QStringLiteral("lbProgetto"));
    progetto.Move(2880, 5160, 3600, 285);
    progetto.SetFontBold(true);
    progetto.Tag = QStringLiteral("noRedim"); // keeps its size and its bold on every screen
    forms::Control& layers = Add(ControlKind::ListBox, QStringLiteral("lstLayer"));
    layers.Move(kSinistra, 5520, 3840, 5640);

    label(QStringLiteral("lbDescr"), 3, QStringLiteral("Preview"), "d8", 4320, 5160, 2400);
    forms::Control& preview = Add(ControlKind::Hosted, QStringLiteral("dbPreview"));
    preview.Move(4320, 5520, 8640, 5640);
    preview.SetHostedWidget(anteprima_->widget());
    // Hidden until a layer's sheet has opened in it.
    preview.SetVisible(false);

    // Project commands beside the grid, layer commands beside the layer list.
    button(QStringLiteral("cmdProjectData"), QStringLiteral("Project data"), "d17", 600,
           [this] { datiProgetto(); });
    button(QStringLiteral("cmdSaveProject"), QStringLiteral("Save project as"), "d18", 1140,
           [this] { salvaProgettoConNome(); });
    button(QStringLiteral("cmdDelProject"), QStringLiteral("DELETE"), "d19", 1680,
           [this] { eliminaProgetto(); });
    forms::Control& print = button(QStringLiteral("Command1"), QStringLiteral("PRINT"), "d20", 2220, [] {});
    // Hidden, and its click does nothing.
    print.SetVisible(false);

    button(QStringLiteral("cmdNewLayer"), QStringLiteral("NEW"), "d29", 5520, [this] { nuovoLayer(); });
    button(QStringLiteral("cmdWizard"), QStringLiteral("WIZARD"), "d30", 6060, [this] { wizard(); });
    button(QStringLiteral("cmdLayerData"), QStringLiteral("Layer data"), "d23", 6600,
           [this] { datiLayer(); });
    button(QStringLiteral("cmdSaveLayer"), QStringLiteral("Save layer as"), "d22", 7140,
           [this] { salvaLayerConNome(); });
    button(QStringLiteral("cmdOpenLayer"), QStringLiteral("Open layer"), "d24", 7680,
           [this] { apriLayer(); });
    button(QStringLiteral("cmdDelLayers"), QStringLiteral("Delete layers"), "d25", 8220,
           [this] { eliminaLayer(); });
    button(QStringLiteral("cmdWiring"), QStringLiteral("Wiring"), "d27", 8760, [this] { schemaElettrico(); });
    button(QStringLiteral("cmdFine"), QStringLiteral("Quit"), "d28", 10725, [this] { Unload(); });
    forms::Control& help =
        button(QStringLiteral("Command2"), QStringLiteral("?"), "", 10725, [] { ApriGuida(); });
    // Moved to the left of the command column, on the same line as Quit.
    help.Move(kColonnaComandi - 600, 10725, 495, 435);

    // The user's choices: a project row, a filter field and value, a layer entry. What the
    // window selects itself while filling them is not a choice.
    auto& table = static_cast<QTableWidget&>(*grid.widget());
    // Qt rows count from 0 and the browser's rows from 1. A change within the same row (another
    // column) is ignored.
    connect(&table, &QTableWidget::currentCellChanged, this, [this](int row, int, int previousRow, int) {
        if (!riempiendo_ && row >= 0 && row != previousRow)
            esegui([this, row] { caricaLayerProgetto(row + 1); });
    });
    // The field's index is passed as it stands, because it matches Campo.
    connect(&campo, &forms::Control::Click, this, [this, &campo] {
        esegui(
            [this, &campo] { caricaValoriFiltro(static_cast<QComboBox*>(campo.widget())->currentIndex()); });
    });
    connect(&valore, &forms::Control::Click, this, [this] { esegui([this] { filtraPerValore(); }); });
    // row is -1 when the list is cleared or left with no current entry.
    connect(&listaLayer(), &QListWidget::currentRowChanged, this, [this](int row) {
        if (riempiendo_ || row < 0)
            return;
        esegui([this] {
            aggiornaPreview();
            selezionaLayer();
        });
    });
    // A click on the row already current reads it again, as a click on another row does.
    new ClicRigaCorrente(table, [this](int row) {
        if (!riempiendo_)
            esegui([this, row] { caricaLayerProgetto(row + 1); });
    });
    new ClicRigaCorrente(listaLayer(), [this](int) {
        if (!riempiendo_)
            esegui([this] {
                aggiornaPreview();
                selezionaLayer();
            });
    });
}

QTableWidget& frmOpen::griglia() const
{
    return static_cast<QTableWidget&>(*(*this)(QStringLiteral("flxProgetti")).widget());
}

QListWidget& frmOpen::listaLayer() const
{
    return static_cast<QListWidget&>(*(*this)(QStringLiteral("lstLayer")).widget());
}

void frmOpen::esegui(const std::function<void()>& comando)
{
    // A command that arrives while the window is busy is dropped without a message.
    if (occupato_)
        return;
    EseguiSegnalando(codici_errore::comandoFallito, comando);
}

// The adapter is made first, because adottaAdattatore does nothing without one. Translation comes
// before impostaGrigliaProgetti, since the heading copies the translated title captions.
// caricaCampiFiltro lists every project, and with no project selected yet dopoRicarica leaves the
// choice to the last step, which selects the last row.
void frmOpen::OnLoad()
{
    anteprima_->nuovoAdattatore();
    elenco_ = std::make_unique<ElencoProgetti>(percorsoApp);
    progettoSelezionato_.clear();
    traduzioni->Traduzioni(*this);
    utilities->adeguaControlli(*this, 0, 0);
    // The project code keeps its size and bold, and its place beside its title wherever the
    // screen put the title.
    const forms::Control& titolo = (*this)(QStringLiteral("lbDescr"), 1);
    (*this)(QStringLiteral("lbProgetto")).SetLeft(titolo.Left() + titolo.Width());
    (*this)(QStringLiteral("lbProgetto")).SetTop(titolo.Top());
    impostaGrigliaProgetti();
    caricaCampiFiltro();
    // A project whose layers cannot be read is said, and the browser still opens on the list.
    esegui([this] { caricaLayerProgetto(elenco_->nRighe()); });
}

void frmOpen::OnUnload()
{
    // The sheet is closed, so that the engine leaves the layer's files to the other windows.
    anteprima_->chiudiFoglio();
    // The list and its database go with the window, and the next load opens them again.
    anteprima_->rilasciaAdattatore();
    elenco_.reset();
}

// Sets up the grid's shape and heading only; the rows come from riempiGrigliaProgetti.
void frmOpen::impostaGrigliaProgetti()
{
    QTableWidget& table = griglia();
    table.clear();
    table.setRowCount(0);
    table.setColumnCount(kColonne);
    table.setEditTriggers(QAbstractItemView::NoEditTriggers);
    table.setSelectionBehavior(QAbstractItemView::SelectRows);
    table.setSelectionMode(QAbstractItemView::SingleSelection);
    table.verticalHeader()->setVisible(false);
    table.horizontalHeader()->setStretchLastSection(true);
    QFont bold = table.horizontalHeader()->font();
    bold.setBold(true);
    for (int i = 0; i < kColonne; ++i) {
        const forms::Control& titolo = (*this)(QStringLiteral("lbTitolo"), i);
        auto* heading = new QTableWidgetItem(titolo.Caption());
        heading->setFont(bold);
        heading->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        table.setHorizontalHeaderItem(i, heading);
        // The column width in pixels is the title's width in design units, less 15.
        table.setColumnWidth(i, static_cast<int>((titolo.Width() - 15) / forms::kTwipsPerPixel));
    }
}

void frmOpen::riempiGrigliaProgetti()
{
    Riempimento riempimento(riempiendo_);
    QTableWidget& table = griglia();
    // Emptied first, so that no item of the earlier list stays behind.
    table.setRowCount(0);
    table.setRowCount(elenco_->nRighe());
    for (int r = 1; r <= elenco_->nRighe(); ++r) {
        const clsDatiProgetto& p = elenco_->progetto(r);
        const QString celle[kColonne] = {p.Code, p.customer, p.salesRep, p.Data};
        for (int c = 0; c < kColonne; ++c)
            table.setItem(r - 1, c, new QTableWidgetItem(celle[c]));
    }
}

int frmOpen::rigaCorrente() const
{
    // 1-based; 0 when no row is current.
    return griglia().currentRow() + 1;
}

void frmOpen::evidenziaRiga(int riga)
{
    Riempimento riempimento(riempiendo_);
    QTableWidget& table = griglia();
    // A row out of range, 0 included, leaves no row current and none selected.
    if (riga < 1 || riga > table.rowCount()) {
        table.setCurrentCell(-1, -1);
        table.clearSelection();
        return;
    }
    table.setCurrentCell(riga - 1, 0);
    table.selectRow(riga - 1);
    table.scrollToItem(table.item(riga - 1, 0));
}

void frmOpen::ordinaProgetti(int colonna)
{
    elenco_->ordina(static_cast<ElencoProgetti::Colonna>(colonna));
    riempiGrigliaProgetti();
    // After a sort, the last row is selected and its layers are read.
    caricaLayerProgetto(elenco_->nRighe());
}

void frmOpen::caricaCampiFiltro()
{
    QComboBox& campi = *static_cast<QComboBox*>((*this)(QStringLiteral("cmbCampoFiltro")).widget());
    {
        Riempimento riempimento(riempiendo_);
        // Item 0 means no filter, and items 1 to 4 are the column titles, in the order of Campo.
        campi.clear();
        campi.addItem(traduzioni->GetMessage(QStringLiteral("Avv14"))); // no filter
        for (int i = 0; i < kColonne; ++i)
            campi.addItem((*this)(QStringLiteral("lbTitolo"), i).Caption());
        campi.setCurrentIndex(0);
    }
    caricaValoriFiltro(0);
}

void frmOpen::caricaValoriFiltro(int campo)
{
    QComboBox& valori = *static_cast<QComboBox*>((*this)(QStringLiteral("cmbValoreCampo")).widget());
    // With no field chosen, every project is listed again at once. With a field chosen, the list
    // waits for a value.
    if (campo <= ElencoProgetti::Nessuno) {
        elenco_->filtra(ElencoProgetti::Nessuno);
        riempiGrigliaProgetti();
        dopoRicarica();
    }
    Riempimento riempimento(riempiendo_);
    valori.clear();
    if (campo > ElencoProgetti::Nessuno && campo <= ElencoProgetti::Data)
        valori.addItems(elenco_->valori(static_cast<ElencoProgetti::Campo>(campo)));
    // No value is current, so the user's next pick is always a change.
    valori.setCurrentIndex(-1);
}

void frmOpen::filtraPerValore()
{
    // A field outside 1 to 4 lists every project.
    const int campo =
        static_cast<QComboBox*>((*this)(QStringLiteral("cmbCampoFiltro")).widget())->currentIndex();
    const QString valore = (*this)(QStringLiteral("cmbValoreCampo")).Text();
    if (campo > ElencoProgetti::Nessuno && campo <= ElencoProgetti::Data)
        elenco_->filtra(static_cast<ElencoProgetti::Campo>(campo), valore);
    else
        elenco_->filtra(ElencoProgetti::Nessuno);
    riempiGrigliaProgetti();
    dopoRicarica();
}

void frmOpen::dopoRicarica()
{
    if (progettoSelezionato_.isEmpty())
        return; // the window is loading: it selects the last row itself
    // The selected project keeps its row when the new list still shows it. Otherwise the last row
    // is selected, or nothing when the list is empty.
    if (const int riga = elenco_->rigaDi(progettoSelezionato_))
        evidenziaRiga(riga);
    else
        caricaLayerProgetto(elenco_->nRighe());
}

void frmOpen::caricaLayerProgetto(int riga)
{
    // Row 0, or any row beyond the list, deselects the project.
    if (riga < 1 || riga > elenco_->nRighe()) {
        // Nothing listed: nothing is selected and no command has a project to act on.
        progettoSelezionato_.clear();
        (*this)(QStringLiteral("lbProgetto")).SetCaption(QString());
        evidenziaRiga(0);
        Riempimento riempimento(riempiendo_);
        listaLayer().clear();
        mostraAnteprima(false);
        abilitaComandiLayer(false);
        return;
    }
    const QString code = elenco_->progetto(riga).Code;
    progettoSelezionato_ = code;
    (*this)(QStringLiteral("lbProgetto")).SetCaption(code);
    evidenziaRiga(riga);
    // The building is switched before its layers are read, and the list is cleared inside a fill
    // so that emptying it loads no preview.
    edificio->setProgetto(code);
    {
        // Should the layers not be read, no layer of the project shown before stays listed.
        Riempimento riempimento(riempiendo_);
        listaLayer().clear();
        mostraAnteprima(false);
        abilitaComandiLayer(false);
    }
    edificio->loadLayers();
    riempiLayer();
    mostraAnteprima(false);
    // Once the layers are listed, none is current, the preview is hidden and the layer commands
    // stay off until the user picks a layer.
    abilitaComandiLayer(false);
}

void frmOpen::riempiLayer()
{
    Riempimento riempimento(riempiendo_);
    QListWidget& list = listaLayer();
    list.clear();
    // Layer n, counting from 1, is list row n-1. setLayerIdx leaves the building's index on the
    // last layer listed.
    for (int16_t n = 1; n <= edificio->nLayer; ++n) {
        edificio->setLayerIdx(n);
        list.addItem(edificio->DescrizioneLayer());
    }
    list.setCurrentRow(-1);
}

// Returns false only when no project is selected. When the building still holds that project,
// nothing is read.
bool frmOpen::riallineaEdificio()
{
    if (progettoSelezionato_.isEmpty())
        return false;
    if (edificio->codProgetto == progettoSelezionato_)
        return true;
    // Another window made another project the building's: its layers are read again, and
    // the layer the user selected stays selected.
    const int selezionato = listaLayer().currentRow();
    const QString codice =
        selezionato >= 0 ? edificio->getNomeLayer(static_cast<int16_t>(selezionato + 1)) : QString();
    edificio->setProgetto(progettoSelezionato_);
    edificio->loadLayers();
    riempiLayer();
    // Matches the layer's code, because positions can change when the layers are read again.
    for (int16_t n = 1; n <= edificio->nLayer && !codice.isEmpty(); ++n)
        if (edificio->getNomeLayer(n) == codice) {
            Riempimento riempimento(riempiendo_);
            listaLayer().setCurrentRow(n - 1);
            edificio->setLayerIdx(n);
            adottaAdattatore();
            return true;
        }
    // The chosen layer is gone, so no layer is shown or acted on.
    mostraAnteprima(false);
    abilitaComandiLayer(false);
    return true;
}

bool frmOpen::layerSelezionato()
{
    if (!riallineaEdificio())
        return false;
    // currentRow is -1 with no entry, which gives n = 0.
    const int n = listaLayer().currentRow() + 1;
    if (n <= 0 || !edificio->layer(static_cast<int16_t>(n)))
        return false;
    edificio->setLayerIdx(static_cast<int16_t>(n));
    return true;
}

void frmOpen::abilitaComandiLayer(bool abilita)
{
    // Only the four commands that need a chosen layer; NEW, WIZARD and Wiring stay as they are.
    for (const char* name : {"cmdOpenLayer", "cmdSaveLayer", "cmdDelLayers", "cmdLayerData"})
        (*this)(QString::fromLatin1(name)).SetEnabled(abilita);
}

void frmOpen::mostraAnteprima(bool visibile)
{
    (*this)(QStringLiteral("dbPreview")).SetVisible(visibile);
}

void frmOpen::adottaAdattatore()
{
    if (!anteprima_->adattatore())
        return;
    // The building and each of its layers draw through the preview's adapter from now on.
    edificio->CAD = anteprima_->adattatore();
    for (int16_t n = 1; n <= edificio->nLayer; ++n)
        edificio->layer(n)->setCAD(edificio->CAD.get());
}

void frmOpen::aggiornaPreview()
{
    // The commands are enabled before the layer is checked, and the preview is hidden while the
    // sheet opens. It is shown again only when mostra returns.
    abilitaComandiLayer(true);
    const int n = listaLayer().currentRow() + 1;
    edificio->setLayerIdx(static_cast<int16_t>(n));
    mostraAnteprima(false);
    if (!edificio->layer(static_cast<int16_t>(n)))
        return;
    const clsLayer& layer = *edificio->layer(static_cast<int16_t>(n));
    try {
        anteprima_->mostra(layer, AppPath(percorsoApp, QStringLiteral("Progetti\\") + layer.NomeFileLayer()));
    } catch (...) {
        // A sheet that opened only in part is let go at once.
        anteprima_->chiudiFoglio();
        // Rethrown so that esegui reports the failure.
        throw;
    }
    mostraAnteprima(true);
}

void frmOpen::selezionaLayer()
{
    // Runs after aggiornaPreview, so the layer is loaded into the adapter that now shows its
    // sheet.
    const int n = listaLayer().currentRow() + 1;
    if (n <= 0)
        return;
    edificio->setLayerIdx(static_cast<int16_t>(n));
    adottaAdattatore();
    clsLayer* layer = edificio->curLayer;
    if (!layer)
        return;
    // setUeGr is called before loadLayer.
    layer->setUeGr();
    layer->loadLayer();
}

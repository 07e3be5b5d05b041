#include "quotation/frmGestOfferta.h"

#include "core/CasellaNumerica.h"
#include "core/NumeroDigitato.h"

#include "core/AppPaths.h"
#include "core/Avvisi.h"
#include "core/CaptionedControls.h"
#include "core/SegnalaErrore.h"
#include "core/clsEdificio.h"
#include "core/clsTraduzioni.h"
#include "core/modPrincipale.h"
#include "dao/dao.h"
#include "drawing/layer/clsLayer.h"
#include "forms/dialogs.h"
#include "plan/clsIndoorUnit.h"
#include "quotation/clsOfferte_Velbo.h"
#include "quotation/modAccessoDati.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTableWidget>

#include <optional>
#include <stdexcept>

namespace
{

using forms::ControlKind;

constexpr int kColonne = 5;
constexpr double kTitoli[kColonne][2] = {{120, 1575}, {1680, 3705}, {5370, 495}, {5850, 495}, {6330, 1755}};
const QColor kColoreGruppo(192, 255, 255); // &HFFFFC0, the colour of lbColor

// A command refused for a reason the user can mend, told by its message code.
class Rifiuto : public std::runtime_error
{
  public:
    explicit Rifiuto(const QString& codice) : std::runtime_error(codice.toStdString()), codice(codice) {}
    QString codice;
};

// The current layer's current outdoor unit; a Rifiuto with message OFF01 when none.
const clsIndoorUnit& unitaEsterna()
{
    if (!edificio || !edificio->curLayer || !edificio->curLayer->curUE)
        throw Rifiuto(QStringLiteral("OFF01"));
    return *edificio->curLayer->curUE;
}

QString chiaveOfferta(const clsIndoorUnit& ue)
{
    return edificio->codProgetto + QLatin1Char('-') + edificio->curLayer->NomeLayer + QLatin1Char('-') +
           ue.codUE;
}

QString formato(double valore, const char* f)
{
    return formattaValore(accessoDati::Valore::doppio(valore), QString::fromLatin1(f));
}

// What the edit box takes in the grid's column: a discount in percent (3) or a net price (4),
// each to the hundredth, as the messages name them. Both are kept in SINGLE columns, which hold
// every hundredth up to 131071.99.
LimitiCasella limitiColonna(int colonna)
{
    return colonna == 3 ? LimitiCasella{.minimo = 0, .massimo = 100, .singolo = true, .decimali = 2}
                        : LimitiCasella{.minimo = 0, .massimo = 100000, .singolo = true, .decimali = 2};
}

// A discount or net price as its cell shows it: the number the single names, in the windows'
// language, with two decimal places at least ("877,00", "12,50") and every one it has beyond
// them, so that the box filled from the cell reads back what the line holds.
QString testoCella(float valore)
{
    QString testo = formatUserSingle(valore);
    const qsizetype segno = testo.indexOf(userDecimalSign());
    const qsizetype decimali = segno < 0 ? 0 : testo.size() - segno - 1;
    if (segno < 0)
        testo += userDecimalSign();
    for (qsizetype i = decimali; i < 2; ++i)
        testo += QLatin1Char('0');
    return testo;
}

// The number a single names in ten-thousandths, as the bill counts money.
int64_t decimillesimi(float valore)
{
    return std::llround(decimalOfSingle(valore) * 10000.0);
}

// A ratio rounded once, halves away from zero.
int64_t arrotondato(int64_t numeratore, int64_t denominatore)
{
    if (denominatore < 0) {
        numeratore = -numeratore;
        denominatore = -denominatore;
    }
    const int64_t meta = denominatore / 2;
    return numeratore >= 0 ? (numeratore + meta) / denominatore : -((-numeratore + meta) / denominatore);
}

QString messaggioColonna(int colonna)
{
    return colonna == 3 ? QStringLiteral("NUM08") : QStringLiteral("NUM09");
}

} // namespace

frmGestOfferta::frmGestOfferta() : forms::Form(QStringLiteral("frmGestOfferta"), 8220, 6465)
{
    SetCaption(QStringLiteral("Economic summary"));
    buildControls();
}

frmGestOfferta::~frmGestOfferta() = default;

void frmGestOfferta::buildControls()
{
    forms::Control& cornice = Add(ControlKind::Shape, QStringLiteral("Shape1"));
    cornice.Move(120, 180, 7965, 435);
    forms::Control& descr = Add(ControlKind::Label, QStringLiteral("lbDescr"));
    descr.SetCaption(QStringLiteral("Dato"));
    descr.Move(240, 300, 855, 255);
    descr.SetFontBold(true);
    forms::Control& valore = Add(ControlKind::TextBox, QStringLiteral("txtValore"));
    valore.Move(1080, 270, 2385, 285);
    valore.SetEnabled(false);

    forms::Control& grid = Add(ControlKind::Grid, QStringLiteral("flxOff"));
    grid.Move(120, 660, 7965, 5145);

    const char* titoli[kColonne] = {"Codice Prodotto", "Serie", "Qta", "Sc.", "Prezzo"};
    const char* chiavi[kColonne] = {"d1", "d2", "d3", "d4", "d5"};
    for (int i = 0; i < kColonne; ++i) {
        forms::Control& titolo =
            addCaptionLabel(*this, QStringLiteral("lbTitolo"), i, QString::fromLatin1(titoli[i]), chiavi[i],
                            kTitoli[i][0], 660, kTitoli[i][1]);
        titolo.SetFontBold(true);
        static_cast<QLabel*>(titolo.widget())->setFrameShape(QFrame::Box);
        // The grid's title row shows the captions; the labels give them and the widths.
        titolo.SetVisible(false);
    }

    auto button = [this](const char* name, const char* caption, const char* key, double left, double width,
                         const std::function<void()>& action) {
        forms::Control& b = addCommandButton(*this, QString::fromLatin1(name), -1,
                                             QString::fromLatin1(caption), key, left, 5940, width);
        b.SetHeight(375);
        b.SetFontBold(true);
        connect(&b, &forms::Control::Click, this, [this, action] { esegui(action); });
    };
    button("cmdReloadOfferta", "Reload", "d12", 3060, 1245, [this] { ricarica(); });
    button("cmdSalva", "Save", "d13", 4650, 1455, [this] { salva(); });
    button("cmdExit", "Quit", "d14", 6570, 1455, [this] { Unload(); });

    forms::Control& colore = Add(ControlKind::Label, QStringLiteral("lbColor"));
    colore.SetCaption(QStringLiteral("Colore"));
    colore.Move(990, 6150, 705, 225);
    colore.SetBackColor(kColoreGruppo);
    colore.SetVisible(false);

    auto& table = griglia();
    table.horizontalHeader()->setVisible(false);
    table.verticalHeader()->setVisible(false);
    table.setEditTriggers(QAbstractItemView::NoEditTriggers);
    table.setSelectionMode(QAbstractItemView::NoSelection);
    // The grid was laid out for a small font: its column widths are the titles' widths.
    QFont piccolo = table.font();
    piccolo.setPointSizeF(8);
    table.setFont(piccolo);
    table.setWordWrap(false);
    table.setTextElideMode(Qt::ElideNone);
    table.verticalHeader()->setMinimumSectionSize(1);
    table.verticalHeader()->setDefaultSectionSize(QFontMetrics(piccolo).height() + 6);
    table.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(&table, &QTableWidget::cellClicked, this,
            [this](int r, int c) { esegui([this, r, c] { clickGriglia(r, c); }); });
    connect(&valore, &forms::Control::Change, this, [this] {
        if (!riempiendo_)
            esegui([this] { valoreModificato(); });
    });
    // Enter confirms the entry: a text the line did not take is told then, not at every key.
    connect(static_cast<QLineEdit*>(valore.widget()), &QLineEdit::returnPressed, this,
            [this] { valoreAccettato(); });
}

QTableWidget& frmGestOfferta::griglia() const
{
    return static_cast<QTableWidget&>(*(*this)(QStringLiteral("flxOff")).widget());
}

void frmGestOfferta::esegui(const std::function<void()>& comando)
{
    try {
        comando();
    } catch (const Rifiuto& rifiuto) {
        Avviso(rifiuto.codice, {}, {}, forms::msg::Critical);
    } catch (const std::exception& errore) {
        SegnalaErrore(QStringLiteral("Fin04"), errore);
    }
}

void frmGestOfferta::OnLoad()
{
    if (traduzioni)
        traduzioni->Traduzioni(*this);
    esegui([this] {
        QString caption = edificio ? edificio->codProgetto : QString();
        if (edificio && edificio->curLayer && edificio->curLayer->curUE)
            caption += QStringLiteral(" - ") + edificio->curLayer->curUE->codUE;
        SetCaption(caption);
        db_ = dao::OpenDatabase(AppPath(percorsoApp, QStringLiteral("Archivi\\Offerte.mdb")));
        impostaGriglia();
        caricaRiepilogo();
    });
}

void frmGestOfferta::OnUnload()
{
    db_.reset();
}

void frmGestOfferta::impostaGriglia()
{
    QTableWidget& table = griglia();
    table.clearContents();
    table.setColumnCount(kColonne);
    table.setRowCount(2);
    for (int i = 0; i < kColonne; ++i) {
        const forms::Control& titolo = (*this)(QStringLiteral("lbTitolo"), i);
        auto* item = new QTableWidgetItem(titolo.Caption());
        QFont f = table.font();
        f.setBold(true);
        item->setFont(f);
        item->setFlags(Qt::ItemIsEnabled);
        item->setBackground(palette().button());
        table.setItem(0, i, item);
        table.setColumnWidth(i, int((titolo.Width() - 15) / forms::kTwipsPerPixel));
    }
    table.setCurrentCell(0, 0);
}

void frmGestOfferta::caricaRiepilogo()
{
    if (!db_)
        return;
    auto rs = db_->OpenRecordset(QStringLiteral("SELECT * FROM RiepEconomico WHERE Offerta = ? ORDER BY ID"),
                                 {Offerta});
    if (rs->EOF_())
        return; // the grid keeps its layout and the lines held stay as they were
    righe_.clear();
    for (; !rs->EOF_(); rs->MoveNext()) {
        Riga r;
        r.CodProdotto = rs->Value(QStringLiteral("CodProdotto")).toString();
        r.Qta = static_cast<int16_t>(rs->Value(QStringLiteral("Qta")).toInt());
        r.ScontoMak = rs->Value(QStringLiteral("ScontoMak")).toFloat();
        r.Listino = rs->Value(QStringLiteral("Listino")).toFloat();
        r.Netto = rs->Value(QStringLiteral("Netto")).toFloat();
        r.Descrizione = rs->Value(QStringLiteral("Descrizione")).toString();
        r.IDParagrafo = rs->Value(QStringLiteral("IDParagrafo")).toString();
        r.Tipo = static_cast<int16_t>(rs->Value(QStringLiteral("Tipo")).toInt());
        righe_.push_back(std::move(r));
    }

    QTableWidget& table = griglia();
    table.setRowCount(int(righe_.size()) + 1);
    const Qt::Alignment allineamenti[kColonne] = {
        Qt::AlignLeft | Qt::AlignTop, Qt::AlignLeft | Qt::AlignTop, Qt::AlignHCenter | Qt::AlignTop,
        Qt::AlignHCenter | Qt::AlignTop, Qt::AlignRight | Qt::AlignTop};
    QString gruppo;
    for (size_t j = 0; j < righe_.size(); ++j) {
        const Riga& r = righe_[j];
        const QString testi[kColonne] = {r.IDParagrafo, r.Descrizione, formato(r.Qta, "0"),
                                         testoCella(r.ScontoMak), testoCella(r.Netto)};
        // A paragraph with another first character than the group before starts a group.
        const QString primo = r.IDParagrafo.left(1);
        const bool inizioGruppo = primo != gruppo;
        if (inizioGruppo)
            gruppo = primo;
        for (int c = 0; c < kColonne; ++c) {
            auto* item = new QTableWidgetItem(testi[c]);
            item->setTextAlignment(allineamenti[c]);
            if (inizioGruppo) {
                item->setBackground(kColoreGruppo);
                QFont f = table.font();
                f.setBold(true);
                item->setFont(f);
            }
            table.setItem(int(j) + 1, c, item);
        }
    }
}

void frmGestOfferta::ricarica()
{
    const clsIndoorUnit& ue = unitaEsterna();
    const QString chiave = chiaveOfferta(ue);
    {
        clsOfferte_Velbo motore(percorsoApp);
        motore.Lingua = traduzioni ? traduzioni->linguaVideo : 0;
        motore.curOfferta = chiave;
        motore.initOfferte();
        dao::Transaction t(motore.dbOfferte());
        motore.InitRiepEconomico(chiave, true);
        motore.Insert_Riep_Fisso(chiave, 1);
        motore.Insert_Riep_Fisso(chiave, 2);
        int16_t contatore = 1;
        motore.Insert_Riep_EconomicoUE(chiave, ue.CodProdotto, contatore);
        motore.Insert_Riep_Economico_Accessori(chiave, true, contatore);
        motore.Insert_Riep_Fisso(chiave, 3);
        contatore = 1;
        motore.Insert_Riep_EconomicoUI(chiave, ue.CodProdotto, contatore);
        motore.Insert_Riep_Economico_Accessori(chiave, false, contatore);
        motore.Insert_Riep_Fisso(chiave, 4);
        t.Commit();
    }
    Offerta = chiave;
    impostaGriglia();
    caricaRiepilogo();
}

bool frmGestOfferta::valoreAccettato()
{
    forms::Control& valore = (*this)(QStringLiteral("txtValore"));
    const int colonna = griglia().currentColumn();
    if (!valore.Enabled() || (colonna != 3 && colonna != 4))
        return true;
    // The cell's own text, which may lie outside the box's limits (a price the list lacks is
    // -1, a net price above the list's gives a discount below 0), is what the line holds.
    if (valore.Text() == testoRiempito_)
        return true;
    return leggiCasella(valore, limitiColonna(colonna), messaggioColonna(colonna)).has_value();
}

void frmGestOfferta::salva()
{
    // A refused entry is told before anything is written: the user may have meant to store it.
    if (!valoreAccettato())
        return;
    auto db = dao::OpenDatabase(AppPath(percorsoApp, QStringLiteral("Archivi\\Offerte.mdb")));
    dao::Transaction t(*db);
    db->Execute(QStringLiteral("DELETE FROM RiepEconomico WHERE Offerta = ?"), {Offerta});
    for (const Riga& r : righe_)
        db->Execute(
            QStringLiteral("INSERT INTO RiepEconomico (Offerta, CodProdotto, Qta, Listino, ScontoMak, Netto, "
                           "Descrizione, Tipo, IDParagrafo) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {Offerta, r.CodProdotto, r.Qta, r.Listino, r.ScontoMak, r.Netto, r.Descrizione, r.Tipo,
             r.IDParagrafo});
    t.Commit();
}

void frmGestOfferta::clickGriglia(int riga, int colonna)
{
    QTableWidget& table = griglia();
    table.setCurrentCell(riga, colonna);
    forms::Control& valore = (*this)(QStringLiteral("txtValore"));
    const QTableWidgetItem* item = table.item(riga, colonna);
    const QString testo = item ? item->text() : QString();
    // Filling the box is not an edit of the line.
    riempiendo_ = true;
    lineaAperta_.reset();
    if (riga >= 1 && riga <= int(righe_.size()))
        lineaAperta_ = righe_[size_t(riga - 1)];
    if ((colonna == 3 || colonna == 4) && riga >= 1 && !testo.isEmpty()) {
        valore.SetText(testo);
        testoRiempito_ = testo;
        valore.SetEnabled(true);
        valore.widget()->setFocus();
        static_cast<QLineEdit*>(valore.widget())->selectAll();
    } else {
        valore.SetText(QString());
        testoRiempito_.clear();
        valore.SetEnabled(false);
    }
    riempiendo_ = false;
}

void frmGestOfferta::valoreModificato()
{
    QTableWidget& table = griglia();
    const int colonna = table.currentColumn();
    const int r = table.currentRow();
    if ((colonna != 3 && colonna != 4) || r < 1 || r > int(righe_.size()))
        return;
    Riga& linea = righe_[size_t(r - 1)];
    const QString testo = (*this)(QStringLiteral("txtValore")).Text();
    // The cells show what the line holds. A text that does not read within the column's limits
    // leaves the line as it was (Enter and Save tell why).
    const std::optional<double> inserito = numeroNeiLimiti(testo, limitiColonna(colonna));
    if (!inserito) {
        // "1.50" on the way to "1.500" was taken: the line goes back to what it held.
        if (lineaAperta_) {
            linea = *lineaAperta_;
            table.item(r, 3)->setText(testoCella(linea.ScontoMak));
            table.item(r, 4)->setText(testoCella(linea.Netto));
        }
        return;
    }
    // The value typed is kept as typed; the other follows from the list price, counted exactly
    // as the bill counts money and rounded once to the hundredth.
    const int64_t listino = decimillesimi(linea.Listino);
    const auto centesimi = std::llround(*inserito * 100.0);
    if (colonna == 3) {
        linea.ScontoMak = float(*inserito);
        linea.Netto = float(double(arrotondato(listino * (10000 - centesimi), 1000000)) / 100.0);
    } else {
        linea.Netto = float(*inserito);
        linea.ScontoMak =
            listino > 0 ? float(double(arrotondato((listino - centesimi * 100) * 10000, listino)) / 100.0)
                        : 0.0f;
    }
    table.item(r, colonna == 3 ? 4 : 3)->setText(testoCella(colonna == 3 ? linea.Netto : linea.ScontoMak));
    table.item(r, colonna)->setText(testoCella(colonna == 3 ? linea.ScontoMak : linea.Netto));
}

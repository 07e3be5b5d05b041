// The template operations of the data-sheet builder: loading a template, laying out the data
// sheet of one quotation position (table and grid) and the comparative sheet.
#include "quotation/clsReport.h"

#include "core/clsUtilities.h"
#include "dao/dao.h"
#include "quotation/modAccessoDati.h"

#include <QBrush>
#include <QFontMetrics>
#include <QTableWidget>

#include <algorithm>

namespace
{

// The template tables a template may be read from.
const QStringList kTabelleModelli = {QStringLiteral("Schede")};

constexpr int kColonneScheda = 5;           // template columns of a position's data sheet
constexpr int kPrimaColonnaMacchina = 3;    // first machine column of a position's data sheet
// Background of grid row 0; every later row gets kSfondoRiga.
const QColor kSfondoPrimaRiga(0, 128, 128); // &H808000
const QColor kSfondoRiga(255, 255, 255);

// The text a cell shows for a source record: a fixed cell as it stands; a placeholder the
// field's value as text ("-" for the value -100), or "xxx" when the record has no such field.
QString testoCella(const QString& cella, const dao::Recordset* sorgente1, const dao::Recordset* sorgente2)
{
    // Source 0 returns the cell text as it stands; 1 reads sorgente1 and any other source
    // sorgente2.
    const scheda::Segnaposto p = scheda::segnaposto(cella);
    if (p.sorgente == 0)
        return cella;
    const dao::Recordset* rs = p.sorgente == 1 ? sorgente1 : sorgente2;
    clsUtilities u;
    // A missing record or field gives "xxx", so a template naming an unknown field still lays out.
    if (!rs || !u.EsisteCampo(*rs, p.campo))
        return QStringLiteral("xxx");
    // The -100 test applies only on a current record and only to numeric field types; a text field
    // holding "-100" prints as it is.
    if (rs->HasCurrent()) {
        const QVariant v = rs->Value(p.campo);
        const int i = rs->FieldIndex(p.campo);
        const dao::DataType tipo = rs->Field(i).type;
        const bool numerico = tipo != dao::DataType::Text && tipo != dao::DataType::Memo &&
                              tipo != dao::DataType::Date && tipo != dao::DataType::Boolean;
        if (numerico && !v.isNull() && v.toDouble() == -100.0)
            return QStringLiteral("-");
    }
    // All other values, including any read with no current record, are formatted by
    // clsUtilities::getField.
    return u.getField(*rs, p.campo);
}

// Equal machine values print once: three equal keep only the last, two equal at the end keep
// the first of them. Null (an invalid variant) never equals anything.
void unisciUguali(QVariant& c3, QVariant& c4, QVariant& c5)
{
    // Values are compared by their string form, so an int 5 and the text "5" count as equal.
    auto uguali = [](const QVariant& a, const QVariant& b) {
        return !a.isNull() && !b.isNull() && a.toString() == b.toString();
    };
    // 10,10,10 becomes null,null,10; 8,10,10 becomes 8,10,null; 10,10,8 stays as it is, since only
    // c4 and c3 match.
    if (uguali(c4, c3) && uguali(c5, c3)) {
        c3 = QVariant();
        c4 = QVariant();
    } else if (uguali(c5, c4)) {
        c5 = QVariant();
    }
}

void scriviCellaGriglia(QTableWidget& flx, int r, int c, const QString& testo, bool grassetto)
{
    auto* item = new QTableWidgetItem(testo);
    // Column 0 keeps the default alignment; every other column is centred.
    if (c >= 1)
        item->setTextAlignment(Qt::AlignCenter);
    // Starts from the grid's own font, so only the weight changes from cell to cell.
    QFont f = flx.font();
    f.setBold(grassetto);
    item->setFont(f);
    // QTableWidget takes ownership of the item and deletes any item already in that cell.
    flx.setItem(r, c, item);
}

// Merging is on for every laid-out row: neighbouring cells of equal text show as one.
void unisciCelleUguali(QTableWidget& flx, int r)
{
    auto testo = [&](int c) { return flx.item(r, c) ? flx.item(r, c)->text() : QString(); };
    // Only runs of equal non-empty text are spanned: A,A,B,"","" spans columns 0 and 1, while B
    // and the empty cells stay single.
    for (int inizio = 0; inizio < flx.columnCount();) {
        int fine = inizio + 1;
        while (fine < flx.columnCount() && !testo(inizio).isEmpty() && testo(fine) == testo(inizio))
            ++fine;
        if (fine - inizio > 1)
            flx.setSpan(r, inizio, 1, fine - inizio);
        // Resuming at fine skips the cells already covered by the span.
        inizio = fine;
    }
}

} // namespace

bool clsReport::DatiNominaliLoadScheda(const QString& pcNameTable, const QString& pcCodSchedaCat,
                                       int16_t piLingua, int16_t piColMaxFormat, QString& pcErr)
{
    pcErr.clear();
    // Reset first, so a refused or failed load leaves an empty template carrying the requested
    // column count.
    modello_ = scheda::Modello{piColMaxFormat, {}};
    // The name goes into the SQL text, so only names listed in kTabelleModelli reach the query.
    const int tabella = static_cast<int>(kTabelleModelli.indexOf(pcNameTable, 0));
    if (tabella < 0) {
        pcErr = QStringLiteral("Unknown template table: ") + pcNameTable;
        return false;
    }
    auto rs = report().OpenRecordset(QStringLiteral("SELECT * FROM %1 WHERE Lingua = ? AND CodScheda = ?")
                                         .arg(kTabelleModelli.at(tabella)),
                                     {piLingua, pcCodSchedaCat});
    // An unknown template code is thrown rather than returned as false, and the model stays empty.
    if (rs->EOF_())
        throw dao::Error(QStringLiteral("No template %1 in language %2").arg(pcCodSchedaCat).arg(piLingua));
    const QString testo = formattaValore(accessoDati::valoreCampo(*rs, QStringLiteral("Contenuto")));
    rs->Close();
    // analizzaModello fills modello_ using primaColonna_, so the first machine column must be set
    // before the load.
    return scheda::analizzaModello(testo, piColMaxFormat, primaColonna_, modello_, pcErr);
}

std::unique_ptr<dao::Recordset> clsReport::sorgentePosizione(const QString& chiave1) const
{
    // The table is opened directly so that Seek can use its primary-key index.
    auto rs = offerte().OpenTable(QStringLiteral("Posizioni"));
    rs->SetIndex(QStringLiteral("PrimaryKey"));
    QVariantList chiavi;
    // At most three parts are taken, and an empty part ends the key: "12;;3" seeks on 12 alone.
    for (const QString& parte : chiave1.split(QLatin1Char(';')).mid(0, 3)) {
        if (parte.isEmpty())
            break;
        chiavi << parte;
    }
    // With no key part, no seek is made and the recordset is returned as OpenTable leaves it.
    if (!chiavi.isEmpty())
        rs->Seek(QStringLiteral("="), chiavi);
    return rs;
}

bool clsReport::SchedaElabora(const QString& chiave1, const QString& chiave2, const QString& pcCodScheda,
                              bool prn, const QString& pcPosizione, bool pbClearScheda, QString& pcErr,
                              bool pbUsaFlx, QTableWidget* flx)
{
    primaColonna_ = kPrimaColonnaMacchina;
    QString errore;
    // The false result is not checked: rows parsed before a template error are still laid out,
    // while a missing template throws out of this method.
    DatiNominaliLoadScheda(QStringLiteral("Schede"), pcCodScheda, lingua_, kColonneScheda, errore);
    pcErr = errore;
    const int colonne = modello_.colonne;

    // The grid is used only when pbUsaFlx is set and flx is given; template column c goes to grid
    // column c - 1.
    QTableWidget* griglia = pbUsaFlx ? flx : nullptr;
    if (griglia) {
        griglia->clearSpans();
        griglia->setRowCount(0);
        griglia->setColumnCount(colonne + 1);
    }
    // An empty position is stored as "-".
    const QString posizione = pcPosizione.isEmpty() ? QStringLiteral("-") : pcPosizione;

    auto sorgente1 = sorgentePosizione(chiave1);
    auto sorgente2 =
        catalogo().OpenRecordset(QStringLiteral("SELECT * FROM qrMacchine WHERE codModello = ?"), {chiave2});

    // The clearing and every insert share one transaction, so the old DatiReport rows disappear
    // only if the whole layout commits.
    dao::Database& db = report();
    dao::Transaction t(db);
    if (prn && pbClearScheda)
        db.Execute(QStringLiteral("DELETE FROM DatiReport"));
    // Posizione, Id and Paragrafo come first, then a C and Fmt pair per template column; each
    // insert binds the cell text to C and the row type to Fmt.
    QStringList campi = {QStringLiteral("Posizione"), QStringLiteral("Id"), QStringLiteral("Paragrafo")};
    for (int c = 1; c <= colonne; ++c)
        campi << QStringLiteral("C%1").arg(c) << QStringLiteral("Fmt%1").arg(c);
    const QString inserisci =
        QStringLiteral("INSERT INTO DatiReport (%1) VALUES (%2)")
            .arg(campi.join(QLatin1String(", ")),
                 QStringList(campi.size(), QStringLiteral("?")).join(QLatin1String(", ")));

    // contatore counts blank rows too, so Ids leave gaps at paragraph breaks: types G, "", T give
    // Ids 1 and 3 with paragraphs 0 and 1.
    int contatore = 0;
    int paragrafo = 0;
    int colonnaCorrente = 0;
    for (const scheda::Riga& riga : modello_.righe) {
        ++contatore;
        // Column 0 of a template row is its type; "G" rows are drawn bold on the grid.
        const QString& tipo = riga[0];
        if (tipo.isEmpty()) {
            ++paragrafo;
            continue;
        }
        std::vector<QVariant> testi(size_t(colonne) + 1);
        for (int c = 1; c <= colonne; ++c)
            testi[size_t(c)] = testoCella(riga[size_t(c)], sorgente1.get(), sorgente2.get());

        if (griglia) {
            // The row's background goes on the cell of the column used last (column 0 at first).
            const int colonnaSfondo = colonnaCorrente;
            const int r = griglia->rowCount();
            griglia->insertRow(r);
            for (int c = 1; c <= colonne; ++c) {
                scriviCellaGriglia(*griglia, r, c - 1, testi[size_t(c)].toString(),
                                   tipo == QLatin1String("G"));
                // After each row this is colonne - 1, and it carries into the next row's
                // background cell.
                colonnaCorrente = c - 1;
            }
            // Equal machine values print once (grid columns 2 to 4 are template columns 3 to 5).
            auto testo = [&](int c) { return griglia->item(r, c) ? griglia->item(r, c)->text() : QString(); };
            if (testo(4) == testo(2) && testo(3) == testo(2)) {
                griglia->item(r, 2)->setText(QString());
                griglia->item(r, 3)->setText(QString());
            } else if (colonne >= 5 && testo(4) == testo(3)) {
                griglia->item(r, 4)->setText(QString());
            }
            // Merging runs after the blanking, and an emptied cell never joins a span.
            unisciCelleUguali(*griglia, r);
            griglia->setCurrentCell(r, colonnaCorrente);
            if (QTableWidgetItem* corrente = griglia->item(r, colonnaSfondo))
                corrente->setBackground(QBrush(r == 0 ? kSfondoPrimaRiga : kSfondoRiga));
        }
        if (prn) {
            // The table gets the null-based merge on template columns 3 to 5, on a copy of texts
            // the grid already used.
            if (colonne >= 5)
                unisciUguali(testi[3], testi[4], testi[5]);
            QVariantList valori = {posizione, contatore, paragrafo};
            for (int c = 1; c <= colonne; ++c)
                valori << testi[size_t(c)] << tipo;
            // One DatiReport row per non-blank template row; blank rows only raise the paragraph.
            db.Execute(inserisci, valori);
        }
    }
    // The transaction is committed even when prn is false, with nothing written.
    t.Commit();
    if (griglia)
        adattaRighe(*griglia, colonne, griglia->rowCount() - 1);
    return true;
}

void clsReport::adattaRighe(QTableWidget& flx, int ultimaColonna, int ultimaRiga) const
{
    // Twips, measured with the font of the grid's container, as the grid was designed.
    constexpr double kTwip = 15.0;
    // Metrics come from the parent's font when the grid has a parent, otherwise from the grid.
    const QWidget* contenitore = flx.parentWidget() ? flx.parentWidget() : &flx;
    const QFontMetrics metriche(contenitore->font());
    // A font height of 16 gives 16*15+60 = 300 twips, so each row is 20 pixels high and the grid
    // is int(25*300/15) = 500 pixels high.
    const double altezza = metriche.height() * kTwip + 60;
    flx.resize(flx.width(), int(25 * altezza / kTwip));
    // Row 0 cells become unselectable only when there is more than one row.
    if (ultimaRiga > 0) {
        // The first row stays on top as the heading.
        for (int c = 0; c <= ultimaColonna && c < flx.columnCount(); ++c)
            if (QTableWidgetItem* item = flx.item(0, c))
                item->setFlags(item->flags() & ~Qt::ItemIsSelectable);
    }
    // Always at least ultimaColonna + 1 slots, so every column the loops reach has one.
    std::vector<double> larghezze(size_t(std::max(ultimaColonna + 1, 11)), 0.0);
    for (int r = 0; r <= ultimaRiga; ++r) {
        flx.setRowHeight(r, int(altezza / kTwip));
        for (int c = 0; c <= ultimaColonna && c < flx.columnCount(); ++c) {
            const QTableWidgetItem* item = flx.item(r, c);
            // A column keeps its widest cell: text 40 pixels wide gives 40*15+200 = 800 twips, so
            // the column is int(800/15) = 53 pixels wide.
            const double larga = metriche.horizontalAdvance(item ? item->text() : QString()) * kTwip + 200;
            larghezze[size_t(c)] = std::max(larghezze[size_t(c)], larga);
            flx.setColumnWidth(c, int(larghezze[size_t(c)] / kTwip));
        }
    }
    double totale = 0;
    for (int c = 0; c <= ultimaColonna && c < flx.columnCount(); ++c)
        totale += larghezze[size_t(c)];
    // The grid's width is the sum of the column widths plus 230 twips, converted back to pixels.
    flx.resize(int((totale + 230) / kTwip), flx.height());
}

bool clsReport::aggiornaDatiScheda(int32_t pCodMacchina, const QString& pTaglia, int16_t& col)
{
    ultimoErrore_.clear();
    try {
        // With a page width of 4, col 1, 5 or 9 opens a new page and is reset to primaColonna_,
        // which the caller sees through the reference; a width of 0 never pages.
        if (larghezzaPagina_ != 0 && col % larghezzaPagina_ == 1) {
            ++pagina_;
            col = primaColonna_;
        }
        // The same machine code and size select both the catalogue record (source 2) and the
        // nominal-data row (source 1).
        const QVariantList chiave = {pCodMacchina, pTaglia};
        auto sorgente2 = catalogo().OpenRecordset(
            QStringLiteral("SELECT * from qrMacchine WHERE codMacchina = ? AND Taglia = ?"), chiave);
        // A missing record returns false with ultimoErrore_ left empty.
        if (sorgente2->EOF_())
            return false;
        auto sorgente1 = report().OpenRecordset(
            QStringLiteral("SELECT * from DatiNominali WHERE codMacchina = ? AND Taglia = ?"), chiave);
        if (sorgente1->EOF_())
            return false;

        clsUtilities u;
        dao::Database& db = report();
        dao::Transaction t(db);
        int contatore = 0;
        int paragrafo = 0;
        // Rows follow the template loaded last, so DatiNominaliLoadScheda must run first; with no
        // template rows, nothing is written and the result is true.
        for (const scheda::Riga& riga : modello_.righe) {
            ++contatore;
            if (riga[0].isEmpty()) {
                ++paragrafo;
                continue;
            }
            // One row per page and template row: the first machine on a page creates it with the
            // row type in Fmt1, and later machines edit the same row.
            auto rs =
                db.OpenRecordset(QStringLiteral("SELECT * from DatiReportQt WHERE Posizione = ? AND ID = ?"),
                                 {pagina_, contatore});
            if (rs->EOF_()) {
                rs->AddNew();
                rs->SetValue(QStringLiteral("Posizione"), pagina_);
                rs->SetValue(QStringLiteral("Id"), contatore);
                rs->SetValue(QStringLiteral("Fmt1"), riga[0]);
                rs->SetValue(QStringLiteral("Lingua"), 0);
                rs->SetValue(QStringLiteral("Report"), QStringLiteral("ReportDatiTecnici"));
            } else {
                rs->Edit();
            }
            // A fixed cell is written to column j; a placeholder whose field exists writes its
            // value into column col, the machine's column, and one whose field is missing writes
            // its own text into column j.
            for (int j = 1; j < int(riga.size()); ++j) {
                const scheda::Segnaposto p = scheda::segnaposto(riga[size_t(j)]);
                if (p.sorgente == 0) {
                    rs->SetValue(QStringLiteral("C%1").arg(j), riga[size_t(j)]);
                    continue;
                }
                const dao::Recordset& sorgente = p.sorgente == 1 ? *sorgente1 : *sorgente2;
                if (u.EsisteCampo(sorgente, p.campo))
                    rs->SetValue(QStringLiteral("C%1").arg(col), u.getField(sorgente, p.campo));
                else
                    rs->SetValue(QStringLiteral("C%1").arg(j), riga[size_t(j)]);
                break;
            }
            // Written on every pass, so an edited row also takes this call's paragraph number.
            rs->SetValue(QStringLiteral("Paragrafo"), paragrafo);
            rs->Update();
        }
        t.Commit();
        return true;
    } catch (const std::exception& e) {
        ultimoErrore_ = QString::fromUtf8(e.what());
        return false;
    }
}

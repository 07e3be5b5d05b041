// The print tables of a quotation: index rows with the section mask, machine texts,
// accessory descriptions, data sheets and sound levels of every listed position.
#include "quotation/clsOfferte_Velbo.h"

#include "core/AppPaths.h"
#include "core/NumeroDigitato.h"
#include "core/clsTraduzioni.h"
#include "core/modPrincipale.h"
#include "dao/dao.h"
#include "quotation/clsReport.h"

#include <QCursor>
#include <QGuiApplication>

#include <array>

namespace
{

// The length of the section mask: index 0 records the machine texts, index 1 the data sheet.
constexpr int kSezioni = 13;
// The "S" characters sit at indexes 0, 1 and 4, so Stampa keeps the computed value only for those
// sections and forces every other one to "0".
const QString kMascheraCreaStampa = QStringLiteral("SSNNSNNNNNNNN");
// The eight Abbattimenti fields, read in this order into bande[0] to bande[7], which
// aggiungiLivelli writes to Hz63 through Hz8000.
const char* const kBande[] = {"63", "125", "250", "500", "1000", "2000", "4000", "8000"};

// The hourglass while a data sheet is laid out.
class Clessidra
{
  public:
    // The cursor is set only in a GUI application; qobject_cast gives null for a console
    // application or for no application at all.
    Clessidra()
    {
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~Clessidra()
    {
        // The destructor checks the same condition as the constructor, so every override set is
        // restored, also when an exception unwinds.
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            QGuiApplication::restoreOverrideCursor();
    }
    Clessidra(const Clessidra&) = delete;
    Clessidra& operator=(const Clessidra&) = delete;
};

void aggiungiLivelli(dao::Database& report, const QVariant& pos, const QVariant& id,
                     const std::array<float, 8>& bande)
{
    report.Execute(
        QStringLiteral("INSERT INTO LivelliSonori (pos, ID, Hz63, Hz125, Hz250, Hz500, Hz1000, Hz2000, "
                       "Hz4000, Hz8000) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {pos, id, bande[0], bande[1], bande[2], bande[3], bande[4], bande[5], bande[6], bande[7]});
}

int16_t linguaDi(const clsTraduzioni* servizio)
{
    // The language comes from the given service, else from the global traduzioni, else 0.
    return servizio ? servizio->linguaVideo : (traduzioni ? traduzioni->linguaVideo : 0);
}

} // namespace

void clsOfferte_Velbo::initPosStampa()
{
    stampa_.clear();
}

void clsOfferte_Velbo::addPosStampa(const QString& item)
{
    stampa_ << item;
}

void clsOfferte_Velbo::CreaStampa()
{
    dao::Database& db = dbOfferte();
    auto posizioni = db.OpenRecordset(
        QStringLiteral("SELECT Posizione FROM Posizioni WHERE Offerta = ? ORDER BY Posizione"), {curOfferta});
    // The positions are appended without clearing, so codes already in the print list stay and may
    // repeat; initPosStampa clears the list.
    for (; !posizioni->EOF_(); posizioni->MoveNext())
        stampa_ << posizioni->Value(0).toString();
    posizioni->Close();

    // The quotation's customer and quotation rows exist afterwards; what they hold is kept.
    auto anagrafe = dao::OpenDatabase(AppPath(cartella_, QStringLiteral("Archivi\\Anagrafe.mdb")));
    // OR IGNORE keeps an existing customer row. This write is in another database and is not part
    // of the transaction below.
    anagrafe->Execute(QStringLiteral("INSERT OR IGNORE INTO Clienti (Offerta) VALUES (?)"), {curOfferta});
    {
        dao::Transaction t(db);
        // An update that touches no row means the quotation row is missing, so it is inserted with
        // only Off = "C".
        if (db.Execute(QStringLiteral("UPDATE Offerte SET Off = ? WHERE Offerta = ?"),
                       {QStringLiteral("C"), curOfferta}) == 0)
            db.Execute(QStringLiteral("INSERT INTO Offerte (Offerta, Off) VALUES (?, ?)"),
                       {curOfferta, QStringLiteral("C")});
        t.Commit();
    }
    // With no positions, Stampa is not called and the print tables keep what they held.
    if (!stampa_.isEmpty())
        Stampa(kMascheraCreaStampa);
}

bool clsOfferte_Velbo::cercaPosizione(const QString& posizione)
{
    // The match becomes the current record of posizioni_, so later Value calls read this
    // position's fields.
    posizioni_->Seek(QStringLiteral("="), {curOfferta, posizione});
    return !posizioni_->NoMatch();
}

void clsOfferte_Velbo::Stampa(const QString& Mask)
{
    dao::Database& db = dbOfferte();
    auto report = dao::OpenDatabase(AppPath(cartella_, QStringLiteral("Archivi\\Report.mdb")));
    // The print tables are one quotation's at a time: they are rewritten whole, all or nothing.
    dao::Transaction tReport(*report);
    dao::Transaction tOfferte(db);
    report->Execute(QStringLiteral("DELETE FROM LivelliSonori"));
    for (const char* tabella :
         {"indiceStampa", "datiStampa", "DatiStampaAccessori", "DatiPosEco", "DescrizioneAccessoriStampa"})
        db.Execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(tabella));

    // Only the first position (i == 0) is passed to schedaPosizione as the first one.
    for (int i = 0; i < stampa_.size(); ++i) {
        const QString& posizione = stampa_.at(i);
        // Each position starts with all 13 sections set to "1".
        sezioni_ = QString(kSezioni, QLatin1Char('1'));
        // A listed position that is not found gets no index row and no print data.
        if (!cercaPosizione(posizione))
            continue;
        sezioni_[0] = testiMacchina(posizione, posizioni_->Value(QStringLiteral("codDescr")).toString());
        descrizioniAccessori(posizione);
        sezioni_[1] = schedaPosizione(posizione, i == 0);
        // The position is sought again before COD is read; if it is no longer found, no sound
        // levels are added.
        if (cercaPosizione(posizione))
            SaveSpetroSonoro(posizioni_->Value(QStringLiteral("COD")).toString(), posizione);
        // Only "N" acts on a section; a mask shorter than 13 leaves the later sections as
        // computed, and characters past 13 are ignored.
        for (int j = 0; j < Mask.size() && j < kSezioni; ++j)
            if (Mask.at(j) == QLatin1Char('N'))
                sezioni_[j] = QLatin1Char('0');
        // With the CreaStampa mask and both steps returning "1", Sezioni is "1100100000000".
        db.Execute(QStringLiteral("INSERT INTO indiceStampa (Offerta, Posizione, Sezioni, Report, Lingua) "
                                  "VALUES (?, ?, ?, ?, ?)"),
                   {curOfferta, posizione, sezioni_, QStringLiteral("ReportBase"), Lingua});
    }
    tOfferte.Commit();
    tReport.Commit();
}

QChar clsOfferte_Velbo::testiMacchina(const QString& posizione, const QString& codDescr)
{
    auto testi = dao::OpenDatabase(AppPath(cartella_, QStringLiteral("Archivi\\Testi.mdb")), {},
                                   dao::Access::ReadOnly);
    auto rs = testi->OpenRecordset(
        QStringLiteral("SELECT * FROM testiMacchine WHERE codDescr = ? ORDER BY Paragrafo"), {codDescr});
    // A model with no machine texts returns "0" and writes nothing.
    if (rs->EOF_())
        return QLatin1Char('0');
    for (; !rs->EOF_(); rs->MoveNext())
        dbOfferte().Execute(
            QStringLiteral("INSERT INTO datiStampa (Posizione, idx, codParagrafo, Lingua, codSerie) "
                           "VALUES (?, ?, ?, ?, ?)"),
            {posizione, rs->Value(QStringLiteral("Paragrafo")).toString(),
             rs->Value(QStringLiteral("codParagrafo")), Lingua, codDescr});
    return QLatin1Char('1');
}

void clsOfferte_Velbo::descrizioniAccessori(const QString& posizione)
{
    // The texts are shipped and only read: the accessories' descriptions of this print go to
    // the work database, under the heading paragraph's code.
    auto testi = dao::OpenDatabase(AppPath(cartella_, QStringLiteral("Archivi\\Testi.mdb")), {},
                                   dao::Access::ReadOnly);

    QString testo;
    // Each description found is joined to the previous ones with CR; a code with no product row in
    // that language is skipped.
    auto aggiungi = [&](const QString& codice, int16_t lingua) {
        auto prodotto = testi->OpenRecordset(
            QStringLiteral("SELECT DescrizioneSTD FROM Prodotti WHERE CodDescr = ? AND Lingua = ?"),
            {codice, lingua});
        if (prodotto->EOF_())
            return;
        if (!testo.isEmpty())
            testo += QLatin1Char('\r');
        testo += prodotto->Value(0).toString();
    };
    // An accessory without a code has no description to add.
    auto accessori = dbOfferte().OpenRecordset(
        QStringLiteral(
            "SELECT codDescr FROM PosizioniAcc WHERE offerta = ? AND Posizione = ? AND codDescr IS NOT NULL "
            "ORDER BY ID"),
        {curOfferta, posizione});
    for (; !accessori->EOF_(); accessori->MoveNext())
        aggiungi(accessori->Value(0).toString(), linguaDi(nullptr));
    auto speciali =
        dbOfferte().OpenRecordset(QStringLiteral("SELECT COD FROM AccSpeciali WHERE offerta = ? AND "
                                                 "Posizione = ? AND COD IS NOT NULL ORDER BY ID"),
                                  {curOfferta, posizione});
    for (; !speciali->EOF_(); speciali->MoveNext())
        aggiungi(speciali->Value(0).toString(), linguaDi(gl_Testi));

    // One row is written per position even with no descriptions, holding empty text under
    // paragraph "GF_ACC_1".
    dbOfferte().Execute(
        QStringLiteral("INSERT INTO DescrizioneAccessoriStampa (pos, Par, Descrizione) VALUES (?, ?, ?)"),
        {posizione, QStringLiteral("GF_ACC_1"), testo});
}

QChar clsOfferte_Velbo::schedaPosizione(const QString& posizione, bool prima)
{
    // A missing position returns "0"; otherwise the result is "1", even with no data-sheet code or
    // a failing template.
    if (!cercaPosizione(posizione))
        return QLatin1Char('0');
    const QString codScheda = posizioni_->Value(QStringLiteral("codScheda")).toString();
    const QString modello = posizioni_->Value(QStringLiteral("COD")).toString();
    Clessidra clessidra;
    if (!codScheda.isEmpty()) {
        clsReport scheda(cartella_);
        scheda.OpenDb();
        QString errore; // a template error does not stop the printing
        scheda.SchedaElabora(curOfferta + QLatin1Char(';') + posizione, modello, codScheda, true, posizione,
                             prima, errore, false, nullptr);
        scheda.CloseDb();
    }
    return QLatin1Char('1');
}

void clsOfferte_Velbo::SaveSpetroSonoro(const QString& cod, const QString& posizione)
{
    auto catalogo = dao::OpenDatabase(AppPath(cartella_, QStringLiteral("Archivi\\Refrigeratori.mdb")), {},
                                      dao::Access::ReadOnly);
    // These start at zero and empty, so a model missing from the catalogue leaves power 0 and no
    // attenuation code for all three sources.
    std::array<float, 3> potenze{};
    std::array<QString, 3> codici;
    {
        auto modello =
            catalogo->OpenRecordset(QStringLiteral("SELECT * FROM Modelli WHERE CodModello = ?"), {cod});
        if (!modello->EOF_()) {
            const char* const campiPotenza[] = {"PotSonora", "PotSonTRatRipr", "PotSonTRatMand"};
            const char* const campiCodice[] = {"CodAbbattimento", "CodAbbRipr", "CodAbbMand"};
            // Slot s pairs the s-th power field with the s-th attenuation code.
            for (size_t s = 0; s < 3; ++s) {
                potenze[s] = modello->Value(QString::fromLatin1(campiPotenza[s])).toFloat();
                codici[s] = modello->Value(QString::fromLatin1(campiCodice[s])).toString();
            }
        }
    }

    auto report = dao::OpenDatabase(AppPath(cartella_, QStringLiteral("Archivi\\Report.mdb")));
    dao::Transaction t(*report);
    bool righeSonore = false;
    // s is compared as the text "1" to "3" against C2 of the sound rows.
    for (int s = 1; s <= 3; ++s) {
        auto righe =
            report->OpenRecordset(QStringLiteral("SELECT Posizione, Id FROM DatiReport WHERE Fmt1 = 'S' AND "
                                                 "C2 = ? AND Posizione = ? ORDER BY Id"),
                                  {QString::number(s), posizione});
        // A source with no sound rows in this position's data sheet adds nothing.
        if (righe->EOF_())
            continue;
        righeSonore = true;
        auto spettro = catalogo->OpenRecordset(
            QStringLiteral("SELECT * FROM Abbattimenti WHERE codAbbattimento = ?"), {codici[size_t(s - 1)]});
        if (!spettro->EOF_()) {
            std::array<float, 8> bande{};
            // A band without attenuation counts 0. The level is the difference of the decimals
            // the catalogue's singles name, not of their binary values (0,1 less 0,3 is -0,2).
            for (size_t b = 0; b < bande.size(); ++b)
                bande[b] = float(decimalOfSingle(potenze[size_t(s - 1)]) -
                                 decimalOfSingle(spettro->Value(QString::fromLatin1(kBande[b])).toFloat()));
            // Only the current row, the sound row with the lowest Id, receives the levels.
            aggiungiLivelli(*report, righe->Value(0), righe->Value(1), bande);
        } else if (s == 1) {
            aggiungiLivelli(*report, posizione, 0, {});
        }
    }
    // A position with no sound rows at all still gets one zero row, keyed by position with ID 0.
    if (!righeSonore)
        aggiungiLivelli(*report, posizione, 0, {});
    t.Commit();
}

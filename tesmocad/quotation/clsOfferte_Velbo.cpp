/*
 * Builds a quotation's economic summary in table RiepEconomico and totals its list prices.
 * initOfferte opens the quotation database and the read-only price-list database, and it must run
 * first: dbOfferte and GetPrezzoListino throw while these are closed. InitRiepEconomico resets a
 * quotation's summary. The Insert_Riep_* methods then append lines through scriviRiepilogo; the
 * outdoor-unit, accessory and indoor-unit methods share righeRiepilogo and a counter held by the
 * caller, which numbers their paragraphs. Prices are added as whole cents through centesimiDi,
 * both in the summary lines and in totaleListino.
 */
#include "quotation/clsOfferte_Velbo.h"

#include "core/AppPaths.h"
#include "core/NumeroDigitato.h"
#include "core/clsTraduzioni.h"
#include "core/clsUtilities.h"
#include "core/modPrincipale.h"
#include "dao/dao.h"

#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace
{

// The fixed-note tables, by group number 1 to 4.
const char* const kNoteFisse[] = {"NoteFisse_1", "NoteFisse_2", "NoteFisse_3", "NoteFisse_4"};

// A price kept as a single, in cents: the decimal the single names, halves away from zero.
int64_t centesimiDi(float prezzo)
{
    // The decimal is scaled to ten-thousandths, then 50 is added or subtracted before the integer
    // division, which truncates toward zero. For example, 12.345 gives 123450, plus 50 is 123500,
    // divided by 100 is 1235 cents; -12.345 gives -1235.
    const int64_t decimillesimi = std::llround(decimalOfSingle(prezzo) * 10000.0);
    return (decimillesimi >= 0 ? decimillesimi + 50 : decimillesimi - 50) / 100;
}

} // namespace

clsOfferte_Velbo::clsOfferte_Velbo(const QString& cartellaApplicazione)
    : cartella_(cartellaApplicazione.isEmpty() ? percorsoApp : cartellaApplicazione),
      utilities_(std::make_unique<clsUtilities>())
{
}

clsOfferte_Velbo::~clsOfferte_Velbo() = default;

void clsOfferte_Velbo::initOfferte()
{
    // Calling this again replaces the databases and recordsets held before. The quotation database
    // opens writable, the price list read-only.
    offerte_ = dao::OpenDatabase(AppPath(cartella_, QStringLiteral("Archivi\\Offerte.mdb")));
    tbOff = offerte_->OpenTable(QStringLiteral("Offerte"));
    tbOff->SetIndex(QStringLiteral("PrimaryKey"));
    posizioni_ = offerte_->OpenTable(QStringLiteral("Posizioni"));
    // posizioni_ needs the PrimaryKey index, because cercaPosizione seeks it by quotation and
    // position.
    posizioni_->SetIndex(QStringLiteral("PrimaryKey"));
    posizioniAcc_ = offerte_->OpenTable(QStringLiteral("PosizioniAcc"));
    indiceStampa_ = offerte_->OpenTable(QStringLiteral("indiceStampa"));
    indiceStampa_->SetIndex(QStringLiteral("PrimaryKey"));
    listino_ = dao::OpenDatabase(AppPath(cartella_, QStringLiteral("Archivi\\Listino.mdb")), {},
                                 dao::Access::ReadOnly);
    associazioneAccessori_ = listino_->OpenTable(QStringLiteral("AssociazioneAccessori"));
    associazioneAccessori_->SetIndex(QStringLiteral("PrimaryKey"));
}

dao::Database& clsOfferte_Velbo::dbOfferte() const
{
    // Throwing here turns a call made before initOfferte into a dao::Error rather than a null
    // dereference.
    if (!offerte_)
        throw dao::Error(QStringLiteral("The quotation database is not open (initOfferte)"));
    return *offerte_;
}

int16_t clsOfferte_Velbo::getIdxPosizione() const
{
    // QStringList::indexOf gives -1 when the code is absent, and the narrowing keeps it as -1.
    return static_cast<int16_t>(posCaricate_.indexOf(curPos));
}

QString clsOfferte_Velbo::descrizione(const QString& codice) const
{
    // Both outputs start as the code, so without a translation service the code itself is the
    // description; the reduced text is discarded.
    QString standard = codice, ridotta = codice;
    if (traduzioni)
        traduzioni->getDescrizioneAccessorio(codice, standard, ridotta);
    return standard;
}

void clsOfferte_Velbo::InitRiepEconomico(const QString& Offerta, bool Ricalcola)
{
    dao::Database& db = dbOfferte();
    auto righe =
        db.OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM RiepEconomico WHERE Offerta = ?"), {Offerta});
    // COUNT(*) always yields exactly one row, so Value(0) can be read without checking for EOF.
    const bool vuoto = righe->Value(0).toInt() == 0;
    righe->Close();
    // An empty summary is rebuilt even when Ricalcola is false; existing rows are kept only when
    // Ricalcola is false.
    if (!vuoto && !Ricalcola)
        return;
    // The two deletes and the index insert are committed together; if any Execute throws, Commit
    // is never reached.
    dao::Transaction t(db);
    db.Execute(QStringLiteral("DELETE FROM IndicestampaEco WHERE Offerta = ?"), {Offerta});
    db.Execute(QStringLiteral("DELETE FROM RiepEconomico WHERE Offerta = ?"), {Offerta});
    // Without a translation service, the index row gets language 0.
    db.Execute(QStringLiteral("INSERT INTO IndicestampaEco (Offerta, Lingua, Report) VALUES (?, ?, ?)"),
               {Offerta, traduzioni ? traduzioni->linguaVideo : 0, QStringLiteral("ReportBase")});
    t.Commit();
}

float clsOfferte_Velbo::GetPrezzoListino(const QString& codice)
{
    if (!listino_)
        throw dao::Error(QStringLiteral("The price-list database is not open (initOfferte)"));
    auto rs = listino_->OpenRecordset(QStringLiteral("SELECT Prezzo FROM Listino WHERE CodiceProdotto = ?"),
                                      {codice});
    // Insert_Riep_Fisso passes this -1 on unchanged, so a product missing from the price list is
    // written with list and net -1.
    if (rs->EOF_())
        return -1;
    return rs->Value(0).toFloat();
}

void clsOfferte_Velbo::Insert_Riep_Fisso(const QString& Offerta, int16_t Paragrafo)
{
    // The range is checked before indexing kNoteFisse, so the table name always comes from the
    // fixed list: group 3 reads NoteFisse_3.
    if (Paragrafo < 1 || Paragrafo > 4)
        throw std::invalid_argument("Fixed notes are groups 1 to 4");
    auto note = dbOfferte().OpenRecordset(QStringLiteral("SELECT IDParagrafo FROM %1 ORDER BY ID")
                                              .arg(QString::fromLatin1(kNoteFisse[Paragrafo - 1])));
    for (; !note->EOF_(); note->MoveNext()) {
        const QString codice = note->Value(0).toString();
        const float prezzo = GetPrezzoListino(codice);
        // The product code doubles as paragraph and description code; quantity and discount are 0,
        // and list equals net.
        scriviRiepilogo(Offerta, codice, prezzo, 0, 0, prezzo, codice, codice, descrizione(codice));
    }
}

void clsOfferte_Velbo::righeRiepilogo(const QString& sql, const QVariantList& parametri,
                                      const char* campoProdotto, const QString& prezzi,
                                      const QString& Offerta, const QString& prefisso, int16_t& contatore)
{
    auto rs = dbOfferte().OpenRecordset(sql, parametri);
    for (; !rs->EOF_(); rs->MoveNext()) {
        const auto quantita = static_cast<int16_t>(rs->Value(QStringLiteral("SommaDiQuant")).toInt());
        const QString codDescr = rs->Value(QStringLiteral("CodDescr")).toString();
        const QString prodotto = rs->Value(QString::fromLatin1(campoProdotto)).toString();
        int64_t centesimi = 0;
        // The three bound values follow the order of the three "?" in prezzi: quotation, product,
        // description code. The "IS ?" comparison lets a null description code match as well.
        auto righe = dbOfferte().OpenRecordset(prezzi, {rs->Value(QStringLiteral("Offerta")),
                                                        rs->Value(QString::fromLatin1(campoProdotto)),
                                                        rs->Value(QStringLiteral("CodDescr"))});
        // Null prices are skipped, and each price is rounded to the cent before adding: 10.005 and
        // 0.004 give 1001 + 0 cents, so 10.01.
        for (; !righe->EOF_(); righe->MoveNext())
            if (!righe->Value(0).isNull())
                centesimi += centesimiDi(righe->Value(0).toFloat());
        const auto listino = float(double(centesimi) / 100.0);
        // The paragraph takes the counter before it is incremented: counter 4 with prefix "2."
        // gives "2.4" and leaves the counter at 5.
        const QString paragrafo = prefisso + QString::number(contatore);
        ++contatore;
        scriviRiepilogo(Offerta, prodotto, listino, quantita, 0, listino, paragrafo, codDescr,
                        descrizione(codDescr));
    }
}

namespace
{

// The prices the stored queries add up, for one row of theirs.
QString prezziPosizioni(int tipoUnita)
{
    // Only the literals 0 and 1 reach %1 from the callers; the codes themselves stay bound
    // parameters.
    return QStringLiteral("SELECT ListinoMaK FROM Posizioni WHERE TipoUnita = %1 AND Offerta = ? AND COD = ? "
                          "AND codDescr IS ?")
        .arg(tipoUnita);
}

QString prezziAccessori(int tipoUnita)
{
    // The join on quotation and position makes each accessory take the unit type of the position
    // it belongs to.
    return QStringLiteral(
               "SELECT PosizioniAcc.Listino FROM PosizioniAcc INNER JOIN Posizioni "
               "ON Posizioni.Offerta = PosizioniAcc.offerta AND Posizioni.Posizione = PosizioniAcc.Posizione "
               "WHERE Posizioni.TipoUnita = %1 AND PosizioniAcc.offerta = ? AND PosizioniAcc.CodMak = ? "
               "AND PosizioniAcc.codDescr IS ?")
        .arg(tipoUnita);
}

} // namespace

void clsOfferte_Velbo::Insert_Riep_EconomicoUE(const QString& Offerta, const QString& codModello,
                                               int16_t& contatore)
{
    // Outdoor-unit lines are priced from positions of TipoUnita 0 and numbered "2." + counter.
    righeRiepilogo(QStringLiteral("SELECT * FROM QR_riep_base WHERE Offerta = ? AND CodModello = ?"),
                   {Offerta, codModello}, "CodModello", prezziPosizioni(0), Offerta, QStringLiteral("2."),
                   contatore);
}

void clsOfferte_Velbo::Insert_Riep_Economico_Accessori(const QString& Offerta, bool UE, int16_t& contatore)
{
    // UE picks the CV query, unit type 0 and prefix "2."; otherwise it uses the FC query, type 1
    // and prefix "3.". The shared counter therefore continues the numbering of the units that use
    // the same prefix.
    righeRiepilogo(UE ? QStringLiteral("SELECT * FROM QR_riep_AccessoriCV WHERE Offerta = ?")
                      : QStringLiteral("SELECT * FROM QR_riep_AccessoriFC WHERE Offerta = ?"),
                   {Offerta}, "CodMak", prezziAccessori(UE ? 0 : 1), Offerta,
                   UE ? QStringLiteral("2.") : QStringLiteral("3."), contatore);
}

void clsOfferte_Velbo::Insert_Riep_EconomicoUI(const QString& Offerta, const QString& /*codModello*/,
                                               int16_t& contatore)
{
    // Every indoor unit of the quotation, whatever the outdoor unit's model.
    righeRiepilogo(QStringLiteral("SELECT * FROM QR_riep_UI WHERE Offerta = ?"), {Offerta}, "CodModello",
                   prezziPosizioni(1), Offerta, QStringLiteral("3."), contatore);
}

void clsOfferte_Velbo::scriviRiepilogo(const QString& Offerta, const QString& CodProdotto, float Listino,
                                       int16_t Qta, int16_t ScontoMak, float Netto,
                                       const QString& IDParagrafo, const QString& CodDescrizione,
                                       const QString& Descrizione)
{
    // The nine values are bound in the order of the column list, so the two lists must change
    // together.
    dbOfferte().Execute(
        QStringLiteral("INSERT INTO RiepEconomico (Offerta, CodProdotto, Listino, Qta, ScontoMak, "
                       "Netto, IDParagrafo, CodDescrizione, Descrizione) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {Offerta, CodProdotto, Listino, Qta, ScontoMak, Netto, IDParagrafo, CodDescrizione, Descrizione});
}

float clsOfferte_Velbo::totaleListino(const QString& Offerta)
{
    // Each list price counts as the decimal its single names, rounded once to the cent as the
    // bill rounds an amount; the total is the sum of those cents, exact whatever the count.
    dao::Database& db = dbOfferte();
    int64_t centesimi = 0;
    // The lambda adds into the shared centesimi, so both tables sum into one exact cent total.
    auto somma = [&](const QString& sql) {
        auto rs = db.OpenRecordset(sql, {Offerta});
        for (; !rs->EOF_(); rs->MoveNext())
            if (!rs->Value(0).isNull())
                centesimi += centesimiDi(rs->Value(0).toFloat());
    };
    somma(QStringLiteral("SELECT ListinoMaK FROM Posizioni WHERE Offerta = ?"));
    somma(QStringLiteral("SELECT Listino FROM PosizioniAcc WHERE offerta = ?"));
    const auto totale = float(double(centesimi) / 100.0);
    // If the quotation has no Offerte row, nothing is stored, but the total is still returned.
    db.Execute(QStringLiteral("UPDATE Offerte SET TotaleListino = ? WHERE Offerta = ?"), {totale, Offerta});
    return totale;
}

/*
 * Keeps four DAO database handles, opened on demand below an application folder, and fills the
 * report database's work tables from them. OpenDb must run before any operation: each accessor
 * (report, catalogo, testi, offerte) throws dao::Error while its handle is empty, and the
 * destructor resets them all. InizializzaCatalogo empties the work tables and sets the paging
 * state that aggiornaDatiScheda uses later. aggiornaDatiMacchina writes the Macchina row and
 * raises the section flags. The in-memory performance table filled by TabellaSet and
 * TabellaSetVDati is written out by aggiornaDatiTabella, and operations returning bool catch
 * std::exception and keep its text in ultimoErrore_.
 */
#include "quotation/clsReport.h"

#include "core/AppPaths.h"
#include "core/modPrincipale.h"
#include "dao/dao.h"
#include "quotation/modAccessoDati.h"

#include <stdexcept>

namespace
{

// The shipped catalogue and texts are opened to be read only; the work databases to be written.
std::shared_ptr<dao::Database> apri(const std::shared_ptr<dao::Database>& aperto, const QString& cartella,
                                    const char* file, dao::Access access = dao::Access::ReadWrite)
{
    // An open handle is returned unchanged, so calling OpenDb again reuses the connection instead
    // of reopening the file.
    if (aperto)
        return aperto;
    return dao::OpenDatabase(AppPath(cartella, QString::fromLatin1(file)), {}, access);
}

// Turns an empty handle into a dao::Error naming the database, so a call before OpenDb or after
// CloseDb fails with a message instead of dereferencing null.
dao::Database& aperto(const std::shared_ptr<dao::Database>& db, const char* nome)
{
    if (!db)
        throw dao::Error(
            QStringLiteral("The %1 database is not open (OpenDb)").arg(QString::fromLatin1(nome)));
    return *db;
}

} // namespace

clsReport::clsReport(const QString& cartellaApplicazione)
    : cartella_(cartellaApplicazione.isEmpty() ? percorsoApp : cartellaApplicazione)
{
    // Zeroed so modello() reports no columns before any template is loaded.
    modello_.colonne = 0;
}

clsReport::~clsReport()
{
    // Resetting an already empty shared_ptr does nothing, so an earlier CloseDb call is fine.
    CloseDb();
}

void clsReport::OpenDb()
{
    // Opened in this order; if a later open throws, the handles opened before it stay set, and a
    // second OpenDb opens only the missing ones.
    dbReport_ = apri(dbReport_, cartella_, "Archivi\\Report.mdb");
    dbCatalogo_ = apri(dbCatalogo_, cartella_, "Archivi\\Refrigeratori.mdb", dao::Access::ReadOnly);
    dbTesti_ = apri(dbTesti_, cartella_, "Archivi\\Testi.mdb", dao::Access::ReadOnly);
    dbOfferte_ = apri(dbOfferte_, cartella_, "Archivi\\Offerte.mdb");
}

void clsReport::CloseDb()
{
    dbReport_.reset();
    dbCatalogo_.reset();
    dbTesti_.reset();
    dbOfferte_.reset();
}

dao::Database& clsReport::report() const
{
    return aperto(dbReport_, "report");
}
dao::Database& clsReport::catalogo() const
{
    return aperto(dbCatalogo_, "machine catalogue");
}
dao::Database& clsReport::testi() const
{
    return aperto(dbTesti_, "text");
}
dao::Database& clsReport::offerte() const
{
    return aperto(dbOfferte_, "quotation");
}

void clsReport::InizializzaCatalogo(int16_t piColBase, int16_t piColMaxPrint)
{
    dao::Database& db = report();
    // All five DELETEs share one transaction, so a failing one leaves every table with its rows.
    dao::Transaction t(db);
    for (const char* tabella : {"DatiTabella", "DatiNominali", "IntestaTabella", "Macchina", "DatiReportQt"})
        db.Execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(tabella));
    t.Commit();
    // The paging state is set only after the commit, so a failed delete leaves the previous page,
    // first column and width in place.
    pagina_ = 0;
    primaColonna_ = piColBase;
    larghezzaPagina_ = piColMaxPrint;
}

bool clsReport::aggiornaDatiMacchina(int32_t CodMacchina, const QString& SezioniQt, const QString& pFSevap,
                                     const QString& pFluidoEvap, int32_t pCodFluidoEvap,
                                     const QString& pFScond, const QString& pFluidoCond,
                                     int32_t pCodFluidoCond, const QString& pFSrec, const QString& pFluidoRec,
                                     int32_t pCodFluidoRec)
{
    // Cleared first, so after this call ultimoErrore_ holds text only for an exception; the false
    // results for missing data below leave it empty.
    ultimoErrore_.clear();
    try {
        // Joins machine, its language row and its series; a machine without a row in the builder's
        // language counts as missing.
        auto macchina = catalogo().OpenRecordset(
            QStringLiteral("SELECT Macchine.*, Macchine_ml.Descrizione, Serie.codDescr "
                           " FROM ( Macchine INNER JOIN Macchine_ml "
                           "       ON Macchine.codMacchina = Macchine_ml.codMacchina ) "
                           " INNER JOIN Serie "
                           "   ON Macchine.CodSerie = Serie.CodSerie "
                           " WHERE Macchine.codMacchina  = ? "
                           "   AND Macchine_ml.codLingua = ?"),
            {CodMacchina, lingua_});
        if (macchina->EOF_())
            return false;
        // The series description code is formatted to text and trimmed; a blank code stops here
        // before any report row is written.
        const QString codDescr =
            formattaValore(accessoDati::valoreCampo(*macchina, QStringLiteral("codDescr"))).trimmed();
        if (codDescr.isEmpty())
            return false;
        auto testiSerie = testi().OpenRecordset(
            QStringLiteral("SELECT * FROM DescrMak WHERE codDescr = ? AND Lingua = ?"), {codDescr, lingua_});
        if (testiSerie->EOF_())
            return false;

        // Nothing reaches the report database until both the machine and its series texts are
        // found.
        auto riga = report().OpenTable(QStringLiteral("Macchina"));
        riga->AddNew();
        riga->SetValue(QStringLiteral("codMacchina"), CodMacchina);
        riga->SetValue(QStringLiteral("Lingua"), lingua_);
        for (const char* campo : {"CodSerie", "codScheda", "codSchedaCat"})
            riga->SetValue(QString::fromLatin1(campo), macchina->Value(QString::fromLatin1(campo)));
        riga->SetValue(QStringLiteral("Descrizione"), macchina->Value(QStringLiteral("Descrizione")));
        riga->SetValue(QStringLiteral("codDescr"), codDescr);
        const std::pair<const char*, const QString*> testiFluidi[] = {
            {"FSevap", &pFSevap},         {"FluidoEvap", &pFluidoEvap}, {"FScond", &pFScond},
            {"FluidoCond", &pFluidoCond}, {"FSrec", &pFSrec},           {"FluidoRec", &pFluidoRec}};
        // An empty fluid text leaves its field unset on the new row.
        for (const auto& [campo, valore] : testiFluidi)
            if (!valore->isEmpty())
                riga->SetValue(QString::fromLatin1(campo), *valore);
        const std::pair<const char*, int32_t> codiciFluidi[] = {{"codFluidoEvap", pCodFluidoEvap},
                                                                {"codFluidoCond", pCodFluidoCond},
                                                                {"codFluidoRec", pCodFluidoRec}};
        // A negative code means not given: pCodFluidoRec = -1 leaves codFluidoRec unset, while 0
        // is written.
        for (const auto& [campo, codice] : codiciFluidi)
            if (codice >= 0)
                riga->SetValue(QString::fromLatin1(campo), codice);
        for (const char* campo : {"Titolo", "Descrizione1", "Descrizione2", "Descrizione3"})
            riga->SetValue(QString::fromLatin1(campo), testiSerie->Value(QString::fromLatin1(campo)));
        riga->SetValue(QStringLiteral("Offerta"), QStringLiteral("Ombrix"));
        riga->SetValue(QStringLiteral("Posizione"), QStringLiteral("----"));
        // Index i matches character i of SezioniQt and sezioni_[i]; a chosen section's field gets
        // its own name as value.
        static const char* const campiSezione[6] = {"ReportBase",        "ReportCopertina",
                                                    "ReportDescrizione", "ReportDatiTecnici",
                                                    "ReportPrestazioni", "ReportLivelliSonori"};
        std::array<bool, 6> scelte{};
        for (int i = 0; i < 6; ++i) {
            // Characters past the string's end select nothing: "1101" selects base, cover and
            // technical data, and leaves performance and sound levels off.
            scelte[size_t(i)] = SezioniQt.size() > i && SezioniQt.at(i) == QLatin1Char('1');
            if (scelte[size_t(i)])
                riga->SetValue(QString::fromLatin1(campiSezione[i]), QString::fromLatin1(campiSezione[i]));
        }
        riga->Update();
        // The flags follow the row that was written; they are only ever set.
        for (size_t i = 0; i < scelte.size(); ++i)
            sezioni_[i] = sezioni_[i] || scelte[i];
        return true;
    } catch (const std::exception& e) {
        // Any std::exception, including a dao error from the accessors, ends as false with its
        // text kept.
        ultimoErrore_ = QString::fromUtf8(e.what());
        return false;
    }
}

clsReport::Cella& clsReport::cella(int Pc, int Pr)
{
    // Bounds are checked on int, so a negative int16_t index is refused before the size_t cast
    // could turn it into a huge index.
    if (Pc < 0 || Pc >= kColonneTabella || Pr < 0 || Pr >= kRigheTabella)
        throw std::out_of_range("Subscript out of range");
    // Storage is column first: tabella_[column][row].
    return tabella_[size_t(Pc)][size_t(Pr)];
}

void clsReport::TabellaClear()
{
    // Each cell goes back to group 0, an empty description and eighteen zero values.
    for (auto& colonna : tabella_)
        for (Cella& c : colonna)
            c = Cella{};
}

void clsReport::TabellaSet(int16_t Pc, int16_t Pr, const QString& pDescr, int16_t piGruppo)
{
    Cella& c = cella(Pc, Pr);
    c.descrizione = pDescr;
    c.gruppo = piGruppo;
}

void clsReport::TabellaSetVDati(int16_t Pc, int16_t Pr, int16_t pN, float psnValue)
{
    Cella& c = cella(Pc, Pr);
    // Checked after the cell lookup; value n is bound to field Dato n by aggiornaDatiTabella.
    if (pN < 0 || pN >= kValoriCella)
        throw std::out_of_range("Subscript out of range");
    c.valori[size_t(pN)] = psnValue;
}

bool clsReport::aggiornaDatiTabella(int16_t Pc, const QString& pcTaglia, int16_t piTaglia, bool pbNote)
{
    ultimoErrore_.clear();
    try {
        // Only the upper bound is tested here; a negative Pc passes and the loop below writes no
        // rows.
        if (Pc >= kColonneTabella)
            throw std::out_of_range("Subscript out of range");
        dao::Database& db = report();
        dao::Transaction t(db);
        // New Ids continue from the current maximum; on an empty table MAX is null and numbering
        // starts at 1.
        auto ultimo = db.OpenRecordset(QStringLiteral("SELECT MAX(Id) AS Ultimo FROM DatiTabella"));
        qint32 id = ultimo->Value(0).isNull() ? 0 : ultimo->Value(0).toInt();
        ultimo->Close();
        // Eight fixed fields followed by Dato0 to Dato17, 26 in all, with one "?" placeholder per
        // field.
        QStringList campi = {"Id", "Gruppo", "Taglia", "iTaglia", "Descr", "Lingua", "Report", "stampaNote"};
        for (int k = 0; k < kValoriCella; ++k)
            campi << QStringLiteral("Dato%1").arg(k);
        const QString sql =
            QStringLiteral("INSERT INTO DatiTabella (%1) VALUES (%2)")
                .arg(campi.join(QLatin1String(", ")),
                     QStringList(campi.size(), QStringLiteral("?")).join(QLatin1String(", ")));
        // Pc = 2 writes six rows, column 0 row 0, column 0 row 1, column 1 row 0 and so on, with
        // Ids last+1 to last+6.
        for (int b = 0; b <= Pc; ++b) {
            for (int i = 0; i < kRigheTabella; ++i) {
                const Cella& c = cella(b, i);
                // The value order must match campi; ++id gives each row the next Id before it is
                // bound.
                QVariantList valori = {++id,
                                       c.gruppo,
                                       pcTaglia,
                                       piTaglia,
                                       c.descrizione,
                                       lingua_,
                                       QStringLiteral("ReportPrestazioni"),
                                       pbNote};
                for (float v : c.valori)
                    valori << v;
                db.Execute(sql, valori);
            }
        }
        t.Commit();
        return true;
    } catch (const std::exception& e) {
        // Unlike the other operations, the message is prefixed with the method name.
        ultimoErrore_ =
            QStringLiteral("Error in clsReport.aggiornaDatiTabella: \r\n") + QString::fromUtf8(e.what());
        return false;
    }
}

bool clsReport::aggiornaIntestazione(const std::vector<float>& vTa, const std::vector<float>& vTe,
                                     int16_t gruppo)
{
    ultimoErrore_.clear();
    try {
        // Checked before any database access, so short lists leave IntestaTabella untouched and
        // only set ultimoErrore_.
        if (vTa.size() < 6 || vTe.size() < 6)
            throw std::out_of_range("Subscript out of range");
        auto rs =
            report().OpenRecordset(QStringLiteral("SELECT * FROM IntestaTabella WHERE Gruppo = ?"), {gruppo});
        if (rs->EOF_()) {
            rs->AddNew();
            rs->SetValue(QStringLiteral("Gruppo"), gruppo);
        } else {
            rs->Edit();
        }
        // Group 1 with vTe = {a,b,c,d,e,f} writes Int0 = d, Int1 = e, Int2 = f; a new row leaves
        // Int3 to Int5 unset.
        if (gruppo == 0) {
            for (int k = 0; k < 6; ++k)
                rs->SetValue(QStringLiteral("Int%1").arg(k), vTe[size_t(k)]);
        } else {
            for (int k = 0; k < 3; ++k)
                rs->SetValue(QStringLiteral("Int%1").arg(k), vTe[size_t(k + 3)]);
        }
        // Every group takes all six vTa values.
        for (int k = 0; k < 6; ++k)
            rs->SetValue(QStringLiteral("Int_2_%1").arg(k), vTa[size_t(k)]);
        rs->Update();
        return true;
    } catch (const std::exception& e) {
        ultimoErrore_ = QString::fromUtf8(e.what());
        return false;
    }
}

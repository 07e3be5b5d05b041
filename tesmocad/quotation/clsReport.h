// The data-sheet builder: fills the work tables of the report database from which the
// technical data sheet of a refrigerating machine is printed. The machine row with the
// sections to print (Macchina), the performance table and its headings (DatiTabella,
// IntestaTabella), and the data-sheet rows laid out from a template: one position of a
// quotation (DatiReport, optionally also on a grid) or a comparative sheet of several
// machines (DatiReportQt).
//
// Sources: the machine catalogue (Refrigeratori.mdb), the text database (Testi.mdb), the
// quotation positions (Offerte.mdb) and the templates of the report database (Report.mdb).
// Every value reaches SQL as a bound parameter; the template table comes from a fixed list.
//
// The operations that write a set of rows do so in one transaction: a failure leaves the
// tables as they were. Operations that report failure by a false result keep the reason in
// ultimoErrore(); the others throw dao::Error (a missing database, table or template).
#pragma once

#include "quotation/ModelloScheda.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class QTableWidget;
namespace dao
{
class Database;
class Recordset;
} // namespace dao

class clsReport
{
  public:
    static constexpr int kColonneTabella = 6; // performance-table columns 0 to 5
    static constexpr int kRigheTabella = 2;   // rows 0 and 1
    static constexpr int kValoriCella = 18;   // values 0 to 17 of a cell

    // The databases are looked for below `cartellaApplicazione` (percorsoApp when empty).
    explicit clsReport(const QString& cartellaApplicazione = {});
    ~clsReport();
    clsReport(const clsReport&) = delete;
    clsReport& operator=(const clsReport&) = delete;

    // --- databases ----------------------------------------------------------------------
    // Opens the report database, the machine catalogue, the text database and the quotation
    // database, each unless already open. A missing file is a dao::Error.
    void OpenDb();
    void CloseDb();

    // --- comparative sheet and machine tables ------------------------------------------
    // Empties DatiTabella, DatiNominali, IntestaTabella, Macchina and DatiReportQt; the page
    // counter goes to 0, the first machine column to `piColBase`, the page width to
    // `piColMaxPrint`.
    void InizializzaCatalogo(int16_t piColBase, int16_t piColMaxPrint);

    // Writes the Macchina row of a machine: its catalogue data in the builder's language,
    // the texts of its series, the fluid arguments given (texts when not empty, codes when
    // 0 or more) and the sections whose character of `SezioniQt` (1 to 6: base, cover,
    // description, technical data, performance, sound levels) is "1". False when the
    // machine, its series' description code or that code's texts are missing, or on failure.
    bool aggiornaDatiMacchina(int32_t CodMacchina, const QString& SezioniQt, const QString& pFSevap,
                              const QString& pFluidoEvap, int32_t pCodFluidoEvap, const QString& pFScond,
                              const QString& pFluidoCond, int32_t pCodFluidoCond, const QString& pFSrec,
                              const QString& pFluidoRec, int32_t pCodFluidoRec);

    // Writes two DatiTabella rows (row 0, then row 1) for each column 0 to `Pc`, numbered on
    // from the table's last Id. False (nothing written) for a `Pc` above 5 or on failure.
    bool aggiornaDatiTabella(int16_t Pc, const QString& pcTaglia, int16_t piTaglia, bool pbNote);

    // Writes the headings of a group: group 0 takes "Int"k = vTe(k) and "Int_2_"k = vTa(k)
    // for k 0 to 5; another group "Int"k = vTe(k + 3) for k 0 to 2 (Int3 to Int5 kept) and
    // "Int_2_"k = vTa(k). Both lists need six values. False on failure.
    bool aggiornaIntestazione(const std::vector<float>& vTa, const std::vector<float>& vTe, int16_t gruppo);

    // Writes machine `pCodMacchina` of size `pTaglia` into column `col` of the comparative
    // sheet; a `col` that is 1 modulo the page width opens the next page and becomes the
    // first machine column. False when the machine or its nominal data are missing, or on
    // failure.
    bool aggiornaDatiScheda(int32_t pCodMacchina, const QString& pTaglia, int16_t& col);

    // --- templates -----------------------------------------------------------------------
    // Loads template `pcCodSchedaCat` in language `piLingua` from a template table ("Schede")
    // with `piColMaxFormat` columns. A faulty line stops the load with false and the reason
    // in `pcErr`, keeping the rows before it. An unknown table is refused the same way. A
    // template code without a row is a dao::Error.
    bool DatiNominaliLoadScheda(const QString& pcNameTable, const QString& pcCodSchedaCat, int16_t piLingua,
                                int16_t piColMaxFormat, QString& pcErr);

    // Lays out the data sheet `pcCodScheda` of one quotation position: source 1 is the
    // Posizioni row of `chiave1` (up to three key values joined by ";"), source 2 the
    // catalogue machine of model `chiave2`. With `prn` the rows go to DatiReport (emptied
    // first with `pbClearScheda`), in one transaction; with `pbUsaFlx` also onto `flx`.
    // A template error is handed back in `pcErr` and the rows before it are laid out.
    bool SchedaElabora(const QString& chiave1, const QString& chiave2, const QString& pcCodScheda, bool prn,
                       const QString& pcPosizione, bool pbClearScheda, QString& pcErr, bool pbUsaFlx,
                       QTableWidget* flx);

    // --- performance table and sections ------------------------------------------------
    void TabellaClear();
    // Column 0-5, row 0-1, value 0-17; other indexes are std::out_of_range.
    void TabellaSet(int16_t Pc, int16_t Pr, const QString& pDescr, int16_t piGruppo);
    void TabellaSetVDati(int16_t Pc, int16_t Pr, int16_t pN, float psnValue);

    bool SezioneDatiTecnici() const { return sezioni_[3]; }
    bool SezioneDescrizione() const { return sezioni_[2]; }
    bool SezioneCopertina() const { return sezioni_[1]; }
    bool SezionePrestazioni() const { return sezioni_[4]; }
    bool SezioneLivelliSonori() const { return sezioni_[5]; }

    // The template loaded last (rows and column count).
    const scheda::Modello& modello() const { return modello_; }
    // Why the last operation that returned false failed.
    const QString& ultimoErrore() const { return ultimoErrore_; }

  private:
    struct Cella {
        int16_t gruppo = 0;
        QString descrizione;
        std::array<float, kValoriCella> valori{};
    };

    dao::Database& report() const;
    dao::Database& catalogo() const;
    dao::Database& testi() const;
    dao::Database& offerte() const;
    Cella& cella(int Pc, int Pr);
    std::unique_ptr<dao::Recordset> sorgentePosizione(const QString& chiave1) const;
    // Sizes the grid's rows and columns to their texts.
    void adattaRighe(QTableWidget& flx, int ultimaColonna, int ultimaRiga) const;

    QString cartella_;
    int16_t lingua_ = 0;
    std::shared_ptr<dao::Database> dbReport_, dbCatalogo_, dbTesti_, dbOfferte_;
    std::array<std::array<Cella, kRigheTabella>, kColonneTabella> tabella_{};
    scheda::Modello modello_;
    int16_t pagina_ = 0;
    int16_t primaColonna_ = 0;
    int16_t larghezzaPagina_ = 0;
    std::array<bool, 6> sezioni_{}; // base, cover, description, technical data, performance, sound
    QString ultimoErrore_;
};

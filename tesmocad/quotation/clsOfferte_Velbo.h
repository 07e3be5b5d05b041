// The quotation engine. A quotation (key `Offerta`) is made of positions (one quoted unit
// each, table Posizioni) with their accessories (PosizioniAcc, AccSpeciali) in the quotation
// database. The engine builds from them the economic summary (RiepEconomico: priced lines
// with paragraph numbers, fixed notes from NoteFisse_1 to _4) and the print tables of the
// printed quotation, with each position's data sheet and sound levels.
//
// Sound behaviour kept throughout:
//  - codes and keys are bound parameters; the only table names built from a value are the
//    four fixed-note tables, chosen from a fixed list;
//  - deletes of the summary, the quotation row and the customer row touch only the quotation
//    they are for; each rewrite of several rows is one transaction (the summary's caller
//    wraps its whole sequence, see frmGestOfferta);
//  - numbers are read typed from their fields, never through locale text;
//  - failures are thrown (dao::Error and friends) for the caller to show; nothing is
//    reported from here.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class clsTraduzioni;
class clsUtilities;
namespace dao
{
class Database;
class Recordset;
} // namespace dao

class clsOfferte_Velbo
{
  public:
    // Databases below `cartellaApplicazione` (percorsoApp when empty).
    explicit clsOfferte_Velbo(const QString& cartellaApplicazione = {});
    ~clsOfferte_Velbo();
    clsOfferte_Velbo(const clsOfferte_Velbo&) = delete;
    clsOfferte_Velbo& operator=(const clsOfferte_Velbo&) = delete;

    std::unique_ptr<dao::Recordset> tbOff; // table Offerte, one row per quotation
    int16_t nOfferte = 0;
    int16_t nPosizioni = 0; // length of the list of loaded position codes
    QString curOfferta;     // the quotation every print operation works on
    QString curPos;         // a position code looked up by getIdxPosizione
    int16_t Lingua = 0;     // language of the printed texts
    // The translation service whose language the special accessories are described in.
    clsTraduzioni* gl_Testi = nullptr;

    // Opens the quotation and price-list databases and their tables. Must run first.
    void initOfferte();
    // The quotation database the engine writes (for a caller's transaction).
    dao::Database& dbOfferte() const;

    // --- economic summary --------------------------------------------------------------
    // When the quotation has no summary rows, or `Ricalcola`: empties this quotation's
    // summary and summary index and adds its index row (language of the translation service,
    // report "ReportBase"). Other quotations are left alone.
    void InitRiepEconomico(const QString& Offerta, bool Ricalcola);
    // One line per row of fixed-note group `Paragrafo` (1 to 4): the product code as
    // paragraph, its list price as list and net price, quantity and discount 0. Another
    // group number is std::invalid_argument.
    void Insert_Riep_Fisso(const QString& Offerta, int16_t Paragrafo);
    // The list price of a product; -1 when the price list lacks it.
    float GetPrezzoListino(const QString& codice);
    // Lines of the outdoor unit `codModello` ("2." + counter), of the outdoor (`UE`) or indoor
    // accessories ("2."/"3." + counter) and of the indoor units ("3." + counter). Each line
    // takes the counter and adds 1 to it.
    void Insert_Riep_EconomicoUE(const QString& Offerta, const QString& codModello, int16_t& contatore);
    void Insert_Riep_Economico_Accessori(const QString& Offerta, bool UE, int16_t& contatore);
    void Insert_Riep_EconomicoUI(const QString& Offerta, const QString& codModello, int16_t& contatore);
    // The sum of the list prices of the quotation's positions and accessories, stored as the
    // TotaleListino of its Offerte row; returned too. Each price counts as the decimal its
    // single names rounded to the cent, and the total is the exact sum of those cents.
    float totaleListino(const QString& Offerta);

    // --- print tables ------------------------------------------------------------------
    void initPosStampa();
    void addPosStampa(const QString& item);
    const QStringList& posizioniStampa() const { return stampa_; }
    // Index of curPos among the loaded position codes; -1 when it is not there.
    int16_t getIdxPosizione() const;
    // Prepares the print tables of curOfferta with all its positions: its customer row and
    // quotation row (marked "C", other fields kept), then Stampa("SSNNSNNNNNNNN").
    void CreaStampa();
    // Rewrites the print tables for the positions of the print list. `Mask` has one
    // character per report section; "N" never prints that section.
    void Stampa(const QString& Mask);
    // Adds the octave-band sound levels of model `cod` for the sound rows of the data sheet
    // of `posizione` (table LivelliSonori of the report database).
    void SaveSpetroSonoro(const QString& cod, const QString& posizione);

  private:
    void scriviRiepilogo(const QString& Offerta, const QString& CodProdotto, float Listino, int16_t Qta,
                         int16_t ScontoMak, float Netto, const QString& IDParagrafo,
                         const QString& CodDescrizione, const QString& Descrizione);
    // Lines of a summary query: list price, quantity, description and product code fields.
    // One summary row per row of the stored query `sql`. Its list price is the sum of the
    // prices `prezzi` selects for the row's quotation, product and description code (in that
    // order), each counted as the decimal its single names and rounded to the cent: the stored
    // query's own sum adds their binary values.
    void righeRiepilogo(const QString& sql, const QVariantList& parametri, const char* campoProdotto,
                        const QString& prezzi, const QString& Offerta, const QString& prefisso,
                        int16_t& contatore);
    QString descrizione(const QString& codice) const;
    // Print steps of one position; each returns the mask character it sets.
    QChar testiMacchina(const QString& posizione, const QString& codDescr);
    void descrizioniAccessori(const QString& posizione);
    QChar schedaPosizione(const QString& posizione, bool prima);
    bool cercaPosizione(const QString& posizione);

    QString cartella_;
    std::shared_ptr<dao::Database> offerte_;
    std::shared_ptr<dao::Database> listino_;
    std::unique_ptr<dao::Recordset> posizioni_;
    std::unique_ptr<dao::Recordset> posizioniAcc_;
    std::unique_ptr<dao::Recordset> indiceStampa_;
    std::unique_ptr<dao::Recordset> associazioneAccessori_;
    QStringList stampa_;      // the print list, in the order added
    QStringList posCaricate_; // the loaded position codes (never filled by the engine)
    QString sezioni_;         // the 13-character section mask of the position printed
    std::unique_ptr<clsUtilities> utilities_;
};

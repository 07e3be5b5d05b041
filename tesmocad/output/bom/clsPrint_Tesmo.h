// The bill of materials of one layer: rewrites the report work tables List, Cavi and Lingua of
// "Archivi\Offerte.mdb" from the totals queries of the project database, expanding every
// component kind into the product codes of the price list's code tables, pricing and
// describing each code in the screen language. The printed report reads only these tables.
//
// One instance per print: set the public fields, then OpenDb, CreaStampa, CloseDb.
#pragma once

#include "core/clsUtilities.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <memory>

class clsTraduzioni;
namespace dao
{
class Database;
class Recordset;
} // namespace dao

class clsPrint_Tesmo
{
  public:
    QString codProgetto;                 // filters every query
    QString codLayer;                    // the layer's name; filters every query
    clsTraduzioni* Traduzioni = nullptr; // its linguaVideo is the report language
    QString path;                        // the application folder

    // Opens the price list, the work database and the project database. A database that
    // cannot be opened is a dao::Error naming it.
    void OpenDb();
    // Rebuilds List, then Cavi, then Lingua, all in one transaction of the work database:
    // on any failure (a missing query, table or field, a kind code that is not a whole
    // number) nothing is changed and the error reaches the caller.
    void CreaStampa();
    // Closes the work, project and price-list databases.
    void CloseDb();

  private:
    // The product codes of one component kind, each followed by ";"; "-" when it has none.
    QString codiciProdotto(int16_t ID, const QString& table);
    // The list price of a product code; 0 when it is not in the price list.
    QVariant prezzoListino(const QString& code);
    void scriviLingua();

    void scriviList();
    void scriviCavi();
    // One List row for every code of a kind.
    void aggiungiCodici(dao::Recordset& list, const QString& codes, const QVariant& queryPrice,
                        const QString& description, const QVariant& quantity);
    std::unique_ptr<dao::Recordset> apriTotali(const QString& query);
    QString descrizione(const QString& code);

    clsUtilities utilities_;
    std::shared_ptr<dao::Database> listino_;
    std::shared_ptr<dao::Database> offerte_;
    std::shared_ptr<dao::Database> progetti_;
};

// The codes of a ";" list as codiciProdotto gives it: every non-empty code, whatever its
// length; none for "-".
QStringList SplitCodici(const QString& codes);

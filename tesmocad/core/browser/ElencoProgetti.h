// The browser's list of projects: its own project register, the projects read by the last
// load (all, or those of a filter), and the order in which the grid shows them.
//
// Row r of the grid (1 to nRighe()) shows the project at position ordine(r) of the register's
// list; every row leads to exactly one project and every listed project has one row.
//
// Sorting by a column is an exchange sort on keys made from that column: codes, customers and
// designers compare as texts by character codes (case-sensitive), dates as dates. Filtering
// reads the projects whose field equals one of its values; values travel as bound parameters.
#pragma once

#include "core/projects/clsDatiProgetto.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class clsProgetti;
namespace dao
{
class Database;
}

class ElencoProgetti
{
  public:
    // The filter fields, in the order of the browser's field list.
    enum Campo { Nessuno = 0, Codice = 1, Cliente = 2, Progettista = 3, Data = 4 };
    // The sort columns of the grid; RiordinaChiavi sorts again on the keys of the last sort.
    enum Colonna { ColCodice = 0, ColCliente = 1, ColProgettista = 2, ColData = 3, RiordinaChiavi = 4 };

    // Opens the project database below the application folder.
    explicit ElencoProgetti(const QString& cartellaApp);
    ~ElencoProgetti();
    ElencoProgetti(const ElencoProgetti&) = delete;
    ElencoProgetti& operator=(const ElencoProgetti&) = delete;

    clsProgetti& registro() { return *registro_; }

    // Reads the projects of field `campo` equal to `valore` (Nessuno: every project, in code
    // order) and shows them in the order read. The filter is kept for ricarica().
    void filtra(Campo campo, const QString& valore = {});
    // Reads the list again with the filter in force, after the database changed.
    void ricarica();
    Campo campoFiltro() const { return campo_; }

    // The distinct values of a field, ascending (dates as the grid shows them).
    QStringList valori(Campo campo);

    // Sorts the rows by a column (see above).
    void ordina(Colonna colonna);

    int nRighe() const { return static_cast<int>(ordine_.size()); }
    // The project shown in row r (1 to nRighe()).
    const clsDatiProgetto& progetto(int r) const;
    // The row showing the project of that code (letter case ignored); 0 when none.
    int rigaDi(const QString& codice) const;
    // The row of that project shows what the project dialog saved.
    void aggiorna(const QString& codice, const QString& cliente, const QString& progettista,
                  const QString& data);

  private:
    struct Chiave {
        bool numero = false;
        double n = 0;
        QString t;
        bool operator<(const Chiave& altra) const;
    };
    struct Voce {
        Chiave chiave;
        int posizione; // 0-based in the register's list
    };
    void chiaviOrdinamento(Colonna colonna);

    std::shared_ptr<dao::Database> db_;
    std::unique_ptr<clsProgetti> registro_;
    std::vector<Voce> ordine_;
    Campo campo_ = Nessuno;
    QString valore_;
};

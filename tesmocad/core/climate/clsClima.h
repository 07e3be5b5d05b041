// The climate service: reads the climate database "Localita\DatiClimatici.mdb" (countries,
// the localities of one country, the climate rows of one locality) and gives the outdoor
// design values of a locality. The program only reads that database.
#pragma once

#include "core/climate/clsLocalita.h"
#include "core/climate/clsNazioni.h"

#include <QString>

#include <memory>
#include <stdexcept>
#include <vector>

namespace dao
{
class Database;
}

// A design value asked of a locality that is not among the localities of the current
// country, or whose climate rows are not loaded or fewer than the fourteen the design
// rows need.
class ClimaError : public std::runtime_error
{
  public:
    explicit ClimaError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

class clsClima
{
  public:
    // Opens the climate database below the application folder `percorsoApp` and reads
    // the countries. A missing database is a dao::Error naming it.
    clsClima();
    explicit clsClima(const QString& applicationFolder);
    ~clsClima();
    clsClima(const clsClima&) = delete;
    clsClima& operator=(const clsClima&) = delete;

    // Every country, in the order of the Country table's key.
    std::vector<clsNazioni> vNazioni;
    // The localities of the country of the last setNazione, ascending by name.
    std::vector<clsLocalita> vLocalita;
    // The locality last made current by setLocalita.
    QString curLocalita;

    // Replaces vLocalita with the localities of that country (none for an unknown one).
    void setNazione(const QString& nazione);
    // Loads the climate rows of the locality of that name in vLocalita and makes it
    // current. A name not in vLocalita is a ClimaError.
    void setLocalita(const QString& localita);

    // Design values of a locality of vLocalita whose rows setLocalita loaded, taken by
    // position in Mese order: the 13th row holds summer, the 14th winter.
    float TBSOutEst(const QString& localita) const; // summer dry-bulb (TMax of row 13)
    float UROutEst(const QString& localita) const;  // summer relative humidity (UMax of row 13)
    float TBSOutInv(const QString& localita) const; // winter dry-bulb (TMin of row 14)
    float UROutInv(const QString& localita) const;  // winter relative humidity (UMax of row 14)

    // The locality of that name in vLocalita (letter case ignored); nullptr when none.
    const clsLocalita* localita(const QString& nome) const;
    clsLocalita* localita(const QString& nome);

  private:
    void caricaNazioni();
    const clsDatiClimatici& rigaDiProgetto(const QString& localita, int posizione) const;

    std::shared_ptr<dao::Database> db_;
};

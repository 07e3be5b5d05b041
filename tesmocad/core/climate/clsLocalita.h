// A locality of the climate database (table Localita) with, once loaded, its climate rows.
#pragma once

#include "core/climate/clsDatiClimatici.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace dao
{
class Database;
}

class clsLocalita
{
  public:
    int32_t ID = 0;
    QString Sigla;
    QString Nazione;
    QString Localita;
    int16_t Altitudine = 0;
    QString Latitudine;
    QString Longitudine;
    // The climate service's database, shared with it.
    std::shared_ptr<dao::Database> dbClima;
    // The climate rows in ascending Mese order: the twelve months, then the summer and
    // the winter design rows.
    std::vector<clsDatiClimatici> datiClima;

    // Loads the locality's climate rows (country and locality as bound values, so any
    // character in a name is fine). A second call loads them afresh.
    void setDatiClimatici();
};

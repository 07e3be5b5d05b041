// A country of the climate database (table Country).
#pragma once

#include <QString>

#include <cstdint>

class clsNazioni
{
  public:
    QString Nazione; // from Paese
    int16_t MeseInizioOraLegale = 0;
    int16_t MeseFineOraLegale = 0;
    float EUCO2 = 0;
};

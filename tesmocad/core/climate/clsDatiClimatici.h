// One climate row of a locality (table DatiClimatici): a month, or one of the two design
// rows that follow the twelve months.
#pragma once

#include <cstdint>

class clsDatiClimatici
{
  public:
    float Mese = 0;
    float TMed = 0;
    float Tmax = 0; // from TMax
    float TMin = 0;
    float ET = 0; // daily temperature range
    float UMin = 0;
    float UMax = 0;
    int16_t Dur = 0;
    float Hbh = 0;
    float Correttivo = 0;

    // Air temperature at hour h - 1 of the design day (h = 1 is midnight, h = 16 is 3 p.m.):
    // Tmax less the design-day fraction of the daily range for that hour. h outside 1 to 24
    // is std::out_of_range.
    float TAria(int h) const;
};

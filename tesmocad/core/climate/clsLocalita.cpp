/*
 * Loads one locality's climate rows from DatiClimatici, sorted by Mese and matched by country and
 * name. It reads through the database handle that clsClima::setNazione shares with each locality,
 * and clsClima's design getters rely on that row order.
 */
#include "core/climate/clsLocalita.h"

#include "core/climate/LetturaCampi.h"
#include "dao/dao.h"

void clsLocalita::setDatiClimatici()
{
    // Clearing first makes a repeated call replace the rows rather than append them, so Roma keeps
    // 14 rows after a second load.
    datiClima.clear();
    auto rs = dbClima->OpenRecordset(
        QStringLiteral("SELECT * FROM DatiClimatici WHERE (Nazione = ?) AND (Localita = ?) ORDER BY Mese"),
        {Nazione, Localita});
    if (rs->RecordCount() > 0) {
        for (rs->MoveFirst(); !rs->EOF_(); rs->MoveNext()) {
            clsDatiClimatici riga;
            // Mese is read as a number, so the ORDER BY sorts numerically and values such as 20 or
            // 30 come after month 12.
            riga.Mese = campi::Singolo(*rs, "Mese");
            riga.TMed = campi::Singolo(*rs, "TMed");
            riga.Tmax = campi::Singolo(*rs, "TMax");
            riga.TMin = campi::Singolo(*rs, "TMin");
            riga.ET = campi::Singolo(*rs, "ET");
            riga.UMin = campi::Singolo(*rs, "UMin");
            riga.UMax = campi::Singolo(*rs, "UMax");
            riga.Dur = campi::Intero16(*rs, "Dur");
            riga.Hbh = campi::Singolo(*rs, "Hbh");
            riga.Correttivo = campi::Singolo(*rs, "Correttivo");
            datiClima.push_back(riga);
        }
    }
    rs->Close();
}

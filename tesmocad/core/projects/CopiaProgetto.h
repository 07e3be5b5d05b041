// The copy of a whole project under a new project code ("Save project as"): its Progetti row
// with every column, the rows of every layer table (layers, units, outdoor units, C-Bus and
// t-LAN networks, rooms, pipes, risers, joints) with the new code, each layer under a new ID,
// and every file of each layer's drawing file set under that new ID. A layer's save that the
// program could not finish is finished or undone first (SalvataggioDisegno.h), so that each copied
// layer has the drawing of the rows copied. All or nothing: a failure leaves no row and no file
// of the copy.
#pragma once

#include <QString>

namespace dao
{
class Database;
}

class CopiaProgetto
{
  public:
    enum class Esito {
        Copiato,
        CodiceVuoto,     // no new code given
        CodiceEsistente, // a project of that code exists
        Errore,          // nothing copied; motivo() says why
    };

    // `cartellaApp`: the application folder (the layer files lie in "Progetti" below it).
    CopiaProgetto(dao::Database& db, QString cartellaApp);

    // Copies project `codProgetto` as `nuovoCodice` (trimmed).
    Esito copia(const QString& codProgetto, const QString& nuovoCodice);
    const QString& motivo() const { return motivo_; }

  private:
    dao::Database& db_;
    QString cartellaApp_;
    QString motivo_;
};

// The copy of one layer of a project under a new layer code ("Save layer as"): its row of
// Layers under a new ID, its rows of every other layer table (units, outdoor units, networks,
// rooms, pipes, risers, joints) with the new code, and every file of its drawing file set
// under the new ID. All or nothing: a failure leaves no row and no file of the copy.
#pragma once

#include <QString>

namespace dao
{
class Database;
}

class CopiaLayer
{
  public:
    enum class Esito {
        Copiato,
        StessoCodice,    // the new code is the layer's own: nothing to copy
        CodiceVuoto,     // no new code given
        CodiceEsistente, // the project has a layer of that code, or already 100 layers
        Errore,          // nothing copied; motivo() says why
    };

    // `cartellaApp`: the application folder (the layer files lie in "Progetti" below it).
    CopiaLayer(dao::Database& db, QString cartellaApp);

    // Copies layer `codLayer` of project `codProgetto` as `nuovoCodice` (trimmed).
    Esito copia(const QString& codProgetto, const QString& codLayer, const QString& nuovoCodice);
    // Why the last copy failed.
    const QString& motivo() const { return motivo_; }
    // ID of the new layer after a copy.
    int nuovoId() const { return nuovoId_; }

  private:
    dao::Database& db_;
    QString cartellaApp_;
    QString motivo_;
    int nuovoId_ = -1;
};

// The import of one project from the other program's project folder into the program's own
// project database "Progetti\Progetti.mdb":
//  - the project row, then each layer row under a new autonumber ID (project and layer codes
//    are kept), the layer's room drawing file copied under the new ID, the layer's sheet opened
//    on the import window's drawing engine, its terminals turned into indoor units ("TI"
//    blocks) with their fan-coil data and its outdoor units into super masters ("TE" blocks),
//    and at last the project's rooms;
//  - networks, pipes and the other drawing files of the source are not imported.
//
// All or nothing: a project code the target already has is refused before anything is
// written; every row is written in one transaction, and when anything fails the transaction
// is rolled back and every drawing file of the new layer IDs is deleted. The drawing files
// are written under provisional names and renamed once the rows are committed, so that a
// program killed midway leaves no file under the name of a layer; one killed after the commit
// has them renamed when it starts again (CopieInterrotte.h). A file that cannot take its name
// after the commit takes the committed rows back out.
#pragma once

#include "core/import/MotivoImport.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

namespace dao
{
class Database;
class Recordset;
} // namespace dao
class clsAggiornamentoDatabase;
class clsGRAVIK;

class ImportaProgetto
{
  public:
    enum class Esito {
        Importato,
        ProgettoEsistente, // the target has the code: nothing written
        DatabaseJet,       // the source database is a Jet file: nothing read
        Fallito,           // something failed: nothing left behind; motivo() says why
        // The rows are in, but a drawing file could not take its layer's name and the rows
        // could not be taken back: the file takes it at the next start; motivo() says which.
        ImportatoSenzaFile,
    };

    // `cad` is bound to the engine the layers are drawn on; `applicationFolder` is the
    // program's folder, ending in a separator.
    ImportaProgetto(const QString& sourceFolder, const QString& applicationFolder, clsGRAVIK& cad,
                    const clsAggiornamentoDatabase& copier);

    // Told "Import layer : " and the layer code as each layer begins.
    std::function<void(const QString&)> avanzamento;
    // Called after each layer is drawn and after each unit, to let pending window events run.
    std::function<void()> eventiInSospeso;
    // Told the source layer's view window once its sheet is open.
    std::function<void(double xMin, double yMin, double xMax, double yMax)> finestraVista;

    Esito Importa(const QString& code);
    // Why the last import failed, as a message code with its values; empty otherwise.
    const MotivoImport& motivo() const { return motivo_; }

    // The file base of a layer's drawing files in the target's project folder.
    QString baseLayer(qint64 id) const;
    // Where the import writes them until its rows are committed.
    QString baseProvvisoria(qint64 id) const;

  private:
    void controllaLimiti(dao::Database& source, const QString& code) const;
    void importaRighe(dao::Database& source, dao::Database& target, const QString& code);
    void importaLayer(dao::Database& source, dao::Recordset& layer, dao::Recordset& targetLayers,
                      dao::Recordset& targetUnits, const QString& code);
    void importaUnita(dao::Database& source, dao::Recordset& targetUnits, const QString& code,
                      const QString& codLayer);
    void copiaFileLayer(qint64 oldId, qint64 newId);
    void impostaScala(const dao::Recordset& layer);
    void eventi();
    // Every drawing file a layer of this base may have.
    static QStringList fileInsieme(const QString& base);
    // After the commit: the files take their layer names. When one cannot, the rows of `code`
    // are taken back out of `target` and the files deleted (Fallito, motivo() names the file
    // in the way).
    Esito confermaFile(dao::Database& target, const QString& code);
    // Undoes the drawing side of a failed import: releases the engine's files and deletes the
    // files of every new layer ID.
    void eliminaFileCreati();

    QString sourceFolder_;
    QString applicationFolder_;
    clsGRAVIK& cad_;
    const clsAggiornamentoDatabase& copier_;
    std::vector<qint64> nuoviId_;
    MotivoImport motivo_;
};

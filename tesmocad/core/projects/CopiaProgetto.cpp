/*
 * Copies one project under a new code. copia trims and checks the new code, lets
 * SalvataggioDisegno::riprendi settle each layer's unfinished save, then opens a transaction and
 * refuses a code already in Progetti. It copies the Progetti row and every table of
 * CopiaArchivio::tabelleLayer with the new code, pairing each old Layers ID with its new one in a
 * CopiaFile. Rows commit before the files are confirmed, and any std::exception becomes
 * Esito::Errore with its text in motivo_.
 */
#include "core/projects/CopiaProgetto.h"

#include "core/AppPaths.h"
#include "core/layers/CopiaArchivio.h"
#include "dao/dao.h"
#include "drawing/layer/SalvataggioDisegno.h"
#include "drawing/layer/clsLayer.h"

#include <stdexcept>

CopiaProgetto::CopiaProgetto(dao::Database& db, QString cartellaApp)
    : db_(db), cartellaApp_(std::move(cartellaApp))
{
}

CopiaProgetto::Esito CopiaProgetto::copia(const QString& codProgetto, const QString& nuovoCodice)
{
    // Cleared on every call, so motivo() tells only the failure of the last copy.
    motivo_.clear();
    const QString nuovo = nuovoCodice.trimmed();
    if (nuovo.isEmpty())
        return Esito::CodiceVuoto;

    try {
        // A save of a layer that the program could not finish is finished or undone first, by
        // the rows committed: the copy takes the drawing of the rows it copies.
        auto layers = db_.OpenRecordset(
            QStringLiteral("SELECT ID, codLayer FROM Layers WHERE codProgetto = ?"), {codProgetto});
        for (; !layers->EOF_(); layers->MoveNext())
            SalvataggioDisegno::riprendi(
                db_, codProgetto, layers->Value(1).toString(),
                AppPath(cartellaApp_,
                        QStringLiteral("Progetti\\") + clsLayer::nomeFileLayer(layers->Value(0).toInt())));
        // Released before the transaction begins, so no recordset of this read is open while rows
        // are written.
        layers.reset();

        dao::Transaction transazione(db_);
        // The code is checked inside the transaction that writes it.
        if (!db_.OpenRecordset(QStringLiteral("SELECT codProgetto FROM Progetti WHERE codProgetto = ?"),
                               {nuovo})
                 ->EOF_())
            return Esito::CodiceEsistente;

        const QString filtro = QStringLiteral("codProgetto = ?");
        const QString colonna = QStringLiteral("codProgetto");
        CopiaArchivio::copiaRighe(db_, QStringLiteral("Progetti"), filtro, {codProgetto}, colonna, nuovo);
        // A source code with no Progetti row would copy layer rows with no project; the throw ends
        // in Errore before Commit, so nothing is committed.
        if (db_.OpenRecordset(QStringLiteral("SELECT codProgetto FROM Progetti WHERE codProgetto = ?"),
                              {nuovo})
                ->EOF_())
            throw std::runtime_error(
                QStringLiteral("the project %1 has no row to copy").arg(codProgetto).toStdString());

        CopiaArchivio::CopiaFile file(AppPath(cartellaApp_, QStringLiteral("Progetti")));
        for (const char* tabella : CopiaArchivio::tabelleLayer()) {
            const QString nome = QString::fromLatin1(tabella);
            const auto ids = CopiaArchivio::copiaRighe(db_, nome, filtro, {codProgetto}, colonna, nuovo);
            // Only Layers rows own drawing files, named by layer ID: a layer copied from ID 7 to
            // ID 12 gets the file set of 7 under 12.
            if (nome == QLatin1String("Layers"))
                for (const auto& [vecchio, nuovoId] : ids)
                    file.copiaInsieme(vecchio, nuovoId);
        }
        transazione.Commit();
        // Files are confirmed only once the rows are committed; a throw before Commit leaves
        // neither confirmed.
        file.conferma();
        return Esito::Copiato;
    } catch (const std::exception& errore) {
        motivo_ = QString::fromUtf8(errore.what());
        return Esito::Errore;
    }
}

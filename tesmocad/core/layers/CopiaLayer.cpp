/*
 * Copies one layer of a project under a new layer code, both its rows in every layer table and the
 * drawing files of its Layers rows. copia first finishes any interrupted save of the source layer.
 * Inside one transaction it then checks the new code and the layer limit, and copies rows with
 * Layers first, so that the old-to-new ID pairs drive the file copies. It commits, and only after
 * that gives the copied files their names. motivo_ holds the error text and nuovoId_ holds the new
 * ID.
 */
#include "core/layers/CopiaLayer.h"

#include "core/AppPaths.h"
#include "core/clsEdificio.h"
#include "core/layers/CopiaArchivio.h"
#include "dao/dao.h"
#include "drawing/layer/SalvataggioDisegno.h"
#include "drawing/layer/clsLayer.h"

#include <stdexcept>

CopiaLayer::CopiaLayer(dao::Database& db, QString cartellaApp) : db_(db), cartellaApp_(std::move(cartellaApp))
{
}

CopiaLayer::Esito CopiaLayer::copia(const QString& codProgetto, const QString& codLayer,
                                    const QString& nuovoCodice)
{
    // Both values are reset first, so a refused call never keeps the values of an earlier copy.
    motivo_.clear();
    nuovoId_ = -1;
    const QString nuovo = nuovoCodice.trimmed();
    if (nuovo.isEmpty())
        return Esito::CodiceVuoto;
    // This check is case-sensitive. "pt" for layer "PT" passes here but is refused below as
    // CodiceEsistente, because the source layer is among the existing codes.
    if (nuovo == codLayer)
        return Esito::StessoCodice;

    try {
        // A save of the layer that the program could not finish is finished or undone first, by
        // the rows committed: the copy takes the drawing of the rows it copies.
        {
            auto righe = db_.OpenRecordset(
                QStringLiteral("SELECT ID FROM Layers WHERE codProgetto = ? AND codLayer = ?"),
                {codProgetto, codLayer});
            for (; !righe->EOF_(); righe->MoveNext())
                SalvataggioDisegno::riprendi(
                    db_, codProgetto, codLayer,
                    AppPath(cartellaApp_,
                            QStringLiteral("Progetti\\") + clsLayer::nomeFileLayer(righe->Value(0).toInt())));
        }

        dao::Transaction transazione(db_);
        auto esistenti = db_.OpenRecordset(
            QStringLiteral("SELECT codLayer FROM Layers WHERE codProgetto = ?"), {codProgetto});
        int quanti = 0;
        for (; !esistenti->EOF_(); esistenti->MoveNext()) {
            ++quanti;
            // Codes compare as the database compares them, without letter case.
            if (esistenti->Value(0).toString().compare(nuovo, Qt::CaseInsensitive) == 0)
                return Esito::CodiceEsistente;
        }
        // The building holds 100 layers: a 101st could never be listed or opened.
        if (quanti >= clsEdificio::kMaxLayers)
            return Esito::CodiceEsistente;

        CopiaArchivio::CopiaFile file(AppPath(cartellaApp_, QStringLiteral("Progetti")));
        for (const char* tabella : CopiaArchivio::tabelleLayer()) {
            const QString nome = QString::fromLatin1(tabella);
            const auto ids =
                CopiaArchivio::copiaRighe(db_, nome, QStringLiteral("codProgetto = ? AND codLayer = ?"),
                                          {codProgetto, codLayer}, QStringLiteral("codLayer"), nuovo);
            if (nome != QLatin1String("Layers"))
                continue;
            if (ids.isEmpty())
                throw std::runtime_error(QStringLiteral("the layer %1 has no row in the project %2")
                                             .arg(codLayer, codProgetto)
                                             .toStdString());
            // nuovoId_ ends up holding the last new ID when several Layers rows share the code.
            for (const auto& [vecchio, nuovoId] : ids) {
                file.copiaInsieme(vecchio, nuovoId);
                nuovoId_ = nuovoId;
            }
        }
        transazione.Commit();
        // This runs after the commit, so files take their layer names only once the rows exist. If
        // it throws, the result is still Errore.
        file.conferma();
        return Esito::Copiato;
    } catch (const std::exception& errore) {
        motivo_ = QString::fromUtf8(errore.what());
        nuovoId_ = -1;
        return Esito::Errore;
    }
}

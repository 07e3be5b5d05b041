#include "core/import/ImportaProgetto.h"

#include "core/AppPaths.h"
#include "core/AppSettings.h"
#include "core/CopieInterrotte.h"
#include "core/clsTraduzioni.h"
#include "core/clsUtilities.h"
#include "core/import/CampiRecordset.h"
#include "core/import/CartellaSorgente.h"
#include "core/import/MotivoImport.h"
#include "core/import/clsAggiornamentoDatabase.h"
#include "core/modPrincipale.h"
#include "core/projects/clsProgetti.h"
#include "dao/dao.h"
#include "drawing/clsGRAVIK.h"
#include "drawing/layer/clsLayer.h"
#include "grvocx/grvocx.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

using import_campi::indiceCampo;
using import_campi::numero;
using import_campi::valoreRichiesto;

namespace
{

// Drawing files of a layer being imported carry this after the layer's name until the rows
// are committed ("L0000012~import_Blocchi.dbf"): no layer is named so.
constexpr const char* kProvvisorio = "~import";
// Columns the fan-coil rows are read with beside their own: the source rows of the terminal
// and of the fan-coil data, named so that no unit field takes them.
constexpr const char* kRigaTerminale = "~terminale";
constexpr const char* kRigaFanCoil = "~fancoil";

QString settecifre(qint64 id)
{
    return QStringLiteral("L%1").arg(id, 7, 10, QLatin1Char('0'));
}

std::shared_ptr<dao::Database> apri(const QString& path, dao::Access access)
{
    return dao::OpenDatabase(path, QStringLiteral(";pwd=") + AppSettings::ProjectsPassword(), access);
}

// The rows of `sql` on the source table `table`; a table the source lacks or cannot read is
// named in the reason.
std::unique_ptr<dao::Recordset> leggiSorgente(dao::Database& source, const char* table, const QString& sql,
                                              const QVariantList& params)
{
    try {
        return source.OpenRecordset(sql.arg(QLatin1String(table)), params);
    } catch (const dao::Error& error) {
        throw ErroreImport(codici_import::tabellaSorgente, {QLatin1String(table)},
                           QString::fromUtf8(error.what()));
    }
}

} // namespace

ImportaProgetto::ImportaProgetto(const QString& sourceFolder, const QString& applicationFolder,
                                 clsGRAVIK& cad, const clsAggiornamentoDatabase& copier)
    : sourceFolder_(sourceFolder), applicationFolder_(applicationFolder), cad_(cad), copier_(copier)
{
}

QString ImportaProgetto::baseLayer(qint64 id) const
{
    return AppPath(applicationFolder_, QStringLiteral("Progetti/") + settecifre(id));
}

QString ImportaProgetto::baseProvvisoria(qint64 id) const
{
    return baseLayer(id) + QLatin1String(kProvvisorio);
}

QStringList ImportaProgetto::fileInsieme(const QString& base)
{
    QStringList files;
    for (const char* suffix : clsGRAVIK::fileSuffixes())
        for (const char* extension : {".dbf", ".ndx"})
            files << base + QLatin1String(suffix) + QLatin1String(extension);
    return files;
}

void ImportaProgetto::eventi()
{
    if (eventiInSospeso)
        eventiInSospeso();
}

ImportaProgetto::Esito ImportaProgetto::Importa(const QString& code)
{
    motivo_ = {};
    nuoviId_.clear();
    const QString sourcePath = import_sorgente::databaseProgetti(sourceFolder_);
    if (sourcePath.isEmpty()) {
        motivo_.codice = codici_import::senzaDatabase;
        motivo_.valori = {QDir::toNativeSeparators(sourceFolder_)};
        return Esito::Fallito;
    }
    if (import_sorgente::eDatabaseJet(sourcePath))
        return Esito::DatabaseJet;

    try {
        auto source = apri(sourcePath, dao::Access::ReadOnly);
        auto target = apri(AppPath(applicationFolder_, QStringLiteral("Progetti/Progetti.mdb")),
                           dao::Access::ReadWrite);
        dao::Transaction transaction(*target);
        auto existing = target->OpenRecordset(
            QStringLiteral("SELECT codProgetto FROM Progetti WHERE codProgetto = ?"), {code});
        const bool exists = !existing->EOF_();
        existing->Close();
        if (exists)
            return Esito::ProgettoEsistente;

        controllaLimiti(*source, code);
        importaRighe(*source, *target, code);
        // A code that fits the database's field (a longer one was refused while copying)
        // may still be longer than the program's windows take: editing the project would
        // save it under a cut code, as a second project.
        if (code.size() > kLunghezzaCodiceProgetto)
            throw ErroreImport(codici_import::codiceTroppoLungo,
                               {code, QString::number(kLunghezzaCodiceProgetto)});
        // The drawing files are written before the rows are committed, so that a file that
        // cannot be written still undoes the rows; they are written under names no layer has
        // and take their layer names once the rows are in. A program killed before that
        // leaves rows rolled back and no file under a layer's name.
        cad_.schema->Flush();
        transaction.Commit();
        return confermaFile(*target, code);
    } catch (const ErroreImport& error) {
        // The transaction has been rolled back by now.
        motivo_ = error.motivo;
    } catch (const std::exception& error) {
        motivo_.codice = codici_import::erroreDatabase;
        motivo_.dettaglio = QString::fromUtf8(error.what());
    }
    eliminaFileCreati();
    return Esito::Fallito;
}

void ImportaProgetto::controllaLimiti(dao::Database& source, const QString& code) const
{
    // A layer holds a fixed number of units; one with more could be neither opened nor saved,
    // so such a project is refused before anything is written.
    const struct {
        const char* table;
        int limit;
    } limits[] = {{"Terminali", clsLayer::kMaxUI}, {"UEsterne", clsLayer::kMaxUE}};
    auto layers = leggiSorgente(source, "Layers",
                                QStringLiteral("SELECT CodLayer FROM %1 WHERE CodProgetto = ?"), {code});
    for (; !layers->EOF_(); layers->MoveNext()) {
        const QString codLayer = valoreRichiesto(*layers, QStringLiteral("CodLayer")).toString();
        for (const auto& l : limits) {
            auto count = leggiSorgente(
                source, l.table,
                QStringLiteral("SELECT count(*) FROM %1 WHERE CodProgetto = ? AND CodLayer = ?"),
                {code, codLayer});
            const qint64 units = count->Value(0).toLongLong();
            if (units <= l.limit)
                continue;
            throw ErroreImport(codici_import::troppeUnita,
                               {codLayer, QString::number(units), QString::number(l.limit)});
        }
    }
}

void ImportaProgetto::importaRighe(dao::Database& source, dao::Database& target, const QString& code)
{
    auto project =
        leggiSorgente(source, "Progetti", QStringLiteral("SELECT * FROM %1 WHERE CodProgetto = ?"), {code});
    if (project->EOF_())
        throw ErroreImport(codici_import::progettoSparito, {code});
    auto targetProjects = target.OpenTable(QStringLiteral("Progetti"));
    copier_.copyTable(*project, *targetProjects);

    auto layers =
        leggiSorgente(source, "Layers", QStringLiteral("SELECT * FROM %1 WHERE CodProgetto = ?"), {code});
    auto targetLayers = target.OpenTable(QStringLiteral("Layers"));
    auto targetUnits = target.OpenTable(QStringLiteral("UInterne"));
    for (; !layers->EOF_(); layers->MoveNext())
        importaLayer(source, *layers, *targetLayers, *targetUnits, code);

    auto rooms =
        leggiSorgente(source, "Locali", QStringLiteral("SELECT * FROM %1 WHERE CodProgetto = ?"), {code});
    if (rooms->EOF_())
        return;
    auto targetRooms = target.OpenTable(QStringLiteral("Locali"));
    for (; !rooms->EOF_(); rooms->MoveNext())
        copier_.copyTable(*rooms, *targetRooms);
}

void ImportaProgetto::importaLayer(dao::Database& source, dao::Recordset& layer, dao::Recordset& targetLayers,
                                   dao::Recordset& targetUnits, const QString& code)
{
    const qint64 oldId = valoreRichiesto(layer, QStringLiteral("ID")).toLongLong();
    const QString codLayer = valoreRichiesto(layer, QStringLiteral("CodLayer")).toString();
    const qint64 newId = copier_.copyTable(layer, targetLayers);
    if (newId < 0)
        throw ErroreImport(codici_import::campoProgetti, {QStringLiteral("ID")});
    nuoviId_.push_back(newId);
    // Files under the new ID (left by a program killed before, or put there by hand) belong to
    // no layer: they go before anything is written, or the import stops here.
    for (const QString& base : {baseProvvisoria(newId), baseLayer(newId)})
        for (const QString& file : fileInsieme(base))
            if (QFileInfo::exists(file) && !QFile::remove(file))
                throw ErroreImport(codici_import::fileNonSostituito, {QDir::toNativeSeparators(file)});
    copiaFileLayer(oldId, newId);
    if (avanzamento)
        avanzamento((traduzioni ? traduzioni->GetMessage(QStringLiteral("Avv15"))
                                : QStringLiteral("Import layer :")) +
                    QLatin1Char(' ') + codLayer);

    cad_.schema->NewDrawing();
    cad_.ApriFoglioSchema(baseProvvisoria(newId), 240, 240, 240);
    if (finestraVista)
        finestraVista(numero(valoreRichiesto(layer, QStringLiteral("ViewXMin"))),
                      numero(valoreRichiesto(layer, QStringLiteral("ViewYMin"))),
                      numero(valoreRichiesto(layer, QStringLiteral("ViewXMax"))),
                      numero(valoreRichiesto(layer, QStringLiteral("ViewYMax"))));
    cad_.schema->RedrawLayer();
    eventi();
    impostaScala(layer);
    importaUnita(source, targetUnits, code, codLayer);
}

void ImportaProgetto::impostaScala(const dao::Recordset& layer)
{
    // Read as text, as the layer's unit is written in either program: "0" millimetres,
    // "1" centimetres, "2" metres. Another value keeps the scale of the layer before.
    const int index = indiceCampo(layer, QStringLiteral("UMSelected"));
    const QString um =
        index < 0 ? QStringLiteral("0") : clsUtilities().getField(layer, layer.Field(index).name).trimmed();
    double scale = 0;
    if (um == QLatin1String("0"))
        scale = 1000;
    else if (um == QLatin1String("1"))
        scale = 100;
    else if (um == QLatin1String("2"))
        scale = 1;
    if (scale > 0) {
        cad_.ScX = scale;
        cad_.ScY = scale;
    }
}

void ImportaProgetto::importaUnita(dao::Database& source, dao::Recordset& targetUnits, const QString& code,
                                   const QString& codLayer)
{
    // The units are shown as they come, but the blocks layer is repainted at most every
    // 100 ms and once at the end: a repaint per unit made a large import quadratic.
    QElapsedTimer sinceShown;
    sinceShown.start();
    bool unshown = false;
    auto added = [&] {
        unshown = true;
        if (sinceShown.elapsed() >= 100) {
            cad_.schema->RedrawLayer();
            sinceShown.restart();
            unshown = false;
        }
        eventi();
    };

    auto terminals = leggiSorgente(
        source, "Terminali",
        QStringLiteral("SELECT * FROM %1 WHERE CodProgetto = ? AND CodLayer = ? ORDER BY rowid"),
        {code, codLayer});
    // The fan-coil data of every terminal of the layer, read in one pass beside the terminals
    // (the source has no index to find one terminal's row by): at least one row per terminal,
    // in the same order, its first fan-coil row first, nulls where it has none. Read once the
    // first terminal has shown that it carries its ID, so that a source without one is told so.
    std::unique_ptr<dao::Recordset> fanCoils;
    for (; !terminals->EOF_(); terminals->MoveNext()) {
        copier_.copyTableTi(*terminals, targetUnits, cad_);
        valoreRichiesto(*terminals, QStringLiteral("IDTerminale"));
        if (!fanCoils)
            fanCoils =
                leggiSorgente(source, "Uinterne",
                              QStringLiteral("SELECT f.*, t.rowid AS \"") + QLatin1String(kRigaTerminale) +
                                  QStringLiteral("\", f.rowid AS \"") + QLatin1String(kRigaFanCoil) +
                                  QStringLiteral("\" FROM Terminali AS t LEFT JOIN %1 AS f "
                                                 "ON f.CodProgetto = ?1 AND f.CodLayer = ?2 "
                                                 "AND f.IdComponente = IFNULL(t.IDTerminale, '') "
                                                 "WHERE t.CodProgetto = ?1 AND t.CodLayer = ?2 "
                                                 "ORDER BY t.rowid, f.rowid"),
                              {code, codLayer});
        // The new unit row is the current one of targetUnits: its fan-coil data go there.
        const QVariant terminalRow = fanCoils->Value(QLatin1String(kRigaTerminale));
        if (!fanCoils->Value(QLatin1String(kRigaFanCoil)).isNull())
            copier_.CopiaDatiFanCoil(*fanCoils, targetUnits);
        while (!fanCoils->EOF_() && fanCoils->Value(QLatin1String(kRigaTerminale)) == terminalRow)
            fanCoils->MoveNext(); // further fan-coil rows of the same terminal were never read
        added();
    }

    auto outdoor = leggiSorgente(source, "UEsterne",
                                 QStringLiteral("SELECT * FROM %1 WHERE CodProgetto = ? AND CodLayer = ?"),
                                 {code, codLayer});
    for (; !outdoor->EOF_(); outdoor->MoveNext()) {
        copier_.copyTableTe(*outdoor, targetUnits, cad_);
        added();
    }
    if (unshown)
        cad_.schema->RedrawLayer(); // the blocks layer is still the current one
}

void ImportaProgetto::copiaFileLayer(qint64 oldId, qint64 newId)
{
    const QString sourceName = settecifre(oldId) + QLatin1String(clsGRAVIK::kSuffixLoc);
    const QString targetBase = baseProvvisoria(newId) + QLatin1String(clsGRAVIK::kSuffixLoc);
    for (const char* extension : {".dbf", ".ndx"}) {
        const QString from = import_sorgente::trovaFile(sourceFolder_, sourceName + QLatin1String(extension));
        if (from.isEmpty())
            continue; // a layer without rooms drawn
        const QString to = targetBase + QLatin1String(extension);
        QFile existing(to);
        if (existing.exists() && !existing.remove())
            throw ErroreImport(codici_import::fileNonSostituito, {QDir::toNativeSeparators(to)},
                               existing.errorString());
        QFile original(from);
        if (!original.copy(to))
            throw ErroreImport(codici_import::fileNonCopiato,
                               {QDir::toNativeSeparators(from), QDir::toNativeSeparators(to)},
                               original.errorString());
        // The copy takes the source's permissions; a layer of ours must stay writable even
        // when it came from a read-only folder.
        QFile copied(to);
        copied.setPermissions(copied.permissions() | QFileDevice::WriteOwner | QFileDevice::WriteUser);
    }
}

ImportaProgetto::Esito ImportaProgetto::confermaFile(dao::Database& target, const QString& code)
{
    // A program ended from here on has its files named when it starts again.
    CopieInterrotte::passo("commesso");
    try {
        cad_.schema->NewDrawing(); // written and released: nothing writes the files again
    } catch (const std::exception& error) {
        motivo_.codice = codici_import::erroreDatabase;
        motivo_.dettaglio = QString::fromUtf8(error.what());
    }
    // A file of another layer once under the same ID gives way; a file the import did not
    // write does not stay under the new layer's name.
    QString inTheWay;
    for (qint64 id : nuoviId_) {
        const QStringList written = fileInsieme(baseProvvisoria(id));
        const QStringList named = fileInsieme(baseLayer(id));
        for (qsizetype i = 0; i < named.size() && inTheWay.isEmpty(); ++i) {
            QFile::remove(named[i]);
            if (QFile::exists(written[i]) && !QFile::rename(written[i], named[i]))
                inTheWay = named[i];
        }
    }
    if (inTheWay.isEmpty() && motivo_.codice.isEmpty()) {
        nuoviId_.clear();
        return Esito::Importato;
    }
    // A layer whose files cannot take their names would open empty: the import is taken back
    // whole, its rows and its files, and the user is told which file stood in the way.
    if (motivo_.codice.isEmpty()) {
        motivo_.codice = codici_import::fileNonSostituito;
        motivo_.valori = {QDir::toNativeSeparators(inTheWay)};
    }
    try {
        dao::Transaction undo(target);
        for (const char* table : {"UInterne", "Locali", "Layers", "Progetti"})
            target.Execute(QStringLiteral("DELETE FROM %1 WHERE codProgetto = ?").arg(QLatin1String(table)),
                           {code});
        undo.Commit();
    } catch (const std::exception& error) {
        // The rows stay in: the files keep the names they wait under, and the next start of
        // the program gives them their layers' names (CopieInterrotte.h).
        motivo_.dettaglio = QString::fromUtf8(error.what());
        motivo_.valori = {QDir::toNativeSeparators(inTheWay)};
        motivo_.codice = codici_import::fileInSospeso;
        nuoviId_.clear();
        return Esito::ImportatoSenzaFile;
    }
    eliminaFileCreati();
    return Esito::Fallito;
}

void ImportaProgetto::eliminaFileCreati()
{
    // What the files held is not wanted: nothing is written, and no file stays bound to be
    // written again later.
    cad_.schema->DiscardDrawing();
    QStringList left;
    for (qint64 id : nuoviId_)
        for (const QString& base : {baseProvvisoria(id), baseLayer(id)})
            for (const QString& file : fileInsieme(base))
                if (QFile::exists(file) && !QFile::remove(file))
                    left << QDir::toNativeSeparators(file);
    motivo_.fileRimasti = left;
    nuoviId_.clear();
}

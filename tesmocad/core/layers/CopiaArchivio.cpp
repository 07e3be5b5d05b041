#include "core/layers/CopiaArchivio.h"

#include "core/CopieInterrotte.h"
#include "dao/dao.h"
#include "drawing/clsGRAVIK.h"
#include "drawing/layer/LayerStore.h"
#include "drawing/layer/clsLayer.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <stdexcept>

namespace
{

constexpr const char* kTabelleLayer[] = {"Layers", "RetiCB", "RetiTL", "UInterne", "UEsterne",
                                         "Locali", "Pipe",   "Climb",  "Giunti"};

// The ending of a copied file until the copy is confirmed.
constexpr const char* kProvvisorio = ".copia";

std::runtime_error erroreFile(const QString& testo, const QString& file)
{
    return std::runtime_error(testo.arg(QDir::toNativeSeparators(file)).toStdString());
}

} // namespace

namespace CopiaArchivio
{

std::span<const char* const> tabelleLayer()
{
    return kTabelleLayer;
}

QList<QPair<int, int>> copiaRighe(dao::Database& db, const QString& tabella, const QString& filtro,
                                  const QVariantList& parametri, const QString& colonna,
                                  const QVariant& valore)
{
    // The columns written: all but the autonumber, in the table's order.
    QStringList colonne;
    QString chiave;
    int colonnaCodice = -1;
    for (const dao::FieldInfo& campo : db.Fields(tabella)) {
        if (campo.autoIncrement) {
            chiave = campo.name;
            continue;
        }
        if (campo.name.compare(colonna, Qt::CaseInsensitive) == 0)
            colonnaCodice = static_cast<int>(colonne.size());
        colonne.append(campo.name);
    }
    if (colonnaCodice < 0)
        throw dao::Error(QStringLiteral("%1 has no column %2").arg(tabella, colonna));

    QStringList segnaposti;
    for (qsizetype i = 0; i < colonne.size(); ++i)
        segnaposti.append(QStringLiteral("?"));
    const QString inserimento =
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(tabella, colonne.join(QStringLiteral(", ")), segnaposti.join(QStringLiteral(", ")));
    // Rows keep the order in which they were written: the layer loads objects into their
    // slots in that order.
    auto origine = db.OpenRecordset(QStringLiteral("SELECT %1%2 FROM %3 WHERE %4 ORDER BY rowid")
                                        .arg(chiave.isEmpty() ? QString() : chiave + QStringLiteral(", "),
                                             colonne.join(QStringLiteral(", ")), tabella, filtro),
                                    parametri);
    const int primoValore = chiave.isEmpty() ? 0 : 1;

    QList<QPair<int, int>> ids;
    for (; !origine->EOF_(); origine->MoveNext()) {
        QVariantList valori;
        for (int i = 0; i < colonne.size(); ++i)
            valori.append(i == colonnaCodice ? valore : origine->Value(primoValore + i));
        db.Execute(inserimento, valori);
        if (!chiave.isEmpty()) {
            const int nuovo =
                db.OpenRecordset(QStringLiteral("SELECT last_insert_rowid()"))->Value(0).toInt();
            ids.append({origine->Value(0).toInt(), nuovo});
        }
    }
    return ids;
}

CopiaFile::CopiaFile(QString cartella) : cartella_(std::move(cartella)) {}

CopiaFile::~CopiaFile()
{
    for (const QString& file : fatti_)
        QFile::remove(file + QLatin1String(kProvvisorio));
}

void CopiaFile::conferma()
{
    // The rows are committed: the copies take their layer names. A copy cut short before
    // (the program killed) left only files that no layer is named by; one cut short from here
    // on is finished when the program starts again.
    CopieInterrotte::passo("commesso");
    QStringList nonRinominati;
    for (const QString& file : fatti_) {
        QFile::remove(file);
        if (!QFile::rename(file + QLatin1String(kProvvisorio), file))
            nonRinominati.append(file);
    }
    fatti_.clear();
    if (!nonRinominati.isEmpty())
        throw erroreFile(QStringLiteral("%1 could not be given its name"), nonRinominati.front());
}

void CopiaFile::copiaInsieme(int daId, int aId)
{
    const QDir cartella(cartella_);
    const QString da = clsLayer::nomeFileLayer(daId);
    const QString a = clsLayer::nomeFileLayer(aId);

    const QStringList rimasti = LayerStore::deleteFileSet(cartella.filePath(a), nullptr);
    if (!rimasti.isEmpty())
        throw erroreFile(QStringLiteral("%1 is in the way of the copy and cannot be removed"),
                         rimasti.front());

    // The source files by their names in lower case: names are written as the engine wrote them.
    QHash<QString, QString> presenti;
    for (const QString& nome : cartella.entryList({da + QLatin1Char('*')}, QDir::Files | QDir::Hidden))
        presenti.insert(nome.toLower(), nome);

    for (const char* suffisso : clsGRAVIK::fileSuffixes()) {
        for (const char* estensione : {".dbf", ".ndx"}) {
            const QString nome = da + QLatin1String(suffisso) + QLatin1String(estensione);
            const auto trovato = presenti.constFind(nome.toLower());
            if (trovato == presenti.constEnd())
                continue;
            const QString origine = cartella.filePath(*trovato);
            const QString destinazione =
                cartella.filePath(a + QLatin1String(suffisso) + QLatin1String(estensione));
            // Under a name no layer has until the copy is confirmed.
            const QString provvisorio = destinazione + QLatin1String(kProvvisorio);
            QFile::remove(provvisorio);
            if (!QFile::copy(origine, provvisorio))
                throw erroreFile(QStringLiteral("%1 could not be copied"), origine);
            fatti_.append(destinazione);
        }
    }
}

} // namespace CopiaArchivio

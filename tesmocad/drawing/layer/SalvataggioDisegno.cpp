#include "drawing/layer/SalvataggioDisegno.h"

#include "dao/dao.h"
#include "drawing/clsGRAVIK.h"
#include "grvocx/grvocx.h"
#include "grvocx/layer_file.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <filesystem>
#include <stdexcept>

namespace
{

namespace fs = std::filesystem;

const QString kNota = QStringLiteral(".salva");
const QString kScritto = QStringLiteral("-salva");

SalvataggioDisegno::OsservatorePassi osservatore = nullptr;

void passo(const char* nome)
{
    if (osservatore)
        osservatore(nome);
}

// The note holds at most a fingerprint and a line per file of the set.
constexpr qint64 kNotaMassima = 4096;

QStringList estensioni()
{
    return {QStringLiteral(".dbf"), QStringLiteral(".ndx")};
}

void rimuoviScritti(const QString& base, const QStringList& suffissi)
{
    for (const QString& suffisso : suffissi)
        for (const QString& ext : estensioni())
            QFile::remove(base + suffisso + kScritto + ext);
}

// Puts the written files of each suffix in place; a file already moved (a move cut short
// before) is not looked for again.
void mettiAlPosto(const QString& base, const QStringList& suffissi)
{
    for (const QString& suffisso : suffissi)
        for (const QString& ext : estensioni()) {
            const QString scritto = base + suffisso + kScritto + ext;
            if (!QFileInfo(scritto).isFile())
                continue;
            std::error_code ec;
            fs::rename(fs::path(scritto.toStdString()), fs::path((base + suffisso + ext).toStdString()), ec);
            if (ec)
                throw std::runtime_error("cannot put " + scritto.toStdString() +
                                         " in place: " + ec.message());
            passo("spostato");
        }
}

struct Nota {
    QByteArray impronta;
    QStringList suffissi;
};

std::optional<Nota> leggiNota(const QString& base)
{
    QFile file(base + kNota);
    if (!QFileInfo(file.fileName()).isFile() || file.size() > kNotaMassima || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QList<QByteArray> righe = file.readAll().split('\n');
    Nota nota;
    nota.impronta = QByteArray::fromHex(righe.value(0));
    // Only the suffixes of the sheet are taken: the note names no other file.
    for (int i = 1; i < righe.size(); ++i)
        for (const char* suffisso : clsGRAVIK::fileSuffixes())
            if (righe[i] == suffisso)
                nota.suffissi << QString::fromLatin1(suffisso);
    return nota;
}

} // namespace

namespace SalvataggioDisegno
{

QByteArray impronta(dao::Database& db, const QString& codProgetto, const QString& codLayer)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const char* table : {"UInterne", "RetiCB", "RetiTL", "Locali"}) {
        hash.addData(QByteArrayView(table));
        auto rs = db.OpenRecordset(
            QStringLiteral("SELECT * FROM %1 WHERE codProgetto = ? AND codLayer = ? ORDER BY ID")
                .arg(QLatin1String(table)),
            {codProgetto, codLayer});
        const int id = rs->FieldIndex(QStringLiteral("ID"));
        for (; !rs->EOF_(); rs->MoveNext()) {
            hash.addData(QByteArrayView("\x1e"));
            // Every value but the key, which every save makes anew.
            for (int f = 0; f < rs->FieldCount(); ++f) {
                if (f == id)
                    continue;
                const QVariant value = rs->Value(f);
                hash.addData(value.isNull() ? QByteArray("\x1f-") : "\x1f" + value.toString().toUtf8());
            }
        }
    }
    return hash.result();
}

InAttesa::InAttesa(grvocx::Grvocx& engine, const QString& base, const std::function<QByteArray()>& impronta,
                   const QList<int>& soli)
    : engine_(engine), base_(base)
{
    try {
        for (int number : engine.layerNumbers()) {
            if (!soli.isEmpty() && !soli.contains(number))
                continue;
            const grvocx::DrawingLayer* layer = engine.layer(number);
            if (!layer || !layer->bound() || !layer->dirty())
                continue;
            for (const char* suffisso : clsGRAVIK::fileSuffixes()) {
                if (layer->base() != fs::path((base + QLatin1String(suffisso)).toStdString()))
                    continue;
                suffissi_ << QString::fromLatin1(suffisso);
                layers_ << number;
                grvocx::writeLayerFile((base + QLatin1String(suffisso) + kScritto).toStdString(),
                                       layer->records());
            }
        }
        if (suffissi_.isEmpty())
            return;
        passo("scritti");
        QSaveFile nota(base + kNota);
        QByteArray testo = impronta().toHex();
        for (const QString& suffisso : suffissi_)
            testo += '\n' + suffisso.toLatin1();
        if (!nota.open(QIODevice::WriteOnly) || nota.write(testo) != testo.size() || !nota.commit())
            throw std::runtime_error("cannot write " + (base + kNota).toStdString() + ": " +
                                     nota.errorString().toStdString());
        passo("nota");
    } catch (...) {
        QFile::remove(base + kNota);
        rimuoviScritti(base, suffissi_);
        throw;
    }
}

InAttesa::~InAttesa()
{
    if (fatto_ || suffissi_.isEmpty())
        return;
    QFile::remove(base_ + kNota);
    rimuoviScritti(base_, suffissi_);
}

void InAttesa::rendiEffettivo()
{
    fatto_ = true;
    if (suffissi_.isEmpty())
        return;
    passo("commesso");
    mettiAlPosto(base_, suffissi_);
    for (int number : layers_)
        engine_.MarkWritten(number);
    QFile::remove(base_ + kNota);
    passo("fatto");
}

Ripresa riprendi(dao::Database& db, const QString& codProgetto, const QString& codLayer, const QString& base)
{
    const std::optional<Nota> nota = leggiNota(base);
    if (!nota) {
        // Files written without their note: the save stopped before the note was complete,
        // so before its commit.
        rimuoviScritti(base, [] {
            QStringList all;
            for (const char* suffisso : clsGRAVIK::fileSuffixes())
                all << QString::fromLatin1(suffisso);
            return all;
        }());
        return Ripresa::Nessuna;
    }
    const bool commesso = nota->impronta == impronta(db, codProgetto, codLayer);
    if (commesso)
        mettiAlPosto(base, nota->suffissi);
    else
        rimuoviScritti(base, nota->suffissi);
    QFile::remove(base + kNota);
    return commesso ? Ripresa::Completata : Ripresa::Annullata;
}

void osservaPassi(OsservatorePassi nuovo)
{
    osservatore = nuovo;
}

QStringList fileDiLavoro(const QString& base)
{
    QStringList files{base + kNota};
    for (const char* suffisso : clsGRAVIK::fileSuffixes())
        for (const QString& ext : estensioni())
            files << base + QLatin1String(suffisso) + kScritto + ext;
    return files;
}

} // namespace SalvataggioDisegno

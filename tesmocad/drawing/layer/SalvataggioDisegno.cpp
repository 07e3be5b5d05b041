/*
 * Saves a layer's drawing files in step with the database rows. InAttesa writes each dirty table
 * beside its file, either whole or as an in-place edit. It then writes a note holding a
 * fingerprint of the rows and one line per table. rendiEffettivo puts those files in place and
 * removes the note. If it is never called, the destructor drops them. At the next opening,
 * riprendi reads a leftover note and compares its fingerprint with the rows. It then either
 * finishes the move or drops the files. Each step is reported by name to an observer set through
 * osservaPassi.
 */
#include "drawing/layer/SalvataggioDisegno.h"

#include "dao/dao.h"
#include "drawing/clsGRAVIK.h"
#include "grvocx/error.h"
#include "grvocx/grvocx.h"
#include "grvocx/layer_file.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace
{

namespace fs = std::filesystem;

// The note is base + ".salva". kScritto goes between a table's suffix and its extension, so base
// L0000012 with suffix S writes L0000012S-salva.dbf and L0000012S-salva.ndx.
const QString kNota = QStringLiteral(".salva");
const QString kScritto = QStringLiteral("-salva");

// Null unless osservaPassi sets one. passo then reports "scritti", "nota", "commesso", "spostato"
// and "fatto" as each is reached.
SalvataggioDisegno::OsservatorePassi osservatore = nullptr;

void passo(const char* nome)
{
    if (osservatore)
        osservatore(nome);
}

// The note holds a fingerprint, the keys of the rooms' rows it covers and a line per file of
// the set, with the numbers of the records of an edit: a note longer than these can hold is
// not one.
constexpr qint64 kNotaMassima = 1 << 20;
// An edit of a table in place holds at most these records; a larger change writes it whole.
constexpr size_t kModificaMassima = 10'000;
// The line of the note that lists the keys of the rooms' rows the fingerprint covers.
const QByteArray kRigheLocali = QByteArrayLiteral("#L");

// The first space-separated word of a note line is the table suffix. A line for a whole table
// holds nothing else.
QString suffissoDi(const QString& riga)
{
    return riga.section(QLatin1Char(' '), 0, 0);
}

QStringList suffissiDi(const QStringList& righe)
{
    QStringList suffissi;
    for (const QString& riga : righe)
        suffissi << suffissoDi(riga);
    return suffissi;
}

QStringList estensioni()
{
    return {QStringLiteral(".dbf"), QStringLiteral(".ndx")};
}

// Missing files are ignored, so this can run on suffixes that were never written.
void rimuoviScritti(const QString& base, const QStringList& suffissi)
{
    for (const QString& suffisso : suffissi)
        for (const QString& ext : estensioni())
            QFile::remove(base + suffisso + kScritto + ext);
}

// The edit of the table of `base` + suffix that the note's line and the file written beside
// describe; nothing when the line names no edit. Throws std::runtime_error for a line or file
// that do not match.
std::optional<grvocx::TableEdit> modificaScritta(const QString& base, const QString& riga)
{
    // Line form: suffix, then "+" with the count of records the table held before, then one record
    // number per record of the written file, in file order. For "S +120 5 121", recordsBefore is
    // 120. Record 5 takes the file's first record and 121 its second.
    const QStringList parti = riga.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parti.size() < 2 || !parti[1].startsWith(QLatin1Char('+')))
        return std::nullopt;
    const auto fail = [&] {
        return std::runtime_error("the change of " + (base + parti[0]).toStdString() +
                                  " left by a save does not match its note");
    };
    bool ok = false;
    grvocx::TableEdit edit;
    edit.recordsBefore = parti[1].mid(1).toUInt(&ok);
    if (!ok)
        throw fail();
    const grvocx::LayerFileContent scritto =
        grvocx::readLayerFile((base + parti[0] + kScritto).toStdString());
    // If the written file holds more or fewer records than the line lists, the whole line fails.
    // No record is paired with a wrong number.
    if (scritto.records.size() != size_t(parti.size() - 2))
        throw fail();
    for (qsizetype i = 2; i < parti.size(); ++i) {
        const uint32_t numero = parti[i].toUInt(&ok);
        if (!ok)
            throw fail();
        edit.records.emplace_back(numero, scritto.records[size_t(i - 2)]);
    }
    return edit;
}

// Puts the written files of each line's suffix in place, or writes the edit they hold into the
// table; a file already moved or written (a move cut short before) is not looked for again.
void mettiAlPosto(const QString& base, const QStringList& righe)
{
    for (const QString& riga : righe) {
        const QString suffisso = suffissoDi(riga);
        // A line with '+' is written into the table in place. Any other line replaces the table's
        // files by renaming.
        if (riga.contains(QLatin1Char('+'))) {
            // A missing written .dbf means an earlier run already wrote this edit and removed its
            // files, so the edit is not written twice.
            if (!QFileInfo(base + suffisso + kScritto + QStringLiteral(".dbf")).isFile())
                continue;
            try {
                if (const auto edit = modificaScritta(base, riga))
                    grvocx::editLayerFile((base + suffisso).toStdString(), *edit);
            } catch (const grvocx::GrvocxError& e) {
                // Engine errors leave here as std::runtime_error, like every other failure of the
                // move.
                throw std::runtime_error(e.what());
            }
            // The written files are removed only after the edit is in the table. If anything
            // throws, they stay for a later riprendi.
            rimuoviScritti(base, {suffisso});
            passo("spostato");
            continue;
        }
        for (const QString& ext : estensioni()) {
            const QString scritto = base + suffisso + kScritto + ext;
            if (!QFileInfo(scritto).isFile())
                continue;
            std::error_code ec;
            // The rename replaces the table's file. An extension already moved fails the check
            // above, so a run cut between .dbf and .ndx resumes with .ndx.
            fs::rename(fs::path(scritto.toStdString()), fs::path((base + suffisso + ext).toStdString()), ec);
            if (ec)
                throw std::runtime_error("cannot put " + scritto.toStdString() +
                                         " in place: " + ec.message());
            passo("spostato");
        }
    }
}

struct Nota {
    QByteArray impronta;
    QStringList righe;
    std::optional<QList<int>> locali;
};

std::optional<Nota> leggiNota(const QString& base)
{
    QFile file(base + kNota);
    // A note that is missing, unreadable or larger than 1 MiB (1 << 20 bytes) gives nullopt.
    // riprendi treats that as no note at all.
    if (!QFileInfo(file.fileName()).isFile() || file.size() > kNotaMassima || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QList<QByteArray> righe = file.readAll().split('\n');
    Nota nota;
    nota.impronta = QByteArray::fromHex(righe.value(0));
    // Only the suffixes of the sheet are taken: the note names no other file.
    for (int i = 1; i < righe.size(); ++i) {
        const QList<QByteArray> parti = righe[i].split(' ');
        // The "#L" line switches the fingerprint to the listed rooms' rows. One id that is not a
        // number rejects the whole note.
        if (parti[0] == kRigheLocali) {
            QList<int> ids;
            for (int k = 1; k < parti.size(); ++k) {
                bool ok = false;
                ids << parti[k].toInt(&ok);
                if (!ok)
                    return std::nullopt;
            }
            nota.locali = ids;
            continue;
        }
        // Lines whose first word is no known suffix, empty lines included, are dropped.
        for (const char* suffisso : clsGRAVIK::fileSuffixes())
            if (parti[0] == suffisso)
                nota.righe << QString::fromLatin1(righe[i]);
    }
    return nota;
}

} // namespace

namespace SalvataggioDisegno
{

// SHA-256 over four tables in a fixed order, each named before its rows. Rows of the project and
// layer come in ID order, with 0x1e before each row and 0x1f before each value; a null adds '-'
// after its 0x1f. A value changed, or a row added or removed, changes the result.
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

// The ids are a copy, sorted and with duplicates removed. {7, 3, 7} therefore hashes as 3, then 7.
// Unlike impronta, each row's id and every field go in. A row that is gone adds 0x1d, so deleting
// a room still changes the result.
QByteArray improntaLocali(dao::Database& db, QList<int> ids)
{
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArrayView("Locali"));
    for (int id : ids) {
        hash.addData(QByteArrayView("\x1e"));
        hash.addData(QByteArray::number(id));
        auto rs = db.OpenRecordset(QStringLiteral("SELECT * FROM Locali WHERE ID = ?"), {id});
        if (rs->EOF_()) {
            hash.addData(QByteArrayView("\x1d"));
            continue;
        }
        for (int f = 0; f < rs->FieldCount(); ++f) {
            const QVariant value = rs->Value(f);
            hash.addData(value.isNull() ? QByteArray("\x1f-") : "\x1f" + value.toString().toUtf8());
        }
    }
    return hash.result();
}

InAttesa::InAttesa(grvocx::Grvocx& engine, const QString& base, dao::Database& db, const Ambito& ambito,
                   const QList<int>& soli)
    : engine_(engine), base_(base)
{
    try {
        // Only layers listed in `soli`, when it is not empty, are taken. Of those, only bound,
        // dirty layers whose base path is base + a known suffix.
        for (int number : engine.layerNumbers()) {
            if (!soli.isEmpty() && !soli.contains(number))
                continue;
            const grvocx::DrawingLayer* layer = engine.layer(number);
            if (!layer || !layer->bound() || !layer->dirty())
                continue;
            for (const char* suffisso : clsGRAVIK::fileSuffixes()) {
                const QString tabella = base + QLatin1String(suffisso);
                if (layer->base() != fs::path(tabella.toStdString()))
                    continue;
                suffissi_ << QString::fromLatin1(suffisso);
                layers_ << number;
                // The records changed and added, when the table on disk is the one they change.
                const std::optional<grvocx::TableEdit> edit = layer->editSinceWritten();
                // The edit is kept only when it holds at most 10,000 records and the table on disk
                // still has the recordsBefore count it was made against. Otherwise all the layer's
                // records are written, under a line holding the suffix alone.
                if (edit && edit->records.size() <= kModificaMassima &&
                    grvocx::editableRecordCount(tabella.toStdString()) == edit->recordsBefore) {
                    std::vector<grvocx::Record> records;
                    records.reserve(edit->records.size());
                    QString riga =
                        QStringLiteral("%1 +%2").arg(QLatin1String(suffisso)).arg(edit->recordsBefore);
                    for (const auto& [numero, record] : edit->records) {
                        records.push_back(record);
                        riga += QLatin1Char(' ') + QString::number(numero);
                    }
                    grvocx::writeLayerFile((tabella + kScritto).toStdString(), records);
                    righe_ << riga;
                } else {
                    grvocx::writeLayerFile((tabella + kScritto).toStdString(), layer->records());
                    righe_ << QString::fromLatin1(suffisso);
                }
            }
        }
        // With nothing dirty, no file and no note are written, and rendiEffettivo and the
        // destructor do nothing.
        if (suffissi_.isEmpty())
            return;
        passo("scritti");
        // QSaveFile replaces the note only on commit, so leggiNota finds a complete note or none.
        QSaveFile nota(base + kNota);
        // This fingerprint of the rows as they stand now is what riprendi later compares with the
        // rows it finds.
        QByteArray testo = (ambito.locali ? improntaLocali(db, *ambito.locali)
                                          : impronta(db, ambito.codProgetto, ambito.codLayer))
                               .toHex();
        if (ambito.locali) {
            testo += '\n' + kRigheLocali;
            for (int id : *ambito.locali)
                testo += ' ' + QByteArray::number(id);
        }
        for (const QString& riga : righe_)
            testo += '\n' + riga.toLatin1();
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
    // Without rendiEffettivo, the written files and the note go, and the tables keep what they
    // held.
    if (fatto_ || suffissi_.isEmpty())
        return;
    QFile::remove(base_ + kNota);
    rimuoviScritti(base_, suffissi_);
}

void InAttesa::rendiEffettivo()
{
    // Set before the move. If putting the files in place throws, the destructor leaves the note
    // and the files for riprendi.
    fatto_ = true;
    if (suffissi_.isEmpty())
        return;
    passo("commesso");
    mettiAlPosto(base_, righe_);
    // The layers count as written only after every file of theirs is in place.
    for (int number : layers_)
        engine_.MarkWritten(number);
    // Removed last. A stop before this point leaves the note, and riprendi finishes the move when
    // the rows still match.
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
    // A matching fingerprint means the rows hold what the save was made with, so its files are put
    // in place (Completata). Otherwise they are dropped (Annullata). If the move throws, the note
    // is not removed.
    const bool commesso = nota->impronta == (nota->locali ? improntaLocali(db, *nota->locali)
                                                          : impronta(db, codProgetto, codLayer));
    if (commesso)
        mettiAlPosto(base, nota->righe);
    else
        rimuoviScritti(base, suffissiDi(nota->righe));
    QFile::remove(base + kNota);
    return commesso ? Ripresa::Completata : Ripresa::Annullata;
}

void osservaPassi(OsservatorePassi nuovo)
{
    osservatore = nuovo;
}

QStringList fileDiLavoro(const QString& base)
{
    // The note plus the .dbf and .ndx written file of every suffix: everything a save can leave
    // beside the set.
    QStringList files{base + kNota};
    for (const char* suffisso : clsGRAVIK::fileSuffixes())
        for (const QString& ext : estensioni())
            files << base + QLatin1String(suffisso) + kScritto + ext;
    return files;
}

} // namespace SalvataggioDisegno

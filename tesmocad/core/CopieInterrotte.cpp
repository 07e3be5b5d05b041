#include "core/CopieInterrotte.h"

#include "dao/dao.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace
{

CopieInterrotte::OsservatorePassi osservatore = nullptr;

} // namespace

QStringList RiprendiCopieInterrotte(const QString& progetti, dao::Database& db)
{
    // The names the copies and the import give their files until they are confirmed: the
    // layer's ID, and the name the file takes then after "L" and the ID.
    static const QRegularExpression lasciati(
        QStringLiteral("^L(-?[0-9]{7})(?:(_[^/]*\\.(?:dbf|ndx))\\.copia|~import(_[^/]*\\.(?:dbf|ndx)))$"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList nonRipresi;
    const QDir cartella(progetti);
    for (const QFileInfo& file : cartella.entryInfoList(QDir::Files | QDir::System | QDir::Hidden)) {
        const QRegularExpressionMatch trovato = lasciati.match(file.fileName());
        if (!trovato.hasMatch())
            continue;
        const QString id = trovato.captured(1);
        const QString resto = trovato.captured(2).isEmpty() ? trovato.captured(3) : trovato.captured(2);
        bool committato = false;
        try {
            committato =
                !db.OpenRecordset(QStringLiteral("SELECT ID FROM Layers WHERE ID = ?"), {id.toLongLong()})
                     ->EOF_();
        } catch (const std::exception&) {
            // Whether its rows are in cannot be told: the file waits for a start that can.
            nonRipresi.append(file.absoluteFilePath());
            continue;
        }
        const QString nome = cartella.filePath(QStringLiteral("L") + id + resto);
        // A file under the layer's name was not written by this copy: the copy removed every
        // file of the set before it wrote its own.
        if (committato && !QFileInfo::exists(nome)) {
            if (!QFile::rename(file.absoluteFilePath(), nome))
                nonRipresi.append(file.absoluteFilePath());
        } else if (!QFile::remove(file.absoluteFilePath()))
            nonRipresi.append(file.absoluteFilePath());
    }
    return nonRipresi;
}

namespace CopieInterrotte
{

void osservaPassi(OsservatorePassi nuovo)
{
    osservatore = nuovo;
}

void passo(const char* nome)
{
    if (osservatore)
        osservatore(nome);
}

} // namespace CopieInterrotte

#include "core/CopieInterrotte.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

QStringList RimuoviCopieInterrotte(const QString& progetti)
{
    // The names the copies and the import give their files until they are confirmed.
    static const QRegularExpression lasciati(
        QStringLiteral("^L-?[0-9]{7}(_[^/]*\\.(dbf|ndx)\\.copia|~import_[^/]*\\.(dbf|ndx))$"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList nonRimossi;
    const QDir cartella(progetti);
    for (const QFileInfo& file : cartella.entryInfoList(QDir::Files | QDir::System | QDir::Hidden)) {
        if (!lasciati.match(file.fileName()).hasMatch())
            continue;
        if (!QFile::remove(file.absoluteFilePath()))
            nonRimossi.append(file.absoluteFilePath());
    }
    return nonRimossi;
}

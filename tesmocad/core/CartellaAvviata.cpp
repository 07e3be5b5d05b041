/*
 * Picks the folder of the started path when it leads to the running program, else the resolved
 * program's folder.
 */
#include "core/CartellaAvviata.h"

#include <QDir>
#include <QFileInfo>

QString CartellaAvviata(const QString& argv0, const QString& programma)
{
    const QFileInfo reale(programma);
    if (argv0.contains(QLatin1Char('/'))) {
        const QFileInfo avviato(QDir::cleanPath(QDir::current().absoluteFilePath(argv0)));
        const QString canonico = avviato.canonicalFilePath();
        // An empty canonical path means argv0 names no existing file.
        if (!canonico.isEmpty() && canonico == reale.canonicalFilePath())
            return avviato.absolutePath();
    }
    return reale.absolutePath();
}

/*
 * Joins folder and relative path, turns every '\' into '/', then cleans.
 */
#include "core/AppPaths.h"

#include <QDir>

QString AppPath(const QString& folder, const QString& relative)
{
    QString joined = folder + '/' + relative;
    joined.replace('\\', '/');
    return QDir::cleanPath(joined);
}

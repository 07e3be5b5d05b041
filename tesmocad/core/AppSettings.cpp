/*
 * Reads five strings from the application folder's INI file into one process-wide store, which
 * plain getters then hand out.
 */
#include "core/AppSettings.h"

#include "core/AppPaths.h"

#include <QSettings>

namespace
{

struct Values {
    QString textsPassword;
    QString productTextsPassword;
    QString projectsPassword;
    QString brandWebSite;
    QString makerWebSite;
};

// Created on first use and shared by Load and every getter, so each getter returns an empty string
// until Load has run.
Values& values()
{
    static Values v;
    return v;
}

} // namespace

namespace AppSettings
{

void Load(const QString& applicationFolder)
{
    // A key missing from the file yields an empty string, and every field is overwritten, so
    // calling Load again rereads the file whole.
    QSettings ini(AppPath(applicationFolder, QStringLiteral("tesmocad.ini")), QSettings::IniFormat);
    Values& v = values();
    v.textsPassword = ini.value(QStringLiteral("Databases/TextsPassword")).toString();
    v.productTextsPassword = ini.value(QStringLiteral("Databases/ProductTextsPassword")).toString();
    v.projectsPassword = ini.value(QStringLiteral("Databases/ProjectsPassword")).toString();
    v.brandWebSite = ini.value(QStringLiteral("Web/Brand")).toString();
    v.makerWebSite = ini.value(QStringLiteral("Web/Maker")).toString();
}

QString TextsPassword()
{
    return values().textsPassword;
}
QString ProductTextsPassword()
{
    return values().productTextsPassword;
}
QString ProjectsPassword()
{
    return values().projectsPassword;
}
QString BrandWebSite()
{
    return values().brandWebSite;
}
QString MakerWebSite()
{
    return values().makerWebSite;
}

} // namespace AppSettings

// The program's settings, read from "tesmocad.ini" in the application folder (the program
// reads no registry, environment or command line). Database passwords live here rather
// than in the code; the databases themselves need none, so a missing value is harmless.
#pragma once

#include <QString>

namespace AppSettings
{

// Reads the settings file of the application folder; missing keys keep their defaults.
void Load(const QString& applicationFolder);

QString TextsPassword();        // connect password of the texts database
QString ProductTextsPassword(); // the second password the product descriptions use
QString ProjectsPassword();     // connect password of the project database
QString BrandWebSite();         // opened from the start page's brand texts
QString MakerWebSite();         // opened from the maker's logo

} // namespace AppSettings

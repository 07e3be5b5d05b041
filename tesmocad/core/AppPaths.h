// Every file of the program lies below the application folder. Paths are written as the
// program names them ("Progetti\Progetti.mdb", "\Archivi\Testi.mdb") and turned into
// file-system paths here, in one place, because Linux names are case-sensitive and use '/'.
#pragma once

#include <QString>

// `folder` is the application folder, ending in a separator; `relative` may use '\' or '/'
// and may begin with a separator. Doubled separators count as one.
QString AppPath(const QString& folder, const QString& relative);

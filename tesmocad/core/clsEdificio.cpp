#include "core/clsEdificio.h"

#include "core/AppPaths.h"
#include "dao/dao.h"

clsEdificio::clsEdificio(const QString& applicationFolder)
    : db_(dao::OpenDatabase(AppPath(applicationFolder, QStringLiteral("Progetti\\Progetti.mdb"))))
{
}

clsEdificio::~clsEdificio() = default;

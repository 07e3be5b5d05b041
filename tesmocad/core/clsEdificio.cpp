#include "core/clsEdificio.h"

#include "core/AppPaths.h"
#include "core/projects/clsProgetti.h"
#include "dao/dao.h"

clsEdificio::clsEdificio(const QString& applicationFolder)
    : prj(std::make_unique<clsProgetti>(applicationFolder)),
      db_(dao::OpenDatabase(AppPath(applicationFolder, QStringLiteral("Progetti\\Progetti.mdb"))))
{
}

clsEdificio::~clsEdificio() = default;

void clsEdificio::setProgetto(const QString& code)
{
    codProgetto = code;
    prj->loadDatiProgetto(code, datiProgetto);
}

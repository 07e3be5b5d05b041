// The building: the open project with its layers. This is its start-up part: the
// connection to the project database that it keeps for the whole run.
#pragma once

#include "core/projects/clsDatiProgetto.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace dao {
class Database;
}
class clsProgetti;

class clsEdificio {
public:
    // Opens "Progetti\Progetti.mdb" below the application folder; a missing database is a
    // dao::Error naming it.
    explicit clsEdificio(const QString& applicationFolder);
    ~clsEdificio();

    int16_t nLayer = 0;
    // Data of the open project, filled by setProgetto.
    clsDatiProgetto datiProgetto;
    // The building's own project register.
    std::unique_ptr<clsProgetti> prj;
    // Code of the open project; empty until setProgetto.
    QString codProgetto;

    // Makes `code` the open project and reads its data into datiProgetto.
    void setProgetto(const QString& code);

    dao::Database& dbProgetti() const { return *db_; }

private:
    std::shared_ptr<dao::Database> db_;
};

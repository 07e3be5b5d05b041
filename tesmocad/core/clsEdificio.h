// The building: the open project with its layers. This is its start-up part: the
// connection to the project database that it keeps for the whole run.
#pragma once

#include <QString>

#include <cstdint>
#include <memory>

namespace dao {
class Database;
}

class clsEdificio {
public:
    // Opens "Progetti\Progetti.mdb" below the application folder; a missing database is a
    // dao::Error naming it.
    explicit clsEdificio(const QString& applicationFolder);
    ~clsEdificio();

    int16_t nLayer = 0;
    QString codProgetto;

    dao::Database& dbProgetti() const { return *db_; }

private:
    std::shared_ptr<dao::Database> db_;
};

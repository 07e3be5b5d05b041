// The equipment catalogues the unit dialogs choose from, read from the databases of the
// application folder: the fan-coil models ("Archivi\FCM.mdb"), the super-master types
// ("Archivi\Terminali.mdb") and the catalogue entries of each type ("Archivi\SuperMaster.mdb").
// Any number of rows; a missing or unreadable database is a dao::Error naming it.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

struct ModelloFanCoil {
    QString FCM;   // model name
    QString TipFC; // description
    float PfDef = 0;
    float PsDef = 0;
    float PtDef = 0;
};

struct VoceSuperMaster {
    QString Cod;
    QString c1, c2, c3, c4;
    float Prezzo = 0;
};

// The fan-coil models in table order.
std::vector<ModelloFanCoil> leggiModelliFanCoil(const QString& applicationFolder);
// The super-master types in their order: the index of a type is a unit's SuperMaster value.
QStringList leggiTipiSuperMaster(const QString& applicationFolder);
// The catalogue entries of the type named `tipo`, in catalogue order (none for an unknown type).
std::vector<VoceSuperMaster> leggiVociSuperMaster(const QString& applicationFolder, const QString& tipo);

// Notices of the layer and the building that have no code in the texts database: a full slot
// array, a save that did not go through, drawing files that could not be deleted, a layer that
// could not be read. Shown in a message box with the warning icon, in the language of the
// translation service.
#pragma once

#include <QString>
#include <QStringList>

namespace LayerMessages
{

// What the slots hold: "units", "outdoor units", "C-Bus networks", "t-LAN networks".
enum class Slots { Units, OutdoorUnits, CBusNetworks, TLanNetworks };

void slotsFull(Slots kind, int capacity);
void saveFailed(const QString& layerCode, const QString& reason);
void filesNotDeleted(const QStringList& files);
// A layer (project false) or a project whose rows could not be deleted.
void deleteFailed(bool project, const QString& code, const QString& reason);
void loadFailed(const QStringList& layerCodes, const QString& reason);

} // namespace LayerMessages

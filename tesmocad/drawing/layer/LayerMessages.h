// Notices of the layer and the building: a full slot array, a save that did not go through,
// a drawing file not written as its sheet closed, drawing files that could not be deleted, a
// layer that could not be read. Message codes of
// the texts database shown with the warning icon, naming the layer or project; the technical
// cause (`reason`) goes to the log.
#pragma once

#include "drawing/layer/clsLayer.h"

#include <QString>
#include <QStringList>

namespace LayerMessages
{

// What the slots hold: "units", "outdoor units", "C-Bus networks", "t-LAN networks".
enum class Slots { Units, OutdoorUnits, CBusNetworks, TLanNetworks };

void slotsFull(Slots kind);
void saveFailed(const QString& layerCode, const QString& reason);
// A file of the layer's drawing could not be written as its sheet was closed: that file keeps
// what it held, without the changes since it was last written.
void drawingNotWritten(const QString& layerCode, const QString& reason);
void filesNotDeleted(const QStringList& files);
// A layer (project false) or a project whose rows could not be deleted.
void deleteFailed(bool project, const QString& code, const QString& reason);
void loadFailed(const QStringList& layerCodes, const QString& reason);
// The drawing of the layer was brought in line with its saved rows: the user reads, kind by
// kind, how many drawings were drawn again, removed, or could not be drawn from their rows.
void drawingRealigned(const QString& layerCode, const clsLayer::Riallineamento& fatto);
// Those lines, in the user's language.
QString realignmentText(const clsLayer::Riallineamento& fatto);

} // namespace LayerMessages

#include "drawing/layer/LayerMessages.h"

#include "core/Avvisi.h"
#include "forms/dialogs.h"

namespace LayerMessages
{

void slotsFull(Slots kind)
{
    // The capacities stand in the texts: 2000 units, 50 outdoor units, 2000 networks of each kind.
    static const char* const codes[] = {"Avv03", "Avv04", "Avv05", "Avv06"};
    Avviso(QString::fromLatin1(codes[static_cast<size_t>(kind)]));
}

void saveFailed(const QString& layerCode, const QString& reason)
{
    Avviso(QStringLiteral("Avv07"), layerCode, reason);
}

void filesNotDeleted(const QStringList& files)
{
    Avviso(QStringLiteral("Avv08"), files.join(QLatin1Char('\n')));
}

void deleteFailed(bool project, const QString& code, const QString& reason)
{
    Avviso(project ? QStringLiteral("Avv10") : QStringLiteral("Avv09"), code, reason);
}

void loadFailed(const QStringList& layerCodes, const QString& reason)
{
    Avviso(QStringLiteral("Avv11"), layerCodes.join(QStringLiteral(", ")), reason);
}

void drawingRealigned(const QString& layerCode, const QString& what)
{
    Avviso(QStringLiteral("Avv17"), layerCode, what, forms::msg::Information);
}

} // namespace LayerMessages

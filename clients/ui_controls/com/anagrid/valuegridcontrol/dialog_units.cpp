#include "dialog_units.h"

#include "uilib/gdi/device.h"

#include <QFontMetrics>

namespace valuegridcontrol
{

QRect DialogUnitsToPixels(const QFont& font, int x, int y, int width, int height)
{
    const QFontMetrics metrics(font);
    // The average width of the Latin letters, as the base unit is measured.
    const int baseX =
        (metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) /
             26 +
         1) /
        2;
    const int baseY = metrics.height();
    return QRect(x * baseX / 4, y * baseY / 8, width * baseX / 4, height * baseY / 8);
}

QFont DefaultGuiFont()
{
    return uilib::FontFromHandle(HFONT(uilib::GetStockObject(uilib::DEFAULT_GUI_FONT)));
}

} // namespace valuegridcontrol

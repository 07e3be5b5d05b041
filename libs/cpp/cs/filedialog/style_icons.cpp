/*
 * Caches style icons in a function-static vector keyed by style object, icon id, theme name and
 * layout direction. Entries whose style has been destroyed are dropped on each call, and a Qt post
 * routine clears the whole vector when the application object goes.
 */
#include "filedialog/style_icons.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>

#include <algorithm>
#include <vector>

namespace filedialog_icons
{
namespace
{
struct Kept {
    QPointer<QStyle> style; // null once the style is gone: its icons are dropped
    QStyle::StandardPixmap which;
    QString theme;
    Qt::LayoutDirection direction;
    QIcon icon;
};

std::vector<Kept>& KeptIcons()
{
    static std::vector<Kept> kept;
    // The icons' pixmaps go with the application object, not after it at process end.
    static const bool dropAtQuit = [] {
        qAddPostRoutine([] { KeptIcons().clear(); });
        return true;
    }();
    (void)dropAtQuit;
    return kept;
}
} // namespace

QIcon StandardIcon(QStyle* style, QStyle::StandardPixmap which, const QWidget* widget)
{
    if (!style)
        return {};
    // The style-sheet style bypasses the cache entirely.
    if (style->inherits("QStyleSheetStyle"))
        return style->standardIcon(which, nullptr, widget);
    std::vector<Kept>& kept = KeptIcons();
    // Dropping dead entries first means a new style at a reused address cannot match an old entry.
    std::erase_if(kept, [](const Kept& entry) { return entry.style.isNull(); });
    const QString theme = QIcon::themeName();
    const Qt::LayoutDirection direction = QGuiApplication::layoutDirection();
    const auto found = std::find_if(kept.begin(), kept.end(), [&](const Kept& entry) {
        return entry.style == style && entry.which == which && entry.theme == theme &&
               entry.direction == direction;
    });
    if (found != kept.end())
        return found->icon;
    // The widget counts only on the first request for a key; later calls return the cached icon
    // for any widget.
    QIcon icon = style->standardIcon(which, nullptr, widget);
    kept.push_back({style, which, theme, direction, icon});
    return icon;
}
} // namespace filedialog_icons

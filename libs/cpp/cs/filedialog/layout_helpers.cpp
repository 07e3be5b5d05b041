/*
 * Fits extra widgets and windows into a dialog. PlaceBeside finds the layout, at any depth under a
 * parent's layout, that directly holds an existing widget. It then puts the new widget next to it
 * in a box, or into the same cells in a grid. KeepWithin shrinks a window, frame included, to fit
 * an area, never below its minimum size, and then moves it inside.
 */
#include "filedialog/layout_helpers.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QRect>
#include <QWidget>

#include <algorithm>

namespace filedialog_layout
{
namespace
{
// The layout below `root` that holds `widget` directly.
QLayout* HolderOf(QLayout* root, QWidget* widget)
{
    if (!root)
        return nullptr;
    // Only a direct holder matches. Nested layouts are searched depth first, and the first match
    // wins.
    if (root->indexOf(widget) >= 0)
        return root;
    for (int i = 0; i < root->count(); ++i)
        if (QLayout* found = HolderOf(root->itemAt(i)->layout(), widget))
            return found;
    return nullptr;
}
} // namespace

bool PlaceBeside(QWidget* existing, QWidget* added)
{
    if (!existing || !existing->parentWidget())
        return false;
    QLayout* holder = HolderOf(existing->parentWidget()->layout(), existing);
    if (auto* box = qobject_cast<QBoxLayout*>(holder)) {
        box->insertWidget(box->indexOf(existing) + 1, added);
        return true;
    }
    if (auto* grid = qobject_cast<QGridLayout*>(holder)) {
        int row = 0, column = 0, rows = 0, columns = 0;
        grid->getItemPosition(grid->indexOf(existing), &row, &column, &rows, &columns);
        // The added widget takes the very cells of the existing one and shares them, rather than a
        // new cell.
        grid->addWidget(added, row, column, rows, columns);
        return true;
    }
    return false;
}

void KeepWithin(QWidget* window, const QRect& area)
{
    const QSize decoration = window->frameGeometry().size() - window->size();
    // The frame's extra size is taken off the area, but the result never goes below the window's
    // minimum size, so the window may still stay larger than the area.
    const QSize most = (area.size() - decoration).expandedTo(window->minimumSize());
    if (const QSize size = window->size().boundedTo(most); size != window->size())
        window->resize(size);
    const QRect outer = window->frameGeometry();
    // The upper bound is never allowed below the lower, as clamp requires. A window wider or
    // taller than the area is therefore put at the area's left or top edge.
    const QPoint at(
        std::clamp(outer.left(), area.left(), std::max(area.left(), area.right() + 1 - outer.width())),
        std::clamp(outer.top(), area.top(), std::max(area.top(), area.bottom() + 1 - outer.height())));
    if (at != outer.topLeft())
        window->move(at);
}
} // namespace filedialog_layout

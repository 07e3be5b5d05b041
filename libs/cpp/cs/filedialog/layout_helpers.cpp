#include "filedialog/layout_helpers.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QWidget>

namespace filedialog_layout
{
namespace
{
// The layout below `root` that holds `widget` directly.
QLayout* HolderOf(QLayout* root, QWidget* widget)
{
    if (!root)
        return nullptr;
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
        grid->addWidget(added, row, column, rows, columns);
        return true;
    }
    return false;
}
} // namespace filedialog_layout

/*
 * Builds the repository browser's widget: a row holding the up button and the folder title above
 * the object list, with each user action handed to one of the Actions callbacks. ShowRows refills
 * the list while `filling_` is set, so the clearing and refilling never reach the `selected`
 * callback and the control hears only selection changes the user makes. SetMultipleSelection and
 * SetUpButtonShown change only the list's selection mode and the button's visibility.
 */
#include "browser_window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace repository::browser
{

BrowserWindow::BrowserWindow(QWidget* parent, Actions actions)
    : QWidget(parent), actions_(std::move(actions)), up_(new QToolButton(this)), title_(new QLabel(this)),
      list_(new QTreeWidget(this))
{
    setObjectName(QStringLiteral("repositoryBrowser"));
    up_->setObjectName(QStringLiteral("upButton"));
    up_->setIcon(style()->standardIcon(QStyle::SP_FileDialogToParent));
    up_->setAutoRaise(true);
    title_->setObjectName(QStringLiteral("folderTitle"));
    list_->setObjectName(QStringLiteral("objectList"));
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(up_);
    // The stretch of 1 gives the title all the width the button leaves.
    top->addWidget(title_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addLayout(top);
    layout->addWidget(list_, 1);

    connect(up_, &QToolButton::clicked, this, [this] { actions_.up(); });
    // Rows are reported as top-level indexes, which match the order of the rows given to ShowRows;
    // losing the current item reports -1.
    connect(list_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (!filling_)
            actions_.selected(item ? list_->indexOfTopLevelItem(item) : -1);
    });
    connect(list_, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item) { actions_.doubleClicked(list_->indexOfTopLevelItem(item)); });
}

void BrowserWindow::ShowRows(const QString& folderTitle, const QStringList& headers,
                             const std::vector<std::pair<bool, QStringList>>& rows, bool atRoot)
{
    // Set before clear(), which itself changes the current item and would otherwise report a
    // selection.
    filling_ = true;
    list_->clear();
    list_->setColumnCount(int(headers.size()));
    list_->setHeaderLabels(headers);
    title_->setText(folderTitle);
    up_->setEnabled(!atRoot);
    // Both icons are fetched once per fill rather than once per row.
    const QIcon folderIcon = style()->standardIcon(QStyle::SP_DirIcon);
    const QIcon documentIcon = style()->standardIcon(QStyle::SP_FileIcon);
    QList<QTreeWidgetItem*> items;
    items.reserve(qsizetype(rows.size()));
    // `folder` picks the icon and `cells` fill the row's columns in header order.
    for (const auto& [folder, cells] : rows) {
        auto* item = new QTreeWidgetItem(cells);
        item->setIcon(0, folder ? folderIcon : documentIcon);
        items.push_back(item);
    }
    list_->addTopLevelItems(items);
    // The list starts with no current row; since `filling_` is still set, this change is not
    // reported either.
    list_->setCurrentItem(nullptr);
    filling_ = false;
}

void BrowserWindow::SetMultipleSelection(bool allowed)
{
    list_->setSelectionMode(allowed ? QAbstractItemView::ExtendedSelection
                                    : QAbstractItemView::SingleSelection);
}

void BrowserWindow::SetUpButtonShown(bool shown)
{
    up_->setVisible(shown);
}

} // namespace repository::browser

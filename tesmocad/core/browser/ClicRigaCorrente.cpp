#include "core/browser/ClicRigaCorrente.h"

#include <QAbstractItemView>
#include <QEvent>

ClicRigaCorrente::ClicRigaCorrente(QAbstractItemView& view, std::function<void(int row)> clic)
    : QObject(&view), view_(view), clic_(std::move(clic))
{
    // The press is seen before the view makes the pressed row current.
    viewport_ = view.viewport();
    viewport_->installEventFilter(this);
    connect(&view, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid() && index.row() == rigaAllaPressione_)
            clic_(index.row());
    });
}

bool ClicRigaCorrente::eventFilter(QObject* watched, QEvent* event)
{
    // Only the event's kind is looked at first: the filter also sees events while the view is
    // being destroyed.
    if (event->type() == QEvent::MouseButtonPress && watched == viewport_)
        rigaAllaPressione_ = view_.currentIndex().isValid() ? view_.currentIndex().row() : -1;
    return QObject::eventFilter(watched, event);
}

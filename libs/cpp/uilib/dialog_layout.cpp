/*
 * Resizes a dialog's controls by anchor flags. OnInitDialog must run first: it places the size
 * grip, grows the dialog when the grip would cover a listed control, and records the current size
 * as the baseline and 67% of it as the minimum. Each later resize event reaches OnSize through the
 * event filter, and OnSize shifts or stretches the anchored controls by the change since the last
 * recorded size.
 */
#include "uilib/dialog_layout.h"

#include "uilib/control_id.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>

namespace uilib
{

namespace
{

// Offsets of the four edges for a size change of delta along one axis: none or the near
// anchor alone keeps the control, the far anchor alone moves it, both stretch it.
void EdgeOffsets(unsigned anchors, unsigned nearFlag, unsigned farFlag, int delta, int& nearEdge,
                 int& farEdge)
{
    nearEdge = 0;
    farEdge = 0;
    // With Left|Right anchors and a delta of 20, the near edge stays and the far edge moves by 20,
    // so the control stretches; with Right alone, both edges move by 20.
    if (anchors & farFlag) {
        farEdge = delta;
        if (!(anchors & nearFlag))
            nearEdge = delta;
    }
}

} // namespace

SimpleDialogLayoutManager::SimpleDialogLayoutManager(QWidget* dialog) : dialog_(dialog)
{
    if (dialog_)
        dialog_->installEventFilter(this);
}

SimpleDialogLayoutManager::~SimpleDialogLayoutManager() = default;

long SimpleDialogLayoutManager::OnInitDialog()
{
    if (!dialog_)
        return 0;
    // The tallest part of any listed control that lies under the grip; the dialog grows by this
    // amount.
    int overlap = 0;
    if (gripEnabled_) {
        if (!grip_)
            grip_ = new QSizeGrip(dialog_);
        const QSize gripSize = grip_->sizeHint();
        grip_->setGeometry(QRect(
            QPoint(dialog_->width() - gripSize.width(), dialog_->height() - gripSize.height()), gripSize));
        grip_->show();
        for (const LayoutRow* row = GetLayoutMap(); row && row->controlId != 0; ++row) {
            QWidget* control = FindControl(dialog_, row->controlId);
            if (!control)
                continue;
            const QRect common = control->geometry().intersected(grip_->geometry());
            if (!common.isEmpty())
                overlap = std::max(overlap, common.height());
        }
    }
    if (overlap > 0) {
        // Grow the dialog so the grip no longer covers a control; the grip goes below them.
        dialog_->resize(dialog_->width(), dialog_->height() + overlap);
        grip_->move(grip_->x(), grip_->y() + overlap);
        grip_->lower();
    }
    width_ = dialog_->width();
    height_ = dialog_->height();
    // The minimum is 67% of the size after the grip adjustment: a 300 by 200 dialog can shrink to
    // 201 by 134.
    minWidth_ = width_ * 67 / 100;
    minHeight_ = height_ * 67 / 100;
    dialog_->setMinimumSize(minWidth_, minHeight_);
    setUp_ = true;
    return 0;
}

long SimpleDialogLayoutManager::OnSize()
{
    if (!setUp_ || !dialog_)
        return 0;
    int width = dialog_->width();
    int height = dialog_->height();
    // A zero width or height is ignored, so the baseline is kept for the next real size.
    if (width == 0 || height == 0)
        return 0;
    // Clamping keeps the deltas consistent with what the controls were last laid out for.
    width = std::max(width, minWidth_);
    height = std::max(height, minHeight_);
    const int dx = width - width_;
    const int dy = height - height_;
    if (dx == 0 && dy == 0)
        return 0;
    // The baseline moves before controls are adjusted, so each later delta is measured from this
    // size.
    width_ = width;
    height_ = height;
    if (gripEnabled_ && grip_) {
        grip_->move(grip_->pos() + QPoint(dx, dy));
        grip_->lower();
        grip_->update();
    }
    for (const LayoutRow* row = GetLayoutMap(); row && row->controlId != 0; ++row) {
        QWidget* control = FindControl(dialog_, row->controlId);
        if (!control)
            continue;
        int left, right, top, bottom;
        EdgeOffsets(row->anchors, AnchorLeft, AnchorRight, dx, left, right);
        EdgeOffsets(row->anchors, AnchorTop, AnchorBottom, dy, top, bottom);
        if (left == 0 && right == 0 && top == 0 && bottom == 0)
            continue;
        // adjusted adds left and top to the top-left corner and right and bottom to the
        // bottom-right corner.
        control->setGeometry(control->geometry().adjusted(left, top, right, bottom));
        control->update();
    }
    return 0;
}

bool SimpleDialogLayoutManager::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == dialog_ && event->type() == QEvent::Resize)
        OnSize();
    // The event is passed on after the layout, so the dialog still handles its own resize.
    return QObject::eventFilter(watched, event);
}

} // namespace uilib

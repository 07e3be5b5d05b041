#include "itemedit/item_edit_window.h"

#include "itemedit/item_edit_control.h"
#include "itemedit/item_edit_queue.h"
#include "itemedit/token_mapping.h"

#include "uilib/control/call_out.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextCursor>

#include <algorithm>

namespace itemedit
{

ItemEditWindow::ItemEditWindow(CItemEdit& control, QWidget* parent)
    : QWidget(parent), control_(&control), field_(new TokenTextEdit(this))
{
    // The control's own drops come through the drop registry, its clipboard through the
    // data objects of the process: Qt's own ways are off.
    field_->setAcceptDrops(false);
    field_->viewport()->setAcceptDrops(false);
    // Undoing in the text would bring back tokens the model no longer has.
    field_->setUndoRedoEnabled(false);
    field_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    field_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    field_->setObjectName(QStringLiteral("20482"));
    setFocusProxy(field_);
    field_->installEventFilter(this);
    field_->viewport()->installEventFilter(this);
    field_->SetHooks({
        [this](int index) {
            if (control_)
                control_->TokenDeleted(index);
        },
        // The selection the windowing system offers other programs: its visible text.
        [this](int from, int to) {
            auto* data = new QMimeData;
            data->setText(field_->VisibleText(from, to));
            return data;
        },
        // Nothing reaches the text through Qt's own paste or drop.
        [](const QMimeData*, int, bool) { return Qt::IgnoreAction; },
        [this] {
            if (control_)
                control_->SelectionChanged();
        },
    });
    connect(field_->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] {
                if (control_)
                    control_->ContentResized();
            });
}

ItemEditWindow::~ItemEditWindow()
{
    Detach();
}

void ItemEditWindow::Detach()
{
    control_ = nullptr;
    field_->SetHooks({});
}

intptr_t ItemEditWindow::HandleMessage(UINT message, uintptr_t wParam, intptr_t lParam)
{
    if (!control_)
        return 0;
    if (message == reloadMessage)
        control_->Reload(int(intptr_t(wParam)), int(lParam));
    else if (message == removeItemsMessage)
        control_->RemoveFromModel(int(intptr_t(wParam)), int(lParam));
    return 0;
}

bool ItemEditWindow::event(QEvent* event)
{
    // A client that runs the event loop in a call out may have it delete the window ended
    // meanwhile: the window stays until the editor's code no longer runs in it.
    if (uilib::CallOut::HoldDeletion(*this, *event))
        return true;
    // The host may release the editor from inside the model's answer to an event: the
    // window then stays until the event is over.
    const uilib::CallOut callOut(*this);
    return uilib::DeliverPostedMessage(event, *this) || QWidget::event(event);
}

void ItemEditWindow::resizeEvent(QResizeEvent*)
{
    field_->setGeometry(rect());
}

int ItemEditWindow::PositionAt(QPoint screen) const
{
    return field_->cursorForPosition(field_->viewport()->mapFromGlobal(screen)).position();
}

bool ItemEditWindow::eventFilter(QObject* watched, QEvent* event)
{
    const uilib::CallOut callOut(*this);
    if (!control_ || passing_)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
        return watched == field_ && FilterKey(static_cast<QKeyEvent*>(event));
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return watched == field_->viewport() && FilterMouse(static_cast<QMouseEvent*>(event));
    case QEvent::ContextMenu:
        control_->ContextMenuAt(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    default:
        return false;
    }
}

bool ItemEditWindow::FilterKey(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut)) {
        control_->CopySelection(event->matches(QKeySequence::Cut));
        return true;
    }
    if (event->matches(QKeySequence::Paste)) {
        control_->PasteClipboard();
        return true;
    }
    // Read-only discards what would be typed; keys that are commands still work.
    const bool command =
        event->modifiers().testAnyFlags(Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    return control_->IsReadOnly() && !command && !event->text().isEmpty() && event->key() != Qt::Key_Delete;
}

bool ItemEditWindow::FilterMouse(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        dragCandidate_.reset();
        if (event->button() != Qt::LeftButton || !field_->textCursor().hasSelection())
            return false;
        const int position = field_->cursorForPosition(at).position();
        const int start = field_->SelectionStart(), end = field_->SelectionEnd();
        // A press on the selection may start a drag; it moves the caret only when released.
        // The nearest caret place is a selection end also for a press on the half of the
        // end character nearer to it.
        const bool inside = (position > start && position < end) ||
                            (position == start && CharacterRect(start).contains(at)) ||
                            (position == end && CharacterRect(end - 1).contains(at));
        if (!inside)
            return false;
        dragCandidate_ = at;
        return true;
    }
    case QEvent::MouseMove:
        // The button was let go where the field did not hear it (over a client's box): no
        // drag waits for it any more.
        if (!(event->buttons() & Qt::LeftButton))
            dragCandidate_.reset();
        if (!dragCandidate_)
            return false;
        if ((at - *dragCandidate_).manhattanLength() < QApplication::startDragDistance())
            return true;
        dragCandidate_.reset();
        control_->StartDrag();
        return true;
    case QEvent::MouseButtonRelease: {
        if (!dragCandidate_)
            return false;
        // No drag after all: the press the field did not see places the caret now.
        const QPoint pressed = *dragCandidate_;
        dragCandidate_.reset();
        QMouseEvent press(QEvent::MouseButtonPress, pressed, field_->viewport()->mapToGlobal(pressed),
                          Qt::LeftButton, Qt::LeftButton, event->modifiers());
        passing_ = true;
        QApplication::sendEvent(field_->viewport(), &press);
        passing_ = false;
        return false;
    }
    case QEvent::MouseButtonDblClick: {
        passing_ = true;
        QApplication::sendEvent(field_->viewport(), event);
        passing_ = false;
        if (control_ && event->button() == Qt::LeftButton) {
            SelectTokenAt(at);
            control_->DoubleClickedAt(event->globalPosition().toPoint());
        }
        return true;
    }
    default:
        return false;
    }
}

QRect ItemEditWindow::CharacterRect(int position) const
{
    QTextCursor before(field_->document()), after(field_->document());
    before.setPosition(position);
    after.setPosition(std::min(position + 1, field_->TextLength()));
    const QRect left = field_->cursorRect(before), right = field_->cursorRect(after);
    if (right.top() != left.top())
        return left.adjusted(0, 0, 4, 0);
    return QRect(left.topLeft(), QPoint(right.left(), std::max(left.bottom(), right.bottom())));
}

void ItemEditWindow::SelectTokenAt(QPoint viewportPoint)
{
    const QPoint inField = field_->viewport()->mapTo(field_, viewportPoint);
    const auto positions = field_->TokenPositions();
    const int near = ItemIndexAt(positions, field_->cursorForPosition(viewportPoint).position());
    for (int index : {near - 1, near})
        if (index >= 0 && index < int(positions.size()) && field_->TokenRect(index).contains(inField)) {
            field_->Select(positions[size_t(index)], positions[size_t(index)] + 1);
            return;
        }
}

} // namespace itemedit

/*
 * These widgets pass the link editor's window events on to CLinkEditor. SurfaceWidget hands paint,
 * mouse, wheel, context-menu, resize, Tab and Delete events to the editor, and turns line-step
 * scroll messages into scroll actions. EditorWindow holds the surface and two scroll bars and lays
 * them out. Each bar's actions go to the editor, and the bar is then moved to the position the
 * editor chose. Detach clears the editor pointer in both widgets, so events that arrive later do
 * nothing.
 */
#include "editor_window.h"

#include "link_editor.h"

#include "uilib/control/call_out.h"
#include "uilib/window_messages.h"

#include <QAbstractSlider>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

namespace linkeditor
{

SurfaceWidget::SurfaceWidget(CLinkEditor& editor, QWidget* parent) : QWidget(parent), editor_(&editor)
{
    // DrawSurface fills the whole rect() first, so Qt does not need to clear the background before
    // each paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
}

intptr_t SurfaceWidget::HandleMessage(UINT message, uintptr_t wParam, intptr_t)
{
    // Only WM_HSCROLL and WM_VSCROLL are handled; every message returns 0.
    if (!editor_ || (message != uilib::WM_HSCROLL && message != uilib::WM_VSCROLL))
        return 0;
    const int code = uilib::LOWORD(wParam);
    // Only line up and line down become a single step, passed with position 0; page and thumb
    // codes are ignored.
    if (code != uilib::SB_LINEUP && code != uilib::SB_LINEDOWN)
        return 0;
    editor_->OnScrollAction(message == uilib::WM_HSCROLL ? Qt::Horizontal : Qt::Vertical,
                            code == uilib::SB_LINEUP ? QAbstractSlider::SliderSingleStepSub
                                                     : QAbstractSlider::SliderSingleStepAdd,
                            0);
    return 0;
}

void SurfaceWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (editor_)
        editor_->DrawSurface(painter, rect());
}

void SurfaceWidget::mousePressEvent(QMouseEvent* event)
{
    if (editor_)
        editor_->OnSurfaceMouse(event);
}

void SurfaceWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (editor_)
        editor_->OnSurfaceMouse(event);
}

void SurfaceWidget::wheelEvent(QWheelEvent* event)
{
    if (editor_)
        editor_->OnWheel(event->angleDelta().y(),
                         event->modifiers() != Qt::NoModifier || event->buttons() != Qt::NoButton);
}

void SurfaceWidget::contextMenuEvent(QContextMenuEvent* event)
{
    if (editor_)
        editor_->OnSurfaceContextMenu(event->globalPos());
}

void SurfaceWidget::resizeEvent(QResizeEvent*)
{
    if (editor_)
        editor_->OnSurfaceResized();
}

// Tab and Delete reach the editor before Qt moves the focus with Tab.
bool SurfaceWidget::event(QEvent* event)
{
    if (editor_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Backtab is Shift+Tab, so it becomes Tab with shift set. When the editor returns false,
        // the key goes on to QWidget::event, where Tab moves the focus.
        const int code = key->key() == Qt::Key_Backtab ? Qt::Key_Tab : key->key();
        const bool shift = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
        if ((code == Qt::Key_Tab || code == Qt::Key_Delete) && editor_->OnSurfaceKey(code, shift))
            return true;
    }
    return QWidget::event(event);
}

EditorWindow::EditorWindow(CLinkEditor& editor, QWidget* parent)
    : QWidget(parent), editor_(&editor), surface_(new SurfaceWidget(editor, this)),
      horizontal_(new QScrollBar(Qt::Horizontal, this)), vertical_(new QScrollBar(Qt::Vertical, this))
{
    setFocusPolicy(Qt::StrongFocus);
    // Focus given to the window goes on to the surface.
    setFocusProxy(surface_);
    for (QScrollBar* bar : {horizontal_, vertical_}) {
        // A bar starts with an empty range and hidden, until SetRanges gives it a maximum above 0.
        bar->setRange(0, 0);
        bar->setSingleStep(1);
        bar->hide();
        // Qt has already moved the slider position for the action when this signal fires. The
        // editor gets that position, and the bar is then set back to the editor's own scroll
        // value, or to 0 once detached.
        connect(bar, &QScrollBar::actionTriggered, this, [this, bar](int action) {
            if (editor_)
                editor_->OnScrollAction(bar->orientation(), action, bar->sliderPosition());
            // The editor decides the position; the bar shows it.
            bar->setSliderPosition(bar->orientation() == Qt::Horizontal
                                       ? editor_ ? editor_->Scroll().Horizontal() : 0
                                   : editor_ ? editor_->Scroll().Vertical()
                                             : 0);
        });
    }
    LayoutChildren();
}

EditorWindow::~EditorWindow() = default;

void EditorWindow::Detach()
{
    editor_ = nullptr;
    // The surface keeps its own editor pointer, so it must be cleared as well.
    surface_->Detach();
}

void EditorWindow::SetRanges(int horizontal, int vertical)
{
    // isVisibleTo(this) reads the bar's own shown state even while this window is hidden.
    const bool hadH = horizontal_->isVisibleTo(this);
    const bool hadV = vertical_->isVisibleTo(this);
    horizontal_->setRange(0, horizontal);
    vertical_->setRange(0, vertical);
    horizontal_->setVisible(horizontal > 0);
    vertical_->setVisible(vertical > 0);
    // The layout is redone only when a bar appears or disappears. For example, a horizontal range
    // going from 0 to 50 shows the bar, and the surface loses that bar's height.
    if (hadH != (horizontal > 0) || hadV != (vertical > 0))
        LayoutChildren();
}

void EditorWindow::SetPositions(int horizontal, int vertical)
{
    // The blockers stop setValue from sending valueChanged signals, and they unblock the bars when
    // they go out of scope.
    const QSignalBlocker blockH(horizontal_);
    const QSignalBlocker blockV(vertical_);
    horizontal_->setValue(horizontal);
    vertical_->setValue(vertical);
}

bool EditorWindow::event(QEvent* event)
{
    // A client that runs the event loop in a call out may have it delete the window ended
    // meanwhile: the window stays until the editor's code no longer runs in it.
    return uilib::CallOut::HoldDeletion(*this, *event) || QWidget::event(event);
}

void EditorWindow::resizeEvent(QResizeEvent*)
{
    LayoutChildren();
}

void EditorWindow::focusInEvent(QFocusEvent*)
{
    surface_->setFocus(Qt::OtherFocusReason);
}

void EditorWindow::LayoutChildren()
{
    // The bars take their thickness from sizeHint. For a 400x300 window with 17-pixel bars, the
    // vertical bar sits at x 383 and is 283 high, the horizontal bar sits at y 283 and is 383
    // wide, and the surface is 383x283.
    const int barV = vertical_->isVisibleTo(this) ? vertical_->sizeHint().width() : 0;
    const int barH = horizontal_->isVisibleTo(this) ? horizontal_->sizeHint().height() : 0;
    vertical_->setGeometry(width() - barV, 0, barV, height() - barH);
    horizontal_->setGeometry(0, height() - barH, width() - barV, barH);
    // Last: the surface's new size may show or hide a bar, and the layout that makes from
    // inside this call is the one that stands.
    surface_->setGeometry(0, 0, width() - barV, height() - barH);
}

} // namespace linkeditor

#pragma once
// The link editor's window: the surface on which the table windows stand and the links are
// drawn, with a scroll bar at its right and bottom edges. It only hands its events to the
// editor; the editor decides what scrolls and what is drawn.
#include "uilib/message_window.h"

#include <QWidget>

class QScrollBar;

namespace linkeditor
{

class CLinkEditor;

// Scroll messages (WM_HSCROLL, WM_VSCROLL: a dragged table or field resting at an edge)
// scroll the editor.
class SurfaceWidget : public QWidget, public uilib::MessageWindow
{
  public:
    SurfaceWidget(CLinkEditor& editor, QWidget* parent);
    void Detach() { editor_ = nullptr; }
    intptr_t HandleMessage(UINT message, uintptr_t wParam, intptr_t lParam) override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

  private:
    CLinkEditor* editor_;
};

class EditorWindow : public QWidget
{
  public:
    EditorWindow(CLinkEditor& editor, QWidget* parent);
    ~EditorWindow() override;

    SurfaceWidget* Surface() const { return surface_; }
    QScrollBar* HorizontalBar() const { return horizontal_; }
    QScrollBar* VerticalBar() const { return vertical_; }
    // Ranges 0..maximum; a bar with nothing to scroll is hidden.
    void SetRanges(int horizontal, int vertical);
    void SetPositions(int horizontal, int vertical);
    // The editor goes: events stop reaching it.
    void Detach();

  protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

  private:
    void LayoutChildren();

    CLinkEditor* editor_;
    SurfaceWidget* surface_;
    QScrollBar* horizontal_;
    QScrollBar* vertical_;
};

} // namespace linkeditor

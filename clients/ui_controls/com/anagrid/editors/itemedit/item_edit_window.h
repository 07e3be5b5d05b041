// The item editor's window: the token field filling it, the posted requests of the editor
// (rebuild, removal) delivered to the control, and the user's input the field must not
// handle on its own: typing while read-only, the clipboard keys, dragging the selection,
// the context menu and the double click go to the control, and the field's own undo and
// drag and drop are off, so that the text never holds what the model does not.
#pragma once

#include "itemedit/token_text_edit.h"

#include "uilib/message_window.h"

#include <QPoint>
#include <QRect>
#include <QWidget>

#include <optional>

class CItemEdit;

namespace itemedit
{

class ItemEditWindow : public QWidget, public uilib::MessageWindow
{
  public:
    ItemEditWindow(CItemEdit& control, QWidget* parent);
    ~ItemEditWindow() override;

    TokenTextEdit* Field() const { return field_; }
    // Null once the control is gone.
    CItemEdit* Control() const { return control_; }
    // The control is going: nothing reaches it any more.
    void Detach();

    intptr_t HandleMessage(UINT message, uintptr_t wParam, intptr_t lParam) override;
    // The character position under a screen point.
    int PositionAt(QPoint screen) const;

  protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool FilterKey(QKeyEvent* event);
    bool FilterMouse(QMouseEvent* event);
    // The character's rectangle in the viewport.
    QRect CharacterRect(int position) const;
    // Selects the token under a point of the viewport, as a double click on an object does.
    void SelectTokenAt(QPoint viewportPoint);

    CItemEdit* control_;
    TokenTextEdit* field_;
    std::optional<QPoint> dragCandidate_; // a press inside the selection, in the viewport
    bool passing_ = false;                // an event handed on to the field itself
};

} // namespace itemedit

// The value-grid control's window: a message-shaped widget that hands the messages the
// control answers (commands, command status, context menu, size, focus) to it, and draws
// the sunken client edge while the border is visible.
#pragma once

#include "uilib/message_window.h"

namespace valuegridcontrol
{

// What the window asks of its control; messages not taken answer 0.
class ValueGridWindowOwner
{
  public:
    virtual intptr_t OnWindowMessage(UINT message, uintptr_t wParam, intptr_t lParam, bool& taken) = 0;
    virtual bool BorderShown() const = 0;

  protected:
    ~ValueGridWindowOwner() = default;
};

class ValueGridWindow : public uilib::MessageWidget
{
  public:
    ValueGridWindow(QWidget* parent, ValueGridWindowOwner& owner);
    // The owner goes: no message reaches it any more.
    void Detach() { owner_ = nullptr; }
    intptr_t HandleMessage(UINT message, uintptr_t wParam, intptr_t lParam) override;

  private:
    ValueGridWindowOwner* owner_;
};

} // namespace valuegridcontrol

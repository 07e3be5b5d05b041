// The window objects of the grid: a message-shaped widget whose messages go through one
// virtual WindowProc, with the paint and command messages split out.
#pragma once

#include "uilib/message_window.h"
#include "uilib/popup_menu.h"

namespace gridengine
{

class CWinBase
{
  public:
    virtual ~CWinBase() = default;
};

class CWindowBase : public uilib::MessageWidget, public CWinBase
{
  public:
    explicit CWindowBase(QWidget* parent = nullptr) : uilib::MessageWidget(parent) {}

    int ControlId() const { return controlId_; }
    void SetControlId(int id) { controlId_ = id; }
    // A parent object that reflects WM_COMMAND to its registered children (none here).
    void SetCommandTarget(CWindowBase* target) { previousTarget_ = std::exchange(commandTarget_, target); }

    // Every message: a button press gives the window the keyboard focus first.
    intptr_t HandleMessage(UINT message, uintptr_t wParam, intptr_t lParam) override;

  protected:
    virtual void OnPaintMessage(HDC dc, const uilib::RECT& area);
    virtual void OnCommand(uintptr_t wParam, intptr_t lParam);
    virtual intptr_t WindowProc(UINT message, uintptr_t wParam, intptr_t lParam);
    virtual void OnDraw(HDC, const uilib::RECT&) {}
    virtual void OnReflectedCommand(uintptr_t wParam, intptr_t lParam);
    virtual void OnNotifyCode(int) {}

  private:
    int controlId_ = 0;
    CWindowBase* commandTarget_ = nullptr;
    CWindowBase* previousTarget_ = nullptr;
};

} // namespace gridengine

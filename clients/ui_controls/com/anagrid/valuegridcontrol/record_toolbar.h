// The record toolbar along the value-grid control's top edge: the command toolbar (resource
// 508) on the left and the record counter ("Record: 3/120+") filling the rest. Its buttons
// send their commands to the command target (the control's window) as WM_COMMAND, and
// their enabled state is asked of it with the command-status message.
#pragma once

#include "uilib/toolbar_window.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;

namespace valuegridcontrol
{

inline constexpr int kRecordToolbarId = 508;
inline constexpr int kRecordCounterId = 403;
inline constexpr int kToolbarSpacing = 3;

class CSAValueGridToolBar : public QWidget
{
  public:
    // Made with the dialog's size (100 by 8 dialog units of the default GUI font) and its
    // counter; Create adds the toolbar from `resources`.
    CSAValueGridToolBar(QWidget* parent, QWidget* commandTarget, HINSTANCE resources);
    ~CSAValueGridToolBar() override;

    // Makes the toolbar, puts it to the left of the counter and grows the dialog by it;
    // hides the "Go to the Selected Record" button. False when the toolbar could not be made.
    bool Create();
    // The counter's text; nothing leaves it as it is.
    void SetRecordText(const std::optional<QString>& text);
    // Asks the command target for the buttons' states.
    void UpdateButtons();
    void ShowButton(UINT commandId, bool show);

    QLabel* Counter() const { return counter_; }
    QToolBar* Toolbar() const { return toolbar_.Window(); }
    bool ToolbarMade() const { return toolbar_.Window() != nullptr; }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void placeChildren();

    QPointer<QWidget> commandTarget_;
    HINSTANCE resources_;
    uilib::CSATLToolbarWnd toolbar_;
    QLabel* counter_;
};

} // namespace valuegridcontrol

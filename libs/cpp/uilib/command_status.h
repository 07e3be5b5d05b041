#pragma once
// Enabled, checked and text state of menu items and toolbar buttons from one status source.
// Menu actions and toolbar actions carry their command id (SetCommandId).
#include "com/bstr.h"
#include "com/types.h"

class QAction;
class QMenu;
class QToolBar;
class QWidget;

namespace uilib
{

inline constexpr uint32_t CommandDisabled = 1;
inline constexpr uint32_t CommandChecked = 2;

// Filled by the status source; the caller frees both texts.
struct CommandStatus {
    BSTR text = nullptr;
    BSTR tooltip = nullptr;
    uint32_t flags = 0;
};

void SetCommandId(QAction* action, int id);
int CommandId(const QAction* action); // 0 when none

namespace SALibMsg
{

class CUpdateCommandStatus
{
  public:
    virtual ~CUpdateCommandStatus() = default;
    virtual void GetCommandStatus(UINT commandId, CommandStatus* status) = 0;
};

// Asks the bound window with WM_UPDATECOMMANDSTATUS (id, record address).
class CDefaultUpdateCommandStatus : public CUpdateCommandStatus
{
  public:
    explicit CDefaultUpdateCommandStatus(QWidget* window) : window_(window) {}
    void GetCommandStatus(UINT commandId, CommandStatus* status) override;

  private:
    QWidget* window_;
};

} // namespace SALibMsg

void UpdateMenuCommandStatus(QMenu* menu, SALibMsg::CUpdateCommandStatus& source);
void UpdateToolbarCommandStatus(QToolBar* toolbar, SALibMsg::CUpdateCommandStatus& source);
void UpdateMenuCommandStatusFromWindow(QMenu* menu, QWidget* window);
void UpdateToolbarCommandStatusFromWindow(QToolBar* toolbar, QWidget* window);

} // namespace uilib

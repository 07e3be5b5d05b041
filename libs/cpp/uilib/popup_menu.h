#pragma once
// A context menu loaded from a module's MENU resource: one of its popups, chosen by
// position, shown at a screen point; the chosen command goes to the owner window as
// WM_COMMAND. Showing goes through a runner, so tests script the user's choice.
//
// A MENU resource is UTF-8 text, one entry a line:
//     POPUP "name"            starts a popup
//     ITEM <id> "text"        a command ("&" marks the access key)
//     SEPARATOR
//     END                     ends the popup
// Blank lines and lines starting with # are skipped.
#include "com/library.h"
#include "com/types.h"

#include <QString>

#include <optional>
#include <span>
#include <vector>

class QAction;
class QMenu;
class QPoint;
class QWidget;

namespace uilib
{

inline constexpr UINT WM_COMMAND = 0x0111;

struct MenuItem {
    UINT id = 0; // 0: a separator
    QString text;
};

struct Popup {
    QString name;
    std::vector<MenuItem> items;
};

// Nothing for a resource that is not well formed (an unknown line, an item outside a
// popup, a popup left open).
std::optional<std::vector<Popup>> ParseMenuResource(std::span<const unsigned char> data);

// Shows a menu modally and gives the chosen action, or none.
class PopupMenuRunner
{
  public:
    virtual ~PopupMenuRunner() = default;
    virtual QAction* Exec(QMenu& menu, const QPoint& at) = 0;

    // The runner in use: the one set last, else QMenu::exec.
    static PopupMenuRunner& Current();
    // Null puts QMenu::exec back.
    static void Set(PopupMenuRunner* runner);
};

class CPopupMenu
{
  public:
    // Menus come from this module (the satellite resource library when one is in use).
    void SetResourceInstance(HINSTANCE module) { module_ = module; }
    // Destroys what was loaded, loads the menu and takes its popup at `position`; true
    // when there is one.
    bool Load(UINT menuId, int position);
    void Destroy();
    // With no popup or an empty one, true without showing anything. Otherwise shows it at
    // the screen point (x, y); a chosen command is sent to `owner` as WM_COMMAND.
    bool Track(QWidget* owner, int x, int y);

    // The chosen popup, or none.
    const Popup* SubMenu() const { return subMenu_; }

  private:
    HINSTANCE module_ = nullptr;
    std::optional<std::vector<Popup>> menu_;
    const Popup* subMenu_ = nullptr;
};

} // namespace uilib

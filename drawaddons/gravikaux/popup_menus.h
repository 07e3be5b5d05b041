// Popup menus of the split control (menu resource 201) and the interface that shows them: Qt
// menus for the user, a scripted answer in tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gravikaux
{

// Commands of menu resource 201.
constexpr int kCmdUndoSegment = 32768;  // "Annulla Tratto"
constexpr int kCmdEnd = 32769;          // "Fine"
constexpr int kCmdDeleteAll = 32770;    // "Elimina Tutto"
constexpr int kCmdContinue = 32771;     // "Continua"
constexpr int kCmdWholeIsland = 32772;  // "Utilizza l'intera area (isola) selezionata"
constexpr int kCmdCancelSplit = 32773;  // "Annulla l'operazione"
constexpr int kCmdWholePolygon = 32775; // "Utilizza l'intero poligono selezionato"

struct MenuItem {
    int command = 0; // 0: a separator
    std::string caption;
};

struct PopupMenu {
    std::string name;
    std::vector<MenuItem> items;
};

inline constexpr const char* kDrawLineOptions = "DrawLineOptions";
inline constexpr const char* kNotStartedOptions = "NotStartedOptions";

// A fresh copy of a popup of menu resource 201; an unknown name gives an empty menu.
PopupMenu LoadMenuPopup(const std::string& name);

class PopupMenus
{
  public:
    virtual ~PopupMenus() = default;
    // Shows the menu at the cursor, owned by the window (0 or an unknown window: no owner), and
    // returns the chosen command, 0 when it was closed without a choice.
    virtual int TrackPopup(const PopupMenu& menu, int32_t ownerWindow) = 0;
};

// Real menus: a QMenu at the cursor position, modal until a choice or its closing.
class QtPopupMenus : public PopupMenus
{
  public:
    int TrackPopup(const PopupMenu& menu, int32_t ownerWindow) override;
};

} // namespace gravikaux

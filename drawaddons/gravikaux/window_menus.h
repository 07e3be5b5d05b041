// Windows that own the split control's popup menus, by the 32-bit window handle a host passes
// as MainHwnd. A host window attaches the menus it shows for its owned popups and detaches
// them before it goes; a handle that names no attached window gets the default Qt menus.
// Window thread only.
#pragma once

#include "gravikaux/popup_menus.h"

#include <cstdint>

namespace gravikaux
{

// The window's handle (never 0); the same menus get the same handle.
int32_t AttachMenuWindow(PopupMenus& menus);
void DetachMenuWindow(int32_t handle);
// The menus of the window, or null.
PopupMenus* MenusOfWindow(int32_t handle);

} // namespace gravikaux

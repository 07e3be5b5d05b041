/*
 * Keeps one process-wide map from window handle to popup menus; handles count up from 1 and are
 * not reused after a window detaches.
 */
#include "gravikaux/window_menus.h"

#include <map>

namespace gravikaux
{

namespace
{
struct Windows {
    std::map<int32_t, PopupMenus*> menus;
    int32_t next = 1;
};
Windows& windows()
{
    static Windows w;
    return w;
}
} // namespace

int32_t AttachMenuWindow(PopupMenus& menus)
{
    Windows& w = windows();
    // Attaching menus that are already in the map returns their existing handle, found by a linear
    // scan.
    for (const auto& [handle, m] : w.menus)
        if (m == &menus)
            return handle;
    w.menus[w.next] = &menus;
    return w.next++;
}

void DetachMenuWindow(int32_t handle)
{
    windows().menus.erase(handle);
}

PopupMenus* MenusOfWindow(int32_t handle)
{
    const Windows& w = windows();
    auto it = w.menus.find(handle);
    return it == w.menus.end() ? nullptr : it->second;
}

} // namespace gravikaux

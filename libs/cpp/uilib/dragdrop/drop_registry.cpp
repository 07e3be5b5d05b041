#include "uilib/dragdrop/drop_registry.h"

#include "uilib/control/window_handle.h"

#include <QApplication>
#include <QWidget>

#include <map>

namespace uilib
{

namespace
{

std::map<HWND, CComPtr<IDropTarget>>& Targets()
{
    static std::map<HWND, CComPtr<IDropTarget>> targets;
    return targets;
}

// The topmost visible window containing the point: the last shown top-level window first.
QWidget* WidgetAt(QPoint screenPoint)
{
    if (QWidget* found = QApplication::widgetAt(screenPoint))
        return found;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        QWidget* window = *it;
        if (!window->isVisible() || !window->frameGeometry().contains(screenPoint))
            continue;
        QWidget* child = window->childAt(window->mapFromGlobal(screenPoint));
        return child ? child : window;
    }
    return nullptr;
}

} // namespace

HRESULT RegisterDragDrop(HWND window, IDropTarget* target)
{
    QWidget* widget = WindowOfHandle(window);
    if (!widget)
        return DRAGDROP_E_INVALIDHWND;
    if (!target)
        return E_INVALIDARG;
    auto& targets = Targets();
    if (targets.count(window))
        return DRAGDROP_E_ALREADYREGISTERED;
    targets.emplace(window, target);
    // A window that goes without revoking leaves no target behind to be found by a stale
    // handle (handles are not reused, but the reference would be kept for ever).
    QObject::connect(widget, &QObject::destroyed, [window] { Targets().erase(window); });
    return S_OK;
}

HRESULT RevokeDragDrop(HWND window)
{
    auto& targets = Targets();
    const auto found = targets.find(window);
    if (found == targets.end())
        return DRAGDROP_E_NOTREGISTERED;
    // Moved out first: the release may destroy an object that revokes other windows.
    CComPtr<IDropTarget> target = std::move(found->second);
    targets.erase(found);
    return S_OK;
}

CComPtr<IDropTarget> DropTargetAt(QPoint screenPoint, HWND* window)
{
    *window = 0;
    const auto& targets = Targets();
    for (QWidget* widget = WidgetAt(screenPoint); widget; widget = widget->parentWidget()) {
        for (const auto& [handle, target] : targets)
            if (WindowOfHandle(handle) == widget) {
                *window = handle;
                return target;
            }
        if (widget->isWindow())
            break;
    }
    return {};
}

} // namespace uilib

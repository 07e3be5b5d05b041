#include "uilib/control/window_handle.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <map>

namespace uilib
{

namespace
{

constexpr const char* kHandleProperty = "uilib.windowHandle";

struct WindowTable {
    std::map<HWND, QPointer<QWidget>> windows;
    // Handles are never reused within a process: a stale one must not find a new window.
    HWND next = 0x10000;
};

// One table per process: this library is shared by every module.
WindowTable& Table()
{
    static WindowTable table;
    return table;
}

} // namespace

HWND HandleOfWindow(QWidget* window)
{
    if (!window)
        return 0;
    const QVariant known = window->property(kHandleProperty);
    if (known.isValid())
        return known.toUInt();
    WindowTable& table = Table();
    const HWND handle = table.next++;
    table.windows.emplace(handle, window);
    window->setProperty(kHandleProperty, QVariant::fromValue<uint>(handle));
    QObject::connect(window, &QObject::destroyed, [handle] { Table().windows.erase(handle); });
    return handle;
}

QWidget* WindowOfHandle(HWND handle)
{
    const WindowTable& table = Table();
    const auto found = table.windows.find(handle);
    return found == table.windows.end() ? nullptr : found->second.data();
}

} // namespace uilib

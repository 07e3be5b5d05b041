#include "uilib/control/window_handle.h"

#include <QCoreApplication>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <map>

namespace uilib {

namespace {

constexpr const char* kHandleProperty = "uilib.windowHandle";

struct WindowTable {
    std::map<HWND, QPointer<QWidget>> windows;
    // Handles are never reused within a process: a stale one must not find a new window.
    HWND next = 0x10000;
};

// One table per process, also while several libraries carry their own copy of this code:
// the first copy to ask parks its table on the application object and the others use it.
WindowTable& Table()
{
    static WindowTable* table = [] {
        constexpr const char* kTableProperty = "uilib.windowTable";
        QCoreApplication* app = QCoreApplication::instance();
        if (app) {
            if (const QVariant parked = app->property(kTableProperty); parked.isValid())
                return reinterpret_cast<WindowTable*>(parked.value<quintptr>());
        }
        static WindowTable own;
        if (app)
            app->setProperty(kTableProperty, QVariant::fromValue(reinterpret_cast<quintptr>(&own)));
        return &own;
    }();
    return *table;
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

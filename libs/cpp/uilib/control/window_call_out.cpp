#include "uilib/control/window_call_out.h"

#include <unordered_map>

namespace uilib
{

namespace
{
// Windows live on the GUI thread only. A window leaves the table of depths with its last
// call, before it can be deleted, and the table of controls as it stops being the control's.
std::unordered_map<const QWidget*, int>& Depths()
{
    static std::unordered_map<const QWidget*, int> depths;
    return depths;
}
std::unordered_map<const QWidget*, IUnknown*>& Controls()
{
    static std::unordered_map<const QWidget*, IUnknown*> controls;
    return controls;
}
} // namespace

WindowCallOut::WindowCallOut(const QWidget& window) : window_(&window)
{
    ++Depths()[window_];
    if (const auto found = Controls().find(window_); found != Controls().end())
        control_ = found->second;
}

WindowCallOut::~WindowCallOut()
{
    auto& depths = Depths();
    if (const auto found = depths.find(window_); found != depths.end() && --found->second <= 0)
        depths.erase(found);
    // The control may go here, with the last reference its client left.
    control_.Release();
}

bool WindowCallOut::Running(const QWidget& window)
{
    return Depths().contains(&window);
}

void WindowCallOut::SetControl(const QWidget& window, IUnknown* control)
{
    if (control)
        Controls()[&window] = control;
    else
        Controls().erase(&window);
}

} // namespace uilib

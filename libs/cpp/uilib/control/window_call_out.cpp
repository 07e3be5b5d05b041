#include "uilib/control/window_call_out.h"

#include <unordered_map>

namespace uilib
{

namespace
{
// The depth of calls out of each window that has one running; windows live on the GUI
// thread only. A window leaves the table with its last call, before it can be deleted.
std::unordered_map<const QWidget*, int>& Depths()
{
    static std::unordered_map<const QWidget*, int> depths;
    return depths;
}
} // namespace

WindowCallOut::WindowCallOut(const QWidget& window) : window_(&window)
{
    ++Depths()[window_];
}

WindowCallOut::~WindowCallOut()
{
    auto& depths = Depths();
    if (const auto found = depths.find(window_); found != depths.end() && --found->second <= 0)
        depths.erase(found);
}

bool WindowCallOut::Running(const QWidget& window)
{
    return Depths().contains(&window);
}

} // namespace uilib

#include "uilib/control/run_modal.h"

namespace uilib
{

const QWidget* ControlWindowOf(const QWidget* owner)
{
    for (const QWidget* at = owner; at; at = at->parentWidget())
        if (CallOut::HasControl(*at))
            return at;
    return owner;
}

} // namespace uilib

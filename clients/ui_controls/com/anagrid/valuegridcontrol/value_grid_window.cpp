/*
 * Routes window messages for the value-grid control. The edge is two pixels wide: when the owner
 * shows its border, the client area shrinks by that edge on every side. The sunken edge is painted
 * on every non-client paint, background erasing is answered without drawing, and every other
 * message goes to the owner until Detach clears it.
 */
#include "value_grid_window.h"

#include "gridengine/draw_primitives.h"

namespace valuegridcontrol
{
namespace
{
// The width of the sunken client edge.
constexpr int kEdge = 2;
} // namespace

ValueGridWindow::ValueGridWindow(QWidget* parent, ValueGridWindowOwner& owner)
    : MessageWidget(parent), owner_(&owner)
{
    setObjectName(QStringLiteral("valueGridControl"));
    setFocusPolicy(Qt::StrongFocus);
}

intptr_t ValueGridWindow::HandleMessage(UINT message, uintptr_t wParam, intptr_t lParam)
{
    switch (message) {
    case uilib::WM_NCCALCSIZE:
        // A border shown on a 100 by 50 window leaves a client rectangle of 96 by 46, since each
        // of the four sides moves inward by kEdge.
        if (owner_ && owner_->BorderShown()) {
            auto* r = reinterpret_cast<uilib::RECT*>(lParam);
            r->left += kEdge;
            r->top += kEdge;
            r->right -= kEdge;
            r->bottom -= kEdge;
        }
        return 0;
    case uilib::WM_NCPAINT:
        gridengine::DrawEdgeSunken(HDC(wParam), uilib::RECT{0, 0, width(), height()}, true);
        return 0;
    case uilib::WM_ERASEBKGND:
        // Answering 1 reports the background as already handled, so nothing is erased before the
        // grid paints.
        return 1;
    default:
        break;
    }
    if (!owner_)
        return 0;
    // Whatever the owner answers is returned, whether or not it took the message.
    bool taken = false;
    return owner_->OnWindowMessage(message, wParam, lParam, taken);
}

} // namespace valuegridcontrol

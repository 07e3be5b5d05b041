// The item editor's own posted messages: a rebuild request and the removal of deleted
// tokens. Both are merged with what still waits in the window's queue, so that a burst of
// model events makes one rebuild and neighbouring deletions make one removal.
#pragma once

#include "uilib/message_window.h"

namespace itemedit
{

// wParam the removal's first index, lParam its count.
inline constexpr UINT removeItemsMessage = uilib::WM_USER;
// wParam the first item to select after the rebuild, lParam the count.
inline constexpr UINT reloadMessage = uilib::WM_USER + 3;

// Replaces every waiting rebuild request by this one; E_FAIL when it cannot be posted.
HRESULT RequestReload(QWidget* window, int first, int count);
// Posts the removal of the token that was at `index`, joined to a waiting removal it
// follows; E_FAIL when it cannot be posted.
HRESULT PostRemoval(QWidget* window, int index);

} // namespace itemedit

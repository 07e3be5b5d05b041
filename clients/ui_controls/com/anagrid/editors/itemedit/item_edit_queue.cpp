#include "itemedit/item_edit_queue.h"

#include "itemedit/token_mapping.h"

#include <vector>

namespace itemedit
{

HRESULT RequestReload(QWidget* window, int first, int count)
{
    while (uilib::TakePostedMessage(window, reloadMessage))
        ;
    return uilib::PostWindowMessage(window, reloadMessage, uintptr_t(intptr_t(first)), count) ? S_OK : E_FAIL;
}

HRESULT PostRemoval(QWidget* window, int index)
{
    // Every waiting removal is taken out and posted again in its order, the last one joined
    // with the new token when they touch: the model removes them in the order they were made.
    std::vector<Removal> waiting;
    while (const auto taken = uilib::TakePostedMessage(window, removeItemsMessage))
        waiting.push_back({int(intptr_t(taken->wParam)), int(taken->lParam)});
    std::optional<Removal> last;
    if (!waiting.empty()) {
        last = waiting.back();
        waiting.pop_back();
    }
    for (const Removal& removal : JoinRemoval(last, index))
        waiting.push_back(removal);
    for (const Removal& removal : waiting)
        if (!uilib::PostWindowMessage(window, removeItemsMessage, uintptr_t(intptr_t(removal.index)),
                                      removal.count))
            return E_FAIL;
    return S_OK;
}

} // namespace itemedit

/*
 * Searches depth-first from `to` with an explicit stack, following each link whose source is the
 * current table. It answers true as soon as any link leads to `from`.
 */
#include "link_cycle.h"

#include <algorithm>

namespace linkdiagram
{

bool WouldCloseCycle(const LinkList& links, int from, int to)
{
    if (from == to)
        return true;
    std::vector<int> visited;
    std::vector<int> pending{to};
    while (!pending.empty()) {
        const int current = pending.back();
        pending.pop_back();
        for (const LinkEnds& link : links) {
            if (link.source != current)
                continue;
            if (link.target == from)
                return true;
            // Each table is queued only once, so cycles among the existing links cannot make the
            // search run forever.
            if (std::find(visited.begin(), visited.end(), link.target) == visited.end()) {
                visited.push_back(link.target);
                pending.push_back(link.target);
            }
        }
    }
    return false;
}

} // namespace linkdiagram

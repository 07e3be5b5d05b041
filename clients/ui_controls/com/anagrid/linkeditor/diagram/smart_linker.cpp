#include "smart_linker.h"

#include <algorithm>
#include <map>

namespace linkdiagram {

namespace {

class SmartLinker
{
public:
    explicit SmartLinker(SmartLinkingHost& host) : host_(host) {}

    void Run(std::optional<int> driving)
    {
        std::vector<int> linked;
        auto push = [&](int table) {
            if (std::find(linked.begin(), linked.end(), table) == linked.end())
                linked.push_back(table);
        };
        for (const LinkEnds& link : host_.Links()) {
            push(link.source);
            push(link.target);
        }
        std::vector<int> pending;
        for (int table = 0; table < host_.TableCount(); ++table)
            if (std::find(linked.begin(), linked.end(), table) == linked.end())
                pending.push_back(table);
        if (pending.empty())
            return;

        if (!driving && linked.empty())
            driving = pending.front();
        if (driving) {
            auto at = std::find(pending.begin(), pending.end(), *driving);
            if (at != pending.end() && LinkToRoots(*driving, linked)) {
                pending.erase(at);
                linked.insert(linked.begin(), *driving);
            }
        }
        LinkForward(linked, pending);

        while (!pending.empty()) {
            auto found = std::find_if(pending.begin(), pending.end(), [&](int t) { return LinkToRoots(t, linked); });
            if (found == pending.end())
                break;
            const int table = *found;
            pending.erase(found);
            linked.insert(linked.begin(), table);
            std::vector<int> reached{table};
            LinkForward(reached, pending);
            linked.insert(linked.begin() + 1, reached.begin() + 1, reached.end());
        }
    }

private:
    // True when `list` is empty or `table` got a link to one of its tables that no link
    // points to yet.
    bool LinkToRoots(int table, const std::vector<int>& list)
    {
        if (list.empty())
            return true;
        for (int root : list) {
            const LinkList links = host_.Links();
            const bool isTarget = std::any_of(links.begin(), links.end(), [&](const LinkEnds& l) { return l.target == root; });
            if (!isTarget && LinkByNames(table, root))
                return true;
        }
        return false;
    }

    // One pass over the pending tables: each one that a table of `list` (those appended
    // meanwhile included) links to moves to the end of `list`.
    void LinkForward(std::vector<int>& list, std::vector<int>& pending)
    {
        size_t i = 0;
        while (i < pending.size()) {
            const int table = pending[i];
            bool moved = false;
            for (size_t j = 0; j < list.size() && !moved; ++j)
                moved = LinkByNames(list[j], table);
            if (moved) {
                pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(i));
                list.push_back(table);
            } else {
                ++i;
            }
        }
    }

    bool LinkByNames(int from, int to)
    {
        const std::vector<std::u16string>& fromNames = Names(from);
        const std::vector<std::u16string>& toNames = Names(to);
        bool added = false;
        for (size_t f = 0; f < fromNames.size(); ++f)
            for (size_t t = 0; t < toNames.size(); ++t)
                if (fromNames[f] == toNames[t] &&
                    host_.ProposeLink(from, static_cast<int>(f), to, static_cast<int>(t)))
                    added = true;
        return added;
    }

    // Field names do not change while linking runs: each table's are read once.
    const std::vector<std::u16string>& Names(int table)
    {
        auto found = names_.find(table);
        if (found == names_.end())
            found = names_.emplace(table, host_.FieldNames(table)).first;
        return found->second;
    }

    SmartLinkingHost& host_;
    std::map<int, std::vector<std::u16string>> names_;
};

} // namespace

void SmartLink(SmartLinkingHost& host, std::optional<int> driving)
{
    SmartLinker(host).Run(driving);
}

} // namespace linkdiagram

#include "smart_linker.h"

#include <algorithm>
#include <cstdint>
#include <queue>
#include <unordered_map>
#include <unordered_set>

namespace linkdiagram
{

namespace
{

class SmartLinker
{
  public:
    explicit SmartLinker(SmartLinkingHost& host) : host_(host) {}

    void Run(std::optional<int> driving)
    {
        const int tables = host_.TableCount();
        std::vector<int> linked;
        std::vector<bool> isLinked(size_t(std::max(tables, 0)), false);
        auto push = [&](int table) {
            if (table < 0 || table >= tables)
                return;
            if (!isLinked[size_t(table)]) {
                isLinked[size_t(table)] = true;
                linked.push_back(table);
            }
        };
        for (const LinkEnds& link : host_.Links()) {
            push(link.source);
            push(link.target);
        }
        std::vector<int> pending;
        for (int table = 0; table < tables; ++table)
            if (!isLinked[size_t(table)])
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
            auto found =
                std::find_if(pending.begin(), pending.end(), [&](int t) { return LinkToRoots(t, linked); });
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
        if (!SharesAName(table))
            return false;
        // The targets change only when a link is added, and the first link added ends the
        // search: they are read once.
        std::unordered_set<int> targets;
        for (const LinkEnds& link : host_.Links())
            targets.insert(link.target);
        for (int root : list)
            if (!targets.count(root) && LinkByNames(table, root))
                return true;
        return false;
    }

    // One pass over the pending tables: each one that a table of `list` (those appended
    // meanwhile included) links to moves to the end of `list`. A pending table is tried only
    // against the tables of `list` that share a name with it (no other can link to it), in
    // the order of `list`.
    void LinkForward(std::vector<int>& list, std::vector<int>& pending)
    {
        // Where each name occurs in `list`: positions, growing as tables are appended.
        std::unordered_map<std::u16string, std::vector<size_t>> positions;
        const auto enter = [&](size_t at) {
            for (const auto& entry : Names(list[at]).fieldsByName)
                positions[entry.first].push_back(at);
        };
        for (size_t j = 0; j < list.size(); ++j)
            enter(j);
        // The tables left keep their order; they are gathered anew rather than erased one
        // by one from the middle.
        std::vector<int> left;
        left.reserve(pending.size());
        for (const int table : pending) {
            // The positions of the table's names, walked together from the smallest.
            using Cursor = std::pair<const std::vector<size_t>*, size_t>;
            const auto later = [](const Cursor& a, const Cursor& b) {
                return (*a.first)[a.second] > (*b.first)[b.second];
            };
            std::priority_queue<Cursor, std::vector<Cursor>, decltype(later)> next(later);
            for (const auto& entry : Names(table).fieldsByName) {
                const auto found = positions.find(entry.first);
                if (found != positions.end())
                    next.push({&found->second, 0});
            }
            bool moved = false;
            size_t tried = SIZE_MAX;
            while (!next.empty() && !moved) {
                Cursor cursor = next.top();
                next.pop();
                const size_t at = (*cursor.first)[cursor.second];
                if (++cursor.second < cursor.first->size())
                    next.push(cursor);
                if (at == tried)
                    continue;
                tried = at;
                moved = LinkByNames(list[at], table);
            }
            if (moved) {
                list.push_back(table);
                enter(list.size() - 1);
            } else {
                left.push_back(table);
            }
        }
        pending.swap(left);
    }

    // Every pair of fields of equal names, the fields of `from` in order and for each the
    // fields of `to` in order; the pairs are found through the names of `to`, not by trying
    // every field against every other.
    bool LinkByNames(int from, int to)
    {
        const TableNames& fromNames = Names(from);
        const TableNames& toNames = Names(to);
        bool added = false;
        for (size_t f = 0; f < fromNames.inOrder.size(); ++f) {
            const auto same = toNames.fieldsByName.find(fromNames.inOrder[f]);
            if (same == toNames.fieldsByName.end())
                continue;
            for (const int t : same->second)
                if (host_.ProposeLink(from, static_cast<int>(f), to, t))
                    added = true;
        }
        return added;
    }

    // Whether another table has a name of `table`: a table that shares none links to none.
    bool SharesAName(int table)
    {
        if (!counted_) {
            counted_ = true;
            for (int t = 0; t < host_.TableCount(); ++t)
                for (const auto& entry : Names(t).fieldsByName)
                    ++tablesByName_[entry.first];
        }
        for (const auto& entry : Names(table).fieldsByName) {
            const auto found = tablesByName_.find(entry.first);
            if (found != tablesByName_.end() && found->second > 1)
                return true;
        }
        return false;
    }

    struct TableNames {
        std::vector<std::u16string> inOrder;
        // The fields of each name, in order.
        std::unordered_map<std::u16string, std::vector<int>> fieldsByName;
    };
    // Field names do not change while linking runs: each table's are read once.
    const TableNames& Names(int table)
    {
        auto found = names_.find(table);
        if (found == names_.end()) {
            TableNames names{host_.FieldNames(table), {}};
            for (size_t i = 0; i < names.inOrder.size(); ++i)
                names.fieldsByName[names.inOrder[i]].push_back(static_cast<int>(i));
            found = names_.emplace(table, std::move(names)).first;
        }
        return found->second;
    }

    SmartLinkingHost& host_;
    std::unordered_map<int, TableNames> names_;
    // How many tables have each name; counted when first asked.
    std::unordered_map<std::u16string, int> tablesByName_;
    bool counted_ = false;
};

} // namespace

void SmartLink(SmartLinkingHost& host, std::optional<int> driving)
{
    SmartLinker(host).Run(driving);
}

} // namespace linkdiagram

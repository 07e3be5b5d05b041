/*
 * Turns tables and links into one AutoLayouter run: ArrangeTables wraps the caller's rectangles in
 * a model whose nodes are table numbers plus one, adds the roots from ArrangementRoots and lays
 * them out, and the layouter writes the new positions back through MoveNode. Child order comes
 * from ChildrenFrom, which both the model and LinkedChildren use, so the two always agree. Links
 * whose ends fall outside the table list are skipped.
 */
#include "arrange.h"

#include "auto_layouter.h"

#include <algorithm>
#include <unordered_set>

namespace linkdiagram
{

namespace
{

bool InRange(int table, size_t count)
{
    // The sign test comes first, so a negative number such as -1 never turns into a huge size_t
    // that could pass the bound.
    return table >= 0 && size_t(table) < count;
}

// The children of one table from the links that start at it (their places in `links`, in
// link order): by the row they start from (a table link's row first), then in link order.
std::vector<int> ChildrenFrom(const LinkList& links, const std::vector<size_t>& outgoing, int fieldCount)
{
    std::vector<size_t> ordered;
    // Only rows from kTableSourceRow (-1) up to fieldCount - 1 are kept; a row past the table's
    // fields drops the link from the layout.
    for (size_t place : outgoing)
        if (links[place].sourceRow >= kTableSourceRow && links[place].sourceRow < fieldCount)
            ordered.push_back(place);
    // The stable sort keeps link order among equal rows. For example, links at places 0 (row 3, to
    // 5), 1 (row -1, to 2) and 2 (row 3, to 4) give the children 2, 5, 4.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [&](size_t a, size_t b) { return links[a].sourceRow < links[b].sourceRow; });
    std::vector<int> children;
    // A table linked from several rows appears once, at its first place in the sorted order.
    std::unordered_set<int> seen;
    for (size_t place : ordered)
        if (seen.insert(links[place].target).second)
            children.push_back(links[place].target);
    return children;
}

// Nodes are table numbers plus one: the layouter keeps 0 for an empty cell.
class TableLayoutModel : public AutoLayouter::Model
{
  public:
    // Every link with a source outside the table list is left out of outgoing_.
    TableLayoutModel(const LinkList& links, const std::vector<int>& fieldCounts, std::vector<Rect>& tables)
        : links_(links), fieldCounts_(fieldCounts), tables_(tables), outgoing_(tables.size())
    {
        for (size_t place = 0; place < links.size(); ++place)
            if (InRange(links[place].source, outgoing_.size()))
                outgoing_[size_t(links[place].source)].push_back(place);
    }

    void GetNeighbours(LayoutNode node, std::vector<LayoutNode>& neighbours) override
    {
        // Nodes come only from roots and from in-range neighbours, so node - 1 is always a valid
        // table.
        const size_t table = node - 1;
        for (int child : ChildrenFrom(links_, outgoing_[table], fieldCounts_[table]))
            if (InRange(child, tables_.size()))
                neighbours.push_back(static_cast<LayoutNode>(child) + 1);
    }
    Rect NodeRect(LayoutNode node) override { return tables_[node - 1]; }
    void MoveNode(LayoutNode node, Point topLeft) override
    {
        Rect& rect = tables_[node - 1];
        // The offset is applied to all four edges, so the rectangle keeps its width and height.
        rect = rect.Shifted(topLeft.x - rect.left, topLeft.y - rect.top);
    }

  private:
    const LinkList& links_;
    const std::vector<int>& fieldCounts_;
    std::vector<Rect>& tables_;
    // Per table, the places of the links that start at it.
    std::vector<std::vector<size_t>> outgoing_;
};

} // namespace

std::vector<int> ArrangementRoots(const LinkList& links, int tableCount)
{
    // A negative tableCount gives an empty list.
    const size_t count = size_t(std::max(tableCount, 0));
    // A first pass clears every target, so a table with a parent, or one inside a cycle, is never
    // a root.
    std::vector<char> isRoot(count, 1);
    for (const LinkEnds& link : links)
        if (InRange(link.target, count))
            isRoot[size_t(link.target)] = 0;
    // This marks each source root as soon as it is listed, so a table with several links is listed
    // once. For example, with 4 tables and links 2→0 and 1→2, the roots are 1 and 3, in that
    // order.
    std::vector<char> taken(count, 0);
    std::vector<int> linked;
    for (const LinkEnds& link : links)
        if (InRange(link.source, count) && isRoot[size_t(link.source)] && !taken[size_t(link.source)]) {
            taken[size_t(link.source)] = 1;
            linked.push_back(link.source);
        }
    for (size_t table = 0; table < count; ++table)
        if (isRoot[table] && !taken[table])
            linked.push_back(int(table));
    return linked;
}

// This scans every link for the table, where the model uses its prebuilt lists; both feed
// ChildrenFrom.
std::vector<int> LinkedChildren(const LinkList& links, int table, int fieldCount)
{
    std::vector<size_t> outgoing;
    for (size_t place = 0; place < links.size(); ++place)
        if (links[place].source == table)
            outgoing.push_back(place);
    return ChildrenFrom(links, outgoing, fieldCount);
}

void ArrangeTables(const LinkList& links, const std::vector<int>& fieldCounts, std::vector<Rect>& tables)
{
    TableLayoutModel model(links, fieldCounts, tables);
    AutoLayouter layouter(model);
    // Roots are shifted by one, because the layouter's node 0 marks an empty cell.
    for (int root : ArrangementRoots(links, static_cast<int>(tables.size())))
        layouter.AddRoot(static_cast<LayoutNode>(root) + 1);
    layouter.Layout(kArrangeColumnGap, kArrangeRowGap);
}

} // namespace linkdiagram

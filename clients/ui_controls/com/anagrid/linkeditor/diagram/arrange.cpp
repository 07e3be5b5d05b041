#include "arrange.h"

#include "auto_layouter.h"

#include <algorithm>

namespace linkdiagram {

namespace {

bool Contains(const std::vector<int>& list, int value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Nodes are table numbers plus one: the layouter keeps 0 for an empty cell.
class TableLayoutModel : public AutoLayouter::Model
{
public:
    TableLayoutModel(const LinkList& links, const std::vector<int>& fieldCounts, std::vector<Rect>& tables)
        : links_(links), fieldCounts_(fieldCounts), tables_(tables)
    {
    }

    void GetNeighbours(LayoutNode node, std::vector<LayoutNode>& neighbours) override
    {
        const int table = static_cast<int>(node) - 1;
        for (int child : LinkedChildren(links_, table, fieldCounts_[table]))
            neighbours.push_back(static_cast<LayoutNode>(child) + 1);
    }
    Rect NodeRect(LayoutNode node) override { return tables_[node - 1]; }
    void MoveNode(LayoutNode node, Point topLeft) override
    {
        Rect& rect = tables_[node - 1];
        rect = rect.Shifted(topLeft.x - rect.left, topLeft.y - rect.top);
    }

private:
    const LinkList& links_;
    const std::vector<int>& fieldCounts_;
    std::vector<Rect>& tables_;
};

} // namespace

std::vector<int> ArrangementRoots(const LinkList& links, int tableCount)
{
    std::vector<int> roots;
    for (int table = 0; table < tableCount; ++table) {
        const bool isTarget = std::any_of(links.begin(), links.end(), [&](const LinkEnds& l) { return l.target == table; });
        if (!isTarget)
            roots.push_back(table);
    }
    std::vector<int> linked;
    for (const LinkEnds& link : links)
        if (Contains(roots, link.source) && !Contains(linked, link.source))
            linked.push_back(link.source);
    for (int root : roots)
        if (!Contains(linked, root))
            linked.push_back(root);
    return linked;
}

std::vector<int> LinkedChildren(const LinkList& links, int table, int fieldCount)
{
    std::vector<int> children;
    for (int row = kTableSourceRow; row < fieldCount; ++row)
        for (const LinkEnds& link : links)
            if (link.source == table && link.sourceRow == row && !Contains(children, link.target))
                children.push_back(link.target);
    return children;
}

void ArrangeTables(const LinkList& links, const std::vector<int>& fieldCounts, std::vector<Rect>& tables)
{
    TableLayoutModel model(links, fieldCounts, tables);
    AutoLayouter layouter(model);
    for (int root : ArrangementRoots(links, static_cast<int>(tables.size())))
        layouter.AddRoot(static_cast<LayoutNode>(root) + 1);
    layouter.Layout(kArrangeColumnGap, kArrangeRowGap);
}

} // namespace linkdiagram

#pragma once
// Arranges a directed graph as a tree growing from left to right: each node stands one
// column left of the nodes it links to, in the row halfway between its first and last
// child. Nodes are opaque numbers (the editor passes its table windows' handles); the model
// says who follows whom and how big a node is, and moves it.
//
//     LayoutModel model = ...;
//     AutoLayouter layouter(model);
//     for (node : roots) layouter.AddRoot(node);
//     layouter.Layout(30, 10);
//
// A node reached again (a second parent, a cycle) keeps its first cell; nodes that no root
// reaches get no cell and are not moved.
#include "diagram_geometry.h"

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace linkdiagram
{

using LayoutNode = std::uintptr_t;

class AutoLayouter
{
  public:
    class Model
    {
      public:
        virtual ~Model() = default;
        // Appends the nodes that `node` links to, in the order they are to stand.
        virtual void GetNeighbours(LayoutNode node, std::vector<LayoutNode>& neighbours) = 0;
        // The node's size; Layout keeps it and moves the node's top-left corner.
        virtual Rect NodeRect(LayoutNode node) = 0;
        virtual void MoveNode(LayoutNode node, Point topLeft) = 0;
    };

    struct Cell {
        int row = 0;
        int column = 0;
        friend bool operator==(const Cell&, const Cell&) = default;
    };

    // Row and column numbers start here, so that a node may be placed above or left of
    // the first one without negative numbers.
    static constexpr int kFirstNumber = 10000;

    explicit AutoLayouter(Model& model) : model_(model) {}

    // A root starts a new row below all rows, in the first column.
    void AddRoot(LayoutNode node);
    // Places the node and, first, everything it links to; returns the cell it took (the
    // arguments unchanged when it was placed before).
    Cell Place(LayoutNode node, int row, int column);
    // Moves every placed node: rows `vgap` apart below the tallest node of the row above,
    // columns `hgap` apart right of the widest node of the column left; empty rows and
    // columns take no room.
    void Layout(int hgap, int vgap);

    // The node in a cell, 0 for an empty one (for tests and the editor's own checks).
    LayoutNode NodeAt(int row, int column) const;
    int RowCount() const { return rowCount_; }

  private:
    static std::uint64_t CellKey(int row, int column)
    {
        return (std::uint64_t(std::uint32_t(row)) << 32) | std::uint32_t(column);
    }

    Model& model_;
    // The grid is sparse (a chain of n tables spans n rows and n columns but fills n cells):
    // only occupied cells are kept, by row and column.
    std::unordered_map<std::uint64_t, LayoutNode> cells_;
    int rowCount_ = 0;
    int firstRow_ = kFirstNumber;
    int firstColumn_ = kFirstNumber;
    // Every node reached, and every placed node with its cell in the order placed.
    std::unordered_set<LayoutNode> placed_;
    std::vector<std::pair<LayoutNode, Cell>> order_;
};

} // namespace linkdiagram

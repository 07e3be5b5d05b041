#pragma once
// The automatic arrangement of the link editor's tables, on table rectangles alone.
// Roots are the tables that no link points to: first those that start a link (in link
// order), then the unlinked ones (in table order). Each table's children are the tables
// it links to, table links first, then by the row of the field they start from. Tables
// that only a cycle reaches keep their rectangles.
#include "diagram_geometry.h"
#include "link_ends.h"

#include <vector>

namespace linkdiagram
{

inline constexpr int kArrangeColumnGap = 30;
inline constexpr int kArrangeRowGap = 10;

// The roots in the order they are laid out.
std::vector<int> ArrangementRoots(const LinkList& links, int tableCount);
// The tables `table` links to, in layout order; `fieldCount` is the table's row count.
std::vector<int> LinkedChildren(const LinkList& links, int table, int fieldCount);
// Moves the rectangles (content coordinates, the view at its origin) and keeps their sizes.
// `fieldCounts` has one entry per table.
void ArrangeTables(const LinkList& links, const std::vector<int>& fieldCounts, std::vector<Rect>& tables);

} // namespace linkdiagram

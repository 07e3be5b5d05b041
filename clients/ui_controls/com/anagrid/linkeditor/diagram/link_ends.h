#pragma once
// What the window-free logic needs of a link record: which tables it joins and at which
// rows. Tables are numbered by their place in the editor's table list; a table link has
// the rows kTableSourceRow and kTableTargetRow, a field that was not found the row -1.
#include <vector>

namespace linkdiagram
{

inline constexpr int kTableSourceRow = -1;
inline constexpr int kTableTargetRow = -2;

struct LinkEnds {
    int source = 0;
    int target = 0;
    int sourceRow = kTableSourceRow;
    int targetRow = kTableTargetRow;
    friend bool operator==(const LinkEnds&, const LinkEnds&) = default;
};

using LinkList = std::vector<LinkEnds>;

} // namespace linkdiagram

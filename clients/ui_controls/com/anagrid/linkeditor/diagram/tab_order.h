#pragma once
// Where Tab (Shift+Tab: backwards) moves on the link editor's surface: through the tables,
// then through the links, then out of the editor. Indexes are places in the editor's table
// and link lists; -1 for none.

namespace linkdiagram
{

struct TabTarget {
    enum Kind { Leave, Table, Link } kind = Leave;
    int index = -1;
    friend bool operator==(const TabTarget&, const TabTarget&) = default;
};

TabTarget NextTabTarget(int tableCount, int activeTable, int linkCount, int selectedLink, bool backwards);

} // namespace linkdiagram

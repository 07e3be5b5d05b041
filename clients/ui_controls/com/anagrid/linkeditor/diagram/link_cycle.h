#pragma once
// Whether a new link from table `from` to table `to` would close a cycle: linking a table
// to itself does, and so does a link back to a table that `to` already reaches by
// following links from source to target (a field link counts as a link of its tables).
#include "link_ends.h"

namespace linkdiagram
{

bool WouldCloseCycle(const LinkList& links, int from, int to);

} // namespace linkdiagram

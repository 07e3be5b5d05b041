// The repository page's query filter made from the client's file-type filter list: the
// folder kinds always, plus the kinds of the repository objects whose file extensions the
// list's patterns name (descriptions are not looked at).
#pragma once

#include <string>
#include <string_view>

// `filters` as "description|patterns|description|patterns", patterns separated by ";".
std::u16string EnterprisePageFilterFor(std::u16string_view filters);

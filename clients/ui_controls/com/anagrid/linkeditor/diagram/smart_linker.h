#pragma once
// Smart linking: proposes links between fields of equal names (compared exactly) to the
// model, growing a set of linked tables from a driving table. The host stands for the
// editor and its model; tables are numbered by their place in the editor's table list.
#include "link_ends.h"

#include <optional>
#include <string>
#include <vector>

namespace linkdiagram
{

class SmartLinkingHost
{
  public:
    virtual ~SmartLinkingHost() = default;
    virtual int TableCount() = 0;
    // The editor's link records now, in record order; links that ProposeLink added are in.
    virtual LinkList Links() = 0;
    virtual std::vector<std::u16string> FieldNames(int table) = 0;
    // Asks the model, without a message, whether it consents to a link from the one field
    // to the other and, when it does, has it add the link; true when a link was added.
    virtual bool ProposeLink(int fromTable, int fromField, int toTable, int toField) = 0;
};

// `driving`: the table to start from; none lets the first unlinked table drive when no
// table is linked yet.
void SmartLink(SmartLinkingHost& host, std::optional<int> driving);

} // namespace linkdiagram

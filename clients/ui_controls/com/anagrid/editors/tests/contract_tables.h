// A type table checked against the contract: its interface id, then each member's name
// and dispatch id in table order.
#pragma once

#include "com/dispatch.h"
#include "com/utf.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

inline void ExpectContract(const com::dispatch::InterfaceTable& table, const IID& iid,
                           const std::vector<std::pair<std::u16string, DISPID>>& members)
{
    SCOPED_TRACE(com::ToUtf8(table.name));
    EXPECT_EQ(table.iid, iid);
    ASSERT_EQ(table.members.size(), members.size());
    for (size_t i = 0; i < members.size(); ++i) {
        EXPECT_EQ(std::u16string(table.members[i].name), members[i].first);
        EXPECT_EQ(table.members[i].id, members[i].second);
    }
}

// Smart linking against a scripted model: each case gives the tables' field names, the
// links there already are, the driving table and the pairs the model refuses, and lists
// the links proposed and added, in order.
#include "linkeditor/diagram/smart_linker.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace linkdiagram;

namespace
{

struct Added {
    int fromTable, fromField, toTable, toField;
    friend bool operator==(const Added&, const Added&) = default;
};

class ScriptedModel : public SmartLinkingHost
{
  public:
    std::vector<std::vector<std::u16string>> tables;
    LinkList links;
    std::function<bool(int from, int to)> consents = [](int, int) { return true; };
    std::vector<Added> added;

    int TableCount() override { return static_cast<int>(tables.size()); }
    LinkList Links() override
    {
        ++linksRead;
        return links;
    }
    std::vector<std::u16string> FieldNames(int table) override
    {
        ++namesRead;
        return tables[table];
    }
    int linksRead = 0;
    int namesRead = 0;
    bool ProposeLink(int fromTable, int fromField, int toTable, int toField) override
    {
        if (!consents(fromTable, toTable))
            return false;
        added.push_back({fromTable, fromField, toTable, toField});
        links.push_back({fromTable, toTable, fromField, toField});
        return true;
    }
};

struct SmartCase {
    std::string name;
    std::vector<std::vector<std::u16string>> tables;
    LinkList links;
    std::optional<int> driving;
    std::function<bool(int, int)> consents;
    std::vector<Added> expected;
};

} // namespace

TEST(SmartLinking, ProposesLinksBetweenFieldsOfEqualNames)
{
    const auto always = [](int, int) { return true; };
    const std::vector<SmartCase> cases = {
        // The first table drives; a later table links from the first table of the linked
        // list that shares a name with it, tables linked earlier in the pass included.
        {"first table drives",
         {{u"id", u"a"}, {u"id", u"b"}, {u"b", u"c"}, {u"x"}},
         {},
         std::nullopt,
         always,
         {{0, 0, 1, 0}, {1, 1, 2, 0}}},
        // Every pair of equal names of the two tables is proposed.
        {"all equal names",
         {{u"id", u"code"}, {u"code", u"id"}},
         {},
         std::nullopt,
         always,
         {{0, 0, 1, 1}, {0, 1, 1, 0}}},
        {"names differ by case", {{u"ID"}, {u"id"}}, {}, std::nullopt, always, {}},
        // The model refuses A -> B; C still links from A, and B, passed over, links back to
        // A, the one linked table that no link points to.
        {"a refusal is passed over",
         {{u"k", u"m"}, {u"k", u"n"}, {u"k", u"n"}},
         {},
         std::nullopt,
         [](int from, int to) { return !(from == 0 && to == 1); },
         {{0, 0, 2, 0}, {1, 0, 0, 0}}},
        // A -> B is there; nothing may link into C, so C links to the root A instead, and D
        // follows from C.
        {"backward to a root",
         {{u"k", u"j"}, {u"j"}, {u"k", u"m"}, {u"m"}},
         {{0, 1, 1, 0}},
         std::nullopt,
         [](int, int to) { return to != 2; },
         {{2, 0, 0, 0}, {2, 1, 3, 0}}},
        // A pending driving table links itself to a root of the linked tables first.
        {"a driving table",
         {{u"k"}, {u"j"}, {u"k"}},
         {{0, 1, kTableSourceRow, kTableTargetRow}},
         2,
         always,
         {{2, 0, 0, 0}}},
        {"nothing pending", {{u"k"}, {u"k"}}, {{0, 1, 0, 0}}, std::nullopt, always, {}},
    };
    for (const SmartCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedModel model;
        model.tables = c.tables;
        model.links = c.links;
        model.consents = c.consents;
        SmartLink(model, c.driving);
        EXPECT_EQ(model.added, c.expected);
    }
}

// A chain of tables, each sharing one name with the next, followed by tables that share
// none: each table's names are read once, and the links once per table tried backward (not
// once per linked table it is tried against), whatever the count.
TEST(SmartLinking, ReadsNamesAndLinksOnceNotOncePerPair)
{
    for (const int chained : {10, 300}) {
        SCOPED_TRACE(chained);
        constexpr int alone = 20;
        ScriptedModel model;
        for (int t = 0; t < chained; ++t) {
            std::vector<std::u16string> names{u"k" + std::u16string(1, char16_t(u'0' + t % 10)) + u"_" +
                                              std::u16string(size_t(t / 10 + 1), u'x')};
            if (t > 0)
                names.push_back(model.tables.back().front());
            for (int f = 0; f < 18; ++f)
                names.push_back(u"c" + std::u16string(size_t(f + 1), u'y') + u"_" + names.front());
            model.tables.push_back(names);
        }
        for (int t = 0; t < alone; ++t)
            model.tables.push_back({u"alone" + std::u16string(size_t(t + 1), u'z')});
        SmartLink(model, std::nullopt);
        EXPECT_EQ(model.added.size(), size_t(chained - 1)) << "each chained table links from the one before";
        EXPECT_EQ(model.namesRead, chained + alone);
        EXPECT_LE(model.linksRead, 1 + alone);
    }
}

// The record's text type against std::string: whatever is done to both, they hold the same bytes
// and compare alike, across the change between inline and heap storage.
#include "grvocx/small_string.h"

#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <array>
#include <utility>
#include <vector>

namespace grvocx::test
{
namespace
{

// Texts on both sides of the inline capacity, with NULs and bytes above 127 in them.
rc::Gen<std::string> anyText()
{
    return rc::gen::mapcat(rc::gen::inRange<size_t>(0, 40), [](size_t n) {
        return rc::gen::container<std::string>(n, rc::gen::elementOf(std::string("ab\0\x7f\xe9Z ", 7)));
    });
}

// Everything a reader can see of `s`, checked against the text it should hold.
void assertHolds(const SmallString& s, const std::string& model)
{
    RC_ASSERT(s.size() == model.size());
    RC_ASSERT(s.empty() == model.empty());
    RC_ASSERT(std::string_view(s) == std::string_view(model));
    RC_ASSERT(s.str() == model);
    RC_ASSERT(s.c_str()[s.size()] == '\0');
    RC_ASSERT(s == model);
    RC_ASSERT(model == s);
    RC_ASSERT(s == std::string_view(model));
    RC_ASSERT(std::hash<SmallString>()(s) == std::hash<std::string_view>()(model));
}

TEST(grvocxSmallString, HoldsAndComparesAsStdString)
{
    const bool ok = rc::check("small string as std::string", [] {
        // Two texts and their models, changed by a run of steps between them.
        std::array<SmallString, 2> s;
        std::array<std::string, 2> m;
        enum Step {
            Assign,
            AssignView,
            AssignChars,
            Copy,
            CopyAssign,
            Move,
            MoveAssign,
            Self,
            OwnPart,
            Clear,
            Upper
        };
        const auto steps = *rc::gen::container<std::vector<std::pair<int, int>>>(
            rc::gen::pair(rc::gen::inRange(0, 11), rc::gen::inRange(0, 2)));
        bool crossed = false; // a text was longer than fits inline
        for (const auto& [step, i] : steps) {
            const int j = 1 - i;
            switch (step) {
            case Assign:
                m[i] = *anyText();
                s[i] = m[i];
                break;
            case AssignView:
                m[i] = *anyText();
                s[i] = std::string_view(m[i]);
                break;
            case AssignChars: {
                const std::string t = *anyText();
                m[i] = t.c_str(); // up to its first NUL, as a C string is read
                s[i] = t.c_str();
                break;
            }
            case Copy: {
                SmallString copy(s[j]);
                s[i] = std::move(copy);
                m[i] = m[j];
                break;
            }
            case CopyAssign:
                s[i] = s[j];
                m[i] = m[j];
                break;
            case Move: {
                SmallString moved(std::move(s[j]));
                assertHolds(s[j], "");
                s[i] = std::move(moved);
                m[i] = std::exchange(m[j], std::string());
                break;
            }
            case MoveAssign:
                s[i] = std::move(s[j]);
                m[i] = std::exchange(m[j], std::string());
                assertHolds(s[j], "");
                break;
            case Self: {
                const SmallString& same = s[i];
                s[i] = same;
                break;
            }
            case OwnPart: {
                // A part of the text itself: its storage may go while it is copied.
                const size_t from = m[i].size() / 3;
                s[i].assign(std::string_view(s[i]).substr(from));
                m[i] = m[i].substr(from);
                break;
            }
            case Clear:
                s[i].clear();
                m[i].clear();
                break;
            case Upper:
                for (char* c = s[i].data(); c != s[i].data() + s[i].size(); ++c)
                    *c = *c == 'a' ? 'A' : *c;
                for (char& c : m[i])
                    c = c == 'a' ? 'A' : c;
                break;
            }
            assertHolds(s[0], m[0]);
            assertHolds(s[1], m[1]);
            RC_ASSERT((s[0] == s[1]) == (m[0] == m[1]));
            RC_ASSERT((s[0] <=> s[1]) == (m[0] <=> m[1]));
            RC_ASSERT((s[0] <=> std::string_view(m[1])) == (m[0] <=> m[1]));
            RC_ASSERT((s[0] <=> m[1]) == (m[0] <=> m[1]));
            RC_ASSERT((s[0] == m[1].c_str()) == (std::string_view(m[0]) == m[1].c_str()));
            crossed = crossed || m[i].size() > SmallString::kInlineCapacity;
        }
        RC_CLASSIFY(crossed, "long texts");
    });
    EXPECT_TRUE(ok);
}

} // namespace
} // namespace grvocx::test

// Characters to items and back in the item editor, on A, ", ", B, ", ", C (tokens at 0, 3, 6)
// and A..D (0, 3, 6, 9).
#include "editors/itemedit/token_mapping.h"

#include <gtest/gtest.h>

using namespace itemedit;

namespace
{
const std::vector<int> abc{0, 3, 6};
const std::vector<int> abcd{0, 3, 6, 9};
} // namespace

TEST(ItemEditMapping, SelectionsGiveTheItemsTheyCover)
{
    struct Case {
        int start, end;
        ItemSpan items;
    };
    const Case cases[] = {
        {3, 4, {1, 2}},                     // B
        {3, 7, {1, 3}},                     // B, its separator and C
        {4, 4, {-1, -1}},                   // a caret
        {2, 3, {1, 2}},                     // the blank in front of B
        {2, 7, {1, 3}},   {1, 4, {-1, -1}}, // starts on the separator character
        {0, 7, {0, 3}},   {6, 7, {2, 3}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SelectedItems(abc, c.start, c.end), c.items) << c.start << ".." << c.end;
    EXPECT_EQ(SelectedItems({}, 0, 3), (ItemSpan{-1, -1}));
}

TEST(ItemEditMapping, ItemsGiveTheCharactersThatSelectThem)
{
    struct Case {
        std::vector<int> positions;
        int first, count;
        CharacterSpan characters;
    };
    const Case cases[] = {
        {abc, 1, 1, {3, 4}},  {abc, 1, 9, {3, 7}}, // cut to the tokens left
        {abc, 2, 0, {6, 6}},  {abc, 5, 1, {7, 7}}, // after C
        {abc, -1, 0, {0, 0}}, {{}, 0, 1, {0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SelectionOfItems(c.positions, c.first, c.count), c.characters) << c.first << "+" << c.count;

    // The caret after the second token stands before the third item.
    EXPECT_EQ(ItemIndexAt(abc, 4), 2);
    EXPECT_EQ(ItemIndexAt(abc, 3), 1);
    EXPECT_EQ(ItemIndexAt(abc, 7), 3);
}

TEST(ItemEditMapping, NeighbouringDeletionsJoinIntoOneRemoval)
{
    EXPECT_EQ(JoinRemoval(std::nullopt, 1), (std::vector<Removal>{{1, 1}}));
    EXPECT_EQ(JoinRemoval(Removal{1, 1}, 2), (std::vector<Removal>{{1, 2}}));
    EXPECT_EQ(JoinRemoval(Removal{1, 1}, 3), (std::vector<Removal>{{1, 1}, {3, 1}}));
    EXPECT_EQ(JoinRemoval(Removal{2, 1}, 1), (std::vector<Removal>{{1, 2}})); // deleted together, last first
    EXPECT_EQ(JoinRemoval(Removal{3, 1}, 1), (std::vector<Removal>{{3, 1}, {1, 1}}));
}

TEST(ItemEditMapping, MovesCountTheTargetWithoutTheMovedItems)
{
    struct Case {
        int first, count, position;
        MovePlan plan;
    };
    const Case cases[] = {
        {0, 2, 7, {MovePlan::Move, 1}},  // A, B dropped inside C: before D, i.e. 1 once taken out
        {0, 2, 6, {MovePlan::Nothing}},  // right behind themselves
        {2, 2, 0, {MovePlan::Move, 0}},  // C, D to the front
        {0, 1, 10, {MovePlan::Move, 3}}, // A to the end
        {3, 2, 0, {MovePlan::Invalid}},  {-1, 1, 0, {MovePlan::Invalid}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlanMove(abcd, c.first, c.count, c.position), c.plan)
            << c.first << "+" << c.count << "@" << c.position;
}

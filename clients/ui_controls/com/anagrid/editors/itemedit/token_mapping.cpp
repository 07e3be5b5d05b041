/*
 * Pure functions that map between character positions and item indices, given `positions`, the
 * ascending start of each one-character token. Each lookup is a lower_bound over `positions`, so
 * the vector must stay sorted.
 */
#include "itemedit/token_mapping.h"

#include <algorithm>

namespace itemedit
{

namespace
{

// The index of the token starting exactly at `position`, or -1.
int TokenAt(const std::vector<int>& positions, int position)
{
    // lower_bound gives the first token at or after `position`. It counts only when that token
    // starts exactly there.
    const auto found = std::lower_bound(positions.begin(), positions.end(), position);
    return found != positions.end() && *found == position ? int(found - positions.begin()) : -1;
}

} // namespace

ItemSpan SelectedItems(const std::vector<int>& positions, int start, int end)
{
    if (start >= end)
        return {-1, -1};
    // The blank of a separator is the character just before the token it leads to.
    int first = TokenAt(positions, start + 1);
    // With positions {0, 2, 4}, a start of 1 finds the token at 2, which is index 1. A start of 2
    // finds nothing at 3, then finds index 1 at 2.
    if (first < 0)
        first = TokenAt(positions, start);
    if (first < 0)
        return {-1, -1};
    int last = first;
    // Takes in every following token that starts before `end`. With {0, 2, 4}, start 1 and end 4,
    // the token at 4 is not taken, giving {1, 2}.
    while (last + 1 < int(positions.size()) && positions[size_t(last) + 1] < end)
        ++last;
    return {first, last + 1};
}

ItemSpan ItemsWithin(const std::vector<int>& positions, int from, int to)
{
    const int first = ItemIndexAt(positions, from);
    const int end = ItemIndexAt(positions, to);
    // With {0, 2, 4}, from 1 to 5 gives 1 and 3, so the span is {1, 3}. Equal indices mean no
    // token starts in between.
    return first < end ? ItemSpan{first, end} : ItemSpan{-1, -1};
}

int ItemIndexAt(const std::vector<int>& positions, int position)
{
    return int(std::lower_bound(positions.begin(), positions.end(), position) - positions.begin());
}

CharacterSpan SelectionOfItems(const std::vector<int>& positions, int first, int count)
{
    const int tokens = int(positions.size());
    if (first < 0 || tokens == 0)
        return {0, 0};
    if (first >= tokens) {
        const int after = positions.back() + 1;
        return {after, after};
    }
    count = std::clamp(count, 0, tokens - first);
    const int from = positions[size_t(first)];
    // With {0, 2, 4}, first 1 and count 2 gives {2, 5}: from the second token to just after the
    // third.
    return {from, count == 0 ? from : positions[size_t(first + count - 1)] + 1};
}

std::vector<Removal> JoinRemoval(const std::optional<Removal>& waiting, int index)
{
    if (!waiting)
        return {{index, 1}};
    // With {3, 2} waiting, deleting index 5 joins as {3, 3}, and deleting index 2 joins as {2, 3}.
    if (waiting->index + waiting->count == index)
        return {{waiting->index, waiting->count + 1}};
    // Tokens deleted together are announced from the last one back.
    if (index + 1 == waiting->index)
        return {{index, waiting->count + 1}};
    return {*waiting, {index, 1}};
}

MovePlan PlanMove(const std::vector<int>& positions, int first, int count, int position)
{
    if (first < 0 || count < 0 || first + count > int(positions.size()))
        return {MovePlan::Invalid};
    int target = ItemIndexAt(positions, position);
    // With {0, 2, 4, 6}, moving 2 items from 1 to position 5 lands at index 3, so nothing happens.
    // Position 7 gives index 4, which becomes 2 once the two moved items are taken out.
    if (target == first + count)
        return {MovePlan::Nothing};
    if (target > first + count)
        target -= count;
    return {MovePlan::Move, target};
}

} // namespace itemedit

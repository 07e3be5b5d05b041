// How the item editor maps between character positions and items, with no window: every
// token is one character, `positions` holds where each token starts, in order.
#pragma once

#include <optional>
#include <vector>

namespace itemedit
{

struct ItemSpan {
    int first; // -1 when no item is selected
    int end;   // one past the last item; -1 with first
    bool operator==(const ItemSpan&) const = default;
};

// The items a character selection covers. A selection that begins on the blank in front
// of a token covers that token; one that begins anywhere else between tokens covers none.
ItemSpan SelectedItems(const std::vector<int>& positions, int start, int end);

// The tokens that start within the characters from..to (copied or dragged together);
// -1, -1 for none.
ItemSpan ItemsWithin(const std::vector<int>& positions, int from, int to);

// The number of tokens that start before `position`: the index an item inserted there gets.
int ItemIndexAt(const std::vector<int>& positions, int position);

struct CharacterSpan {
    int from;
    int to;
    bool operator==(const CharacterSpan&) const = default;
};

// The characters that select `count` items from `first` (a caret for a count of 0); past
// the last token the caret goes after it, before the first token (or with none) to 0.
CharacterSpan SelectionOfItems(const std::vector<int>& positions, int first, int count);

// A request to take `count` items from `index` out of the model.
struct Removal {
    int index;
    int count;
    bool operator==(const Removal&) const = default;
};

// The removals to send once a token at `index` is deleted while `waiting` has not been sent
// yet: one joined removal when the token lies right after or right before the waiting ones,
// else both in order.
std::vector<Removal> JoinRemoval(const std::optional<Removal>& waiting, int index);

// Moving `count` items from `first` to the character `position` of the same editor.
struct MovePlan {
    enum Kind {
        Invalid, // the items are not all there
        Nothing, // dropped right behind themselves
        Move,    // ask the model to move them to `target`
    } kind;
    // Where the first moved item ends up once the moved items are taken out.
    int target = -1;
    bool operator==(const MovePlan&) const = default;
};
MovePlan PlanMove(const std::vector<int>& positions, int first, int count, int position);

} // namespace itemedit

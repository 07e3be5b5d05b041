/*
 * Keeps a key's sub-keys in a map ordered by name. Beside it sits a hash index from each non-null
 * name, folded to ASCII lower case, to its map entry, and both exact and other-case lookups go
 * through that index.
 */
#include "sregistrykey_children.h"

#include "sregistrykey_interfaces.h"

namespace settings_key
{
std::u16string FoldedName(std::u16string_view name)
{
    std::u16string folded(name);
    for (char16_t& c : folded)
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c - u'A' + u'a');
    return folded;
}

const KeyRef* SubKeyTable::Find(const Name& name) const
{
    if (!name) {
        // The null name sorts first: it is the first entry or none is.
        const auto first = entries_.begin();
        return first != entries_.end() && !first->first ? &first->second : nullptr;
    }
    const auto found = folded_.find(FoldedName(*name));
    // The entry is found by folded name, and its stored name must then match exactly, so "abc" is
    // not found when "ABC" is held.
    return found != folded_.end() && found->second->first == name ? &found->second->second : nullptr;
}

std::optional<std::u16string> SubKeyTable::SiblingInAnotherCase(std::u16string_view name) const
{
    const auto found = folded_.find(FoldedName(name));
    if (found == folded_.end() || *found->second->first == name)
        return std::nullopt;
    return found->second->first;
}

KeyRef& SubKeyTable::Entry(const Name& name)
{
    if (!name)
        return entries_[name];
    // The map entry is made only when the folded name is new. Otherwise the entry of the spelling
    // already held is returned.
    const auto [slot, added] = folded_.try_emplace(FoldedName(*name));
    if (added)
        slot->second = entries_.try_emplace(name).first;
    return slot->second->second;
}

void SubKeyTable::Swap(SubKeyTable& other) noexcept
{
    entries_.swap(other.entries_);
    folded_.swap(other.folded_);
}
} // namespace settings_key

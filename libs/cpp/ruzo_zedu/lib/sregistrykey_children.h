// The sub-keys a settings key holds: by name, in the order they are listed and saved (code unit
// by code unit, no name first), with an index by the name folded to lower-case ASCII letters,
// the names the registry keeps as one. Finding a name, or a sibling spelt otherwise, costs the
// same among a hundred thousand siblings as among none: a key that adds a sub-key among them
// does not walk them.
#pragma once

#include "com/callout_lock.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

struct ISRegistryKey;

namespace settings_key
{
using KeyRef = com::SharedRef<ISRegistryKey>;

class SubKeyTable
{
  public:
    // A sub-key name: none (a null name, put by a client) sorts before every text.
    using Name = std::optional<std::u16string>;
    using Entries = std::map<Name, KeyRef>;

    SubKeyTable() = default;
    SubKeyTable(const SubKeyTable&) = delete;
    SubKeyTable& operator=(const SubKeyTable&) = delete;
    SubKeyTable(SubKeyTable&&) noexcept = default;
    SubKeyTable& operator=(SubKeyTable&&) noexcept = default;

    // The entry of exactly that name; null when there is none.
    const KeyRef* Find(const Name& name) const;
    // The name of the sub-key that the registry keeps as one with `name` but that is spelt
    // otherwise, if there is one.
    std::optional<std::u16string> SiblingInAnotherCase(std::u16string_view name) const;
    // The entry of that name, made empty when there is none. The caller has refused a sibling
    // spelt otherwise first (SiblingInAnotherCase): the index keeps one name for each folded
    // name, and that sibling's entry would be the one handed back.
    KeyRef& Entry(const Name& name);

    Entries::const_iterator begin() const { return entries_.begin(); }
    Entries::const_iterator end() const { return entries_.end(); }
    size_t Size() const { return entries_.size(); }
    void Swap(SubKeyTable& other) noexcept;

  private:
    Entries entries_;
    // Each name but the null one, folded, to its entry.
    std::unordered_map<std::u16string, Entries::iterator> folded_;
};

// The name with its ASCII capitals in lower case, as the registry compares names.
std::u16string FoldedName(std::u16string_view name);
} // namespace settings_key

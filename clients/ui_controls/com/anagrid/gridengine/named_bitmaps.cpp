/*
 * Keeps named, reference-counted bitmaps in a vector whose emptied entries are reused instead of
 * erased. AddBitmap fills the first entry holding no bitmap, the lookups skip free entries in
 * vector order, and the destructor lets each held reference go.
 */
#include "named_bitmaps.h"

#include <algorithm>
#include <new>

namespace gridengine
{

namespace
{

constexpr size_t kGrowth = 10;

} // namespace

CNamedBitmapTable::~CNamedBitmapTable()
{
    for (Entry& entry : entries_)
        ReplaceReference(entry.bitmap, nullptr);
}

bool CNamedBitmapTable::AddBitmap(std::u16string_view key, CBitmapReference* bitmap)
{
    if (!bitmap)
        return false;
    try {
        // Copied before any entry is touched, so a failed allocation here leaves the table as it
        // was.
        std::u16string copy(key);
        auto free = std::find_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.bitmap; });
        if (free == entries_.end()) {
            // Capacity grows 10 entries at a time.
            if (entries_.size() == entries_.capacity())
                entries_.reserve(entries_.size() + kGrowth);
            free = entries_.emplace(entries_.end());
        }
        free->key = std::move(copy);
        // A free entry holds no bitmap, so this only takes the table's own reference.
        ReplaceReference(free->bitmap, bitmap);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

CBitmapReference* CNamedBitmapTable::FindBitmap(std::u16string_view key) const
{
    const auto found = std::find_if(entries_.begin(), entries_.end(),
                                    [&](const Entry& e) { return e.bitmap && e.key == key; });
    return found == entries_.end() ? nullptr : found->bitmap;
}

void CNamedBitmapTable::RemoveBitmap(std::u16string_view key)
{
    const auto found = std::find_if(entries_.begin(), entries_.end(),
                                    [&](const Entry& e) { return e.bitmap && e.key == key; });
    if (found == entries_.end())
        return;
    found->key.clear();
    found->key.shrink_to_fit();
    ReplaceReference(found->bitmap, nullptr);
}

} // namespace gridengine

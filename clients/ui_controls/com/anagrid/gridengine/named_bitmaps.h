// The grid control's bitmaps by name. Each entry holds a reference of its own, so a name
// removed from the table leaves the bitmap with the cells that show it. A name may be
// entered twice; lookups find the first entry.
#pragma once

#include "bitmap_holder.h"

#include <string>
#include <string_view>
#include <vector>

namespace gridengine
{

class CNamedBitmapTable
{
  public:
    CNamedBitmapTable() = default;
    ~CNamedBitmapTable();
    CNamedBitmapTable(const CNamedBitmapTable&) = delete;
    CNamedBitmapTable& operator=(const CNamedBitmapTable&) = delete;

    // Enters the bitmap under a copy of the key in the first free entry, with a reference
    // of its own; false (the table unchanged) when memory runs out.
    bool AddBitmap(std::u16string_view key, CBitmapReference* bitmap);
    // The first entry's bitmap for exactly this key (case counts), or none; no reference
    // is taken for the caller.
    CBitmapReference* FindBitmap(std::u16string_view key) const;
    // Empties the first entry with the key; nothing when there is none.
    void RemoveBitmap(std::u16string_view key);

  private:
    struct Entry {
        std::u16string key;
        CBitmapReference* bitmap = nullptr; // none: a free entry
    };
    std::vector<Entry> entries_;
};

} // namespace gridengine

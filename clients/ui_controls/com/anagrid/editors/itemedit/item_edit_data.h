// What an item editor hands out when its tokens are copied or dragged: the block that marks
// them as this editor's (format "SSItemEditData"), their visible text, and whatever the
// model's own data object offers.
#pragma once

#include "com/data_transfer.h"
#include "com/ptr.h"

#include <cstdint>
#include <optional>
#include <string>

namespace itemedit
{

CLIPFORMAT ItemEditDataFormat();

// The 16-byte block: its size, the source editor's identity, the item count, the first index.
struct ItemEditBlock {
    std::uint32_t editor = 0;
    std::int32_t count = 0;
    std::int32_t first = -1;
};

struct CopiedItems {
    std::u16string text;
    ItemEditBlock block;
    CComPtr<IDataObject> modelData; // may be null
};

// The data object over `copied`; the caller owns the reference.
HRESULT MakeItemEditData(CopiedItems copied, IDataObject** data);

// The block `data` offers, when it offers one.
std::optional<ItemEditBlock> ReadItemEditBlock(IDataObject* data);

} // namespace itemedit

// The block table: definitions kept by name, looked up by inserts, and their cached extents.
#include "grvocx/grvocx.h"

namespace grvocx
{

void Grvocx::addBlocks(const std::vector<BlockDef>& blocks)
{
    // No block changes: the indexes of every layer stay (a layer of drawing alone is bound
    // without a definition).
    if (blocks.empty())
        return;
    // A pick index built aside reads the definitions as they were.
    for (auto& [n, l] : layers_)
        l->awaitIndexes();
    for (const auto& b : blocks)
        blocks_[upper(b.name)] = b;
    blockBoxes_.clear();
    blockInkBoxes_.clear();
    for (auto& [n, l] : layers_)
        l->invalidateIndexes();
}

const BlockDef* Grvocx::findBlock(std::string_view name) const
{
    auto it = blocks_.find(upper(trim(name)));
    return it == blocks_.end() ? nullptr : &it->second;
}

namespace
{
// A block's box from the cache, worked out by `extents` the first time it is asked for.
template <class Extents>
Box cachedBox(std::map<std::string, Box>& cache, const BlockDef& block, Extents extents)
{
    const std::string key = upper(block.name);
    if (auto it = cache.find(key); it != cache.end())
        return it->second;
    const Box box = extents(block);
    cache[key] = box;
    return box;
}
} // namespace

Box Grvocx::blockBox(const BlockDef& block) const
{
    const auto find = [this](std::string_view n) { return findBlock(n); };
    return cachedBox(blockBoxes_, block, [&](const BlockDef& b) { return blockExtents(b, find); });
}

Box Grvocx::blockInkBox(const BlockDef& block) const
{
    const auto find = [this](std::string_view n) { return findBlock(n); };
    return cachedBox(blockInkBoxes_, block, [&](const BlockDef& b) { return blockInkExtents(b, find); });
}

} // namespace grvocx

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

const BlockDef* Grvocx::findBlock(const std::string& name) const
{
    auto it = blocks_.find(upper(trim(name)));
    return it == blocks_.end() ? nullptr : &it->second;
}

Box Grvocx::blockBox(const BlockDef& block) const
{
    const std::string key = upper(block.name);
    if (auto it = blockBoxes_.find(key); it != blockBoxes_.end())
        return it->second;
    const Box box = blockExtents(block, [this](const std::string& n) { return findBlock(n); });
    blockBoxes_[key] = box;
    return box;
}

Box Grvocx::blockInkBox(const BlockDef& block) const
{
    const std::string key = upper(block.name);
    if (auto it = blockInkBoxes_.find(key); it != blockInkBoxes_.end())
        return it->second;
    const Box box = blockInkExtents(block, [this](const std::string& n) { return findBlock(n); });
    blockInkBoxes_[key] = box;
    return box;
}

} // namespace grvocx

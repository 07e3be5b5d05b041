#include "grvocx/reference_drawing.h"

#include "grvocx/record.h"

#include <algorithm>

namespace grvocx
{

namespace
{
// Above this share of the index's cells in sight, a walk over all boxes is cheaper than a query.
constexpr double kWalkAbove = 0.3;
} // namespace

ReferenceDrawing::ReferenceDrawing(DxfDrawing drawing) : drawing_(std::move(drawing))
{
    for (const auto& b : drawing_.blocks)
        blocks_.emplace(upper(b.name), &b);
    auto find = [this](const std::string& name) { return findBlock(name); };
    std::unordered_map<const BlockDef*, Box> blockBoxes;
    std::vector<Box> boxes;
    boxes.reserve(drawing_.entities.size());
    for (const auto& r : drawing_.entities) {
        Box box;
        const BlockDef* b = r.is(kind::Insert) ? findBlock(r.block) : nullptr;
        if (b) {
            auto known = blockBoxes.find(b);
            if (known == blockBoxes.end())
                known = blockBoxes.emplace(b, blockExtents(*b, find)).first;
            box = insertExtents(r, known->second, b->base);
        } else {
            box = recordExtents(r);
        }
        extents_.merge(box);
        boxes.push_back(box);
    }
    index_.build(std::move(boxes));
}

const BlockDef* ReferenceDrawing::findBlock(const std::string& name) const
{
    auto it = blocks_.find(upper(name));
    return it == blocks_.end() ? nullptr : it->second;
}

void ReferenceDrawing::forEachIn(const Box& window, const std::function<void(size_t)>& visit) const
{
    if (index_.coverage(window) > kWalkAbove) {
        index_.scan(window, visit); // in the order of the records
        return;
    }
    std::vector<unsigned> inSight;
    index_.query(window, [&](unsigned n) { inSight.push_back(n); });
    std::sort(inSight.begin(), inSight.end());
    for (unsigned n : inSight)
        visit(n);
}

std::optional<FileStamp> fileStamp(const std::filesystem::path& path)
{
    std::error_code error;
    FileStamp stamp;
    stamp.size = std::filesystem::file_size(path, error);
    if (error)
        return std::nullopt;
    stamp.written = std::filesystem::last_write_time(path, error);
    if (error)
        return std::nullopt;
    return stamp;
}

} // namespace grvocx

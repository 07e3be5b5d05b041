// Named layers: reference drawings shown under a name, their visibility, and handles on
// drawings opened only to learn their extents.
#include "grvocx/grvocx.h"

namespace grvocx
{

namespace
{

Box drawingExtents(const DxfDrawing& d)
{
    std::map<std::string, const BlockDef*> blocks;
    for (const auto& b : d.blocks)
        blocks[upper(b.name)] = &b;
    auto find = [&](const std::string& name) -> const BlockDef* {
        auto it = blocks.find(upper(name));
        return it == blocks.end() ? nullptr : it->second;
    };
    Box box;
    for (const auto& r : d.entities) {
        if (r.is(kind::Insert)) {
            const BlockDef* b = find(r.block);
            box.merge(b ? insertExtents(r, blockExtents(*b, find), b->base) : recordExtents(r));
        } else {
            box.merge(recordExtents(r));
        }
    }
    return box;
}

} // namespace

void Grvocx::ShowNamedLayer(const std::string& name, int visible)
{
    namedVisible_[upper(trim(name))] = visible != 0;
    notify([](GrvocxObserver& o) { o.displayChanged(); });
}

bool Grvocx::IsNamedLayerVisible(const std::string& name) const
{
    auto it = namedVisible_.find(upper(trim(name)));
    return it == namedVisible_.end() || it->second;
}

void Grvocx::ClearNamedLayer(const std::string& name)
{
    references_.erase(upper(trim(name)));
    notify([](GrvocxObserver& o) { o.displayChanged(); });
}

void Grvocx::AttachReferenceDrawing(const std::string&, const std::string& path, const std::string& name,
                                    int colorIndex)
{
    Reference ref{trim(name), path, colorIndex, readDxfFile(path)};
    references_[upper(ref.name)] = std::move(ref);
    notify([](GrvocxObserver& o) { o.displayChanged(); });
}

void Grvocx::UpdateNamedLayer(const std::string& name)
{
    auto it = references_.find(upper(trim(name)));
    if (it == references_.end())
        return;
    it->second.drawing = readDxfFile(it->second.path);
    notify([](GrvocxObserver& o) { o.displayChanged(); });
    // Updating a named layer shows it as it now is: the reference lies under every layer, so
    // the whole picture is drawn again.
    notify([](GrvocxObserver& o) { o.redrawRequested(-1); });
}

const Grvocx::Reference* Grvocx::reference(const std::string& name) const
{
    auto it = references_.find(upper(trim(name)));
    return it == references_.end() ? nullptr : &it->second;
}

int Grvocx::OpenDrawingHandle(const std::string& path)
{
    const Box box = drawingExtents(readDxfFile(path));
    drawingHandles_[nextDrawingHandle_] = box.empty() ? Box{0, 0, 0, 0} : box;
    return nextDrawingHandle_++;
}

void Grvocx::GetDrawingMaxPoint(int handle, double& x, double& y) const
{
    auto it = drawingHandles_.find(handle);
    if (it == drawingHandles_.end())
        throw GrvocxError("unknown drawing handle " + std::to_string(handle));
    x = it->second.maxX, y = it->second.maxY;
}

void Grvocx::GetDrawingMinPoint(int handle, double& x, double& y) const
{
    auto it = drawingHandles_.find(handle);
    if (it == drawingHandles_.end())
        throw GrvocxError("unknown drawing handle " + std::to_string(handle));
    x = it->second.minX, y = it->second.minY;
}

} // namespace grvocx

// Named layers: reference drawings shown under a name, their visibility, and handles on
// drawings opened only to learn their extents.
#include "grvocx/grvocx.h"

namespace grvocx
{

void Grvocx::ShowNamedLayer(const std::string& name, int visible)
{
    namedVisible_[upper(trim(name))] = visible != 0;
    notify([](GrvocxObserver& o) { o.displayChanged(); });
}

bool Grvocx::IsNamedLayerVisible(std::string_view name) const
{
    auto it = namedVisible_.find(upper(trim(name)));
    return it == namedVisible_.end() || it->second;
}

void Grvocx::setDrawingReader(DrawingReader reader)
{
    readDrawing_ = std::move(reader);
}

Grvocx::Reference Grvocx::readReference(const std::string& path)
{
    const auto stamp = fileStamp(path);
    if (lastRead_.drawing && lastRead_.path == path && stamp && lastRead_.stamp == stamp)
        return lastRead_;
    // What was kept goes before the next file is read, so the two are never held at once.
    lastRead_ = {};
    Reference read;
    read.path = path;
    read.stamp = stamp;
    read.drawing = readDrawing_(path);
    return read;
}

void Grvocx::ClearNamedLayer(const std::string& name)
{
    const auto gone = references_.find(upper(trim(name)));
    // Without a reference of that name nothing shown changes: the views keep what they
    // prepared (a whole sheet would be prepared again for nothing).
    if (gone == references_.end())
        return;
    if (gone->second.drawing == lastRead_.drawing)
        lastRead_ = {}; // the memory of a background goes with it
    references_.erase(gone);
    notify([](GrvocxObserver& o) { o.displayChanged(); });
}

void Grvocx::AttachReferenceDrawing(const std::string&, const std::string& path, const std::string& name,
                                    int colorIndex)
{
    Reference ref = readReference(path);
    ref.name = trim(name);
    ref.colorIndex = colorIndex;
    references_[upper(ref.name)] = std::move(ref);
    notify([](GrvocxObserver& o) { o.displayChanged(); });
}

void Grvocx::UpdateNamedLayer(const std::string& name)
{
    auto it = references_.find(upper(trim(name)));
    if (it == references_.end())
        return;
    Reference& ref = it->second;
    const auto stamp = fileStamp(ref.path);
    if (!stamp || stamp != ref.stamp) {
        Reference read = readReference(ref.path);
        ref.drawing = std::move(read.drawing);
        ref.stamp = read.stamp;
    }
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
    lastRead_ = readReference(path);
    const Box box = lastRead_.drawing->extents();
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

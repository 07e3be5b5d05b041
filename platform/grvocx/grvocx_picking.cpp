// Picking: the entity of the current layer nearest a point becomes the current record.
#include "grvocx/grvocx.h"

namespace grvocx
{

void Grvocx::PickEntity(double& x, double& y, int)
{
    DrawingLayer& layer = current();
    if (!layer.bound())
        throw GrvocxError("drawing layer " + std::to_string(current_) + " has no layer file");
    auto hit = layer.pick(
        {x, y}, aperture_, [this](std::string_view n) { return findBlock(n); },
        [this](const BlockDef& b) { return blockBox(b); });
    if (hit)
        layer.goTo(*hit);
    else
        layer.endCursor();
    found_ = hit.has_value();
}

} // namespace grvocx

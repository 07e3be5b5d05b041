#include "drawing/ScratchLayer.h"

#include "grvocx/grvocx.h"

#include <utility>

namespace
{

// Unbinds the layer without writing what it holds, and leaves `current` current again.
void release(grvocx::Grvocx& engine, int16_t layer, int current)
{
    // Nothing drawn there is wanted on disk: the records are dropped with the binding.
    engine.MarkWritten(layer);
    engine.SetCurrentLayer(layer);
    engine.BindLayerFile(std::string());
    if (current != layer && engine.layer(current))
        engine.SetCurrentLayer(current);
}

} // namespace

ScratchLayer::ScratchLayer(grvocx::Grvocx& engine, int16_t layer, const QString& base)
    : engine_(&engine), layer_(layer)
{
    engine.SetCurrentLayer(layer);
    try {
        engine.CreateLayerFile(base.toStdString(), 50);
    } catch (...) {
        engine_ = nullptr;
        try {
            release(engine, layer, layer);
        } catch (...) {
            // The engine's own error is the one to report.
        }
        throw;
    }
}

ScratchLayer::ScratchLayer(ScratchLayer&& other) noexcept
    : engine_(std::exchange(other.engine_, nullptr)), layer_(other.layer_)
{
}

ScratchLayer::~ScratchLayer()
{
    if (!engine_)
        return;
    try {
        release(*engine_, layer_, engine_->CurrentLayer());
    } catch (...) {
        // Unbinding without a write cannot fail on the file; an engine that refuses anyway
        // must not turn the tool's own end into a second error.
    }
}

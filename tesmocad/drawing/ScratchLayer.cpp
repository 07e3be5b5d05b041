#include "drawing/ScratchLayer.h"

#include "grvocx/grvocx.h"

#include <utility>

ScratchLayer::ScratchLayer(grvocx::Grvocx& engine, int16_t layer, const QString& base)
    : engine_(&engine), layer_(layer)
{
    engine.SetCurrentLayer(layer);
    try {
        engine.CreateLayerFile(base.toStdString(), 50);
    } catch (...) {
        engine_ = nullptr;
        try {
            engine.ReleaseLayer(layer);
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
        engine_->ReleaseLayer(layer_);
    } catch (...) {
        // Unbinding without a write cannot fail on the file; an engine that refuses anyway
        // must not turn the tool's own end into a second error.
    }
}

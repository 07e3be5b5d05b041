// A drawing layer a tool works on for as long as it runs: the two layers a room division leaves
// its pieces on, the temporary sheet. Such a layer is no part of the plan: whatever stays bound
// on it after the tool is drawn over the plan on screen and on paper, and exported as a layer
// no plan has.
//
// The binding is this object. It gives the layer a fresh empty file set and binds it; its end
// unbinds the layer and forgets what the tool drew there (the file set stays as it was made,
// empty), and the layer current before stays current. A tool holds it for its life, so that
// every way out (done, given up, failed, the window closed) lets the layer go; nothing else
// binds these layers.
#pragma once

#include <QString>

#include <cstdint>

namespace grvocx
{
class Grvocx;
}

class [[nodiscard]] ScratchLayer
{
  public:
    // Makes `layer` current, gives it the empty file set `base` and binds it. Throws what the
    // engine throws; nothing stays bound then.
    ScratchLayer(grvocx::Grvocx& engine, int16_t layer, const QString& base);
    ~ScratchLayer();
    ScratchLayer(ScratchLayer&& other) noexcept;
    ScratchLayer(const ScratchLayer&) = delete;
    ScratchLayer& operator=(const ScratchLayer&) = delete;
    ScratchLayer& operator=(ScratchLayer&&) = delete;

    int16_t number() const { return layer_; }

  private:
    grvocx::Grvocx* engine_; // none once moved from
    int16_t layer_;
};

// The engine itself: construction, a new drawing, the palette it starts with, repaint requests,
// access to the model and the observers. The other members live in grvocx_*.cpp by job.
#include "grvocx/grvocx.h"

#include "grvocx/device_handle.h"
#include "grvocx/grvocx_private.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <numbers>

namespace grvocx
{

std::array<Rgb, 256> defaultPalette()
{
    std::array<Rgb, 256> p{};
    const Rgb base[10] = {{0, 0, 0},   {255, 0, 0},   {255, 255, 0},   {0, 255, 0},     {0, 255, 255},
                          {0, 0, 255}, {255, 0, 255}, {255, 255, 255}, {128, 128, 128}, {192, 192, 192}};
    for (int i = 0; i < 10; ++i)
        p[i] = base[i];
    // 10..249: hues in 24 steps at ten shades; 250..255: greys.
    for (int i = 10; i < 250; ++i) {
        const int hue = (i - 10) / 10, shade = (i - 10) % 10;
        const double h = hue * 15.0 * kDegree;
        const double v = 1.0 - shade * 0.08;
        auto channel = [&](double offset) {
            return static_cast<int>(std::lround(255 * v * (0.5 + 0.5 * std::cos(h - offset))));
        };
        p[i] = {channel(0), channel(2 * std::numbers::pi / 3), channel(4 * std::numbers::pi / 3)};
    }
    for (int i = 250; i < 256; ++i) {
        const int g = 51 + (i - 250) * 40;
        p[i] = {g, g, g};
    }
    return p;
}

Grvocx::Grvocx()
    : readDrawing_([](const std::filesystem::path& p) { return ReferenceDrawing::read(p); }),
      palette_(defaultPalette())
{
    penWidths_.fill(1.0);
}

Grvocx::~Grvocx()
{
    detachDevice(*this); // a handle passed on must not reach a destroyed engine
    // A pick index built aside reads the block definitions, which go before the layers.
    for (auto& [n, l] : layers_)
        l->awaitIndexes();
    try {
        Flush();
    } catch (const std::exception& e) {
        const std::string message = std::string("drawing changes were not saved: ") + e.what();
        notify([&](GrvocxObserver& o) { o.writeFailed(message); });
        std::cerr << message << '\n';
    }
}

void Grvocx::NewDrawing()
{
    Flush(); // a failure leaves everything in place, so nothing is lost
    DiscardDrawing();
}

void Grvocx::DiscardDrawing()
{
    layers_.clear();
    current_ = 0;
    found_ = false;
    lastAdded_ = -1;
    blocks_.clear();
    blockBoxes_.clear();
    blockInkBoxes_.clear();
    references_.clear();
    lastRead_ = {};
    namedVisible_.clear();
    geometries_.clear();
    drawingHandles_.clear();
    palette_ = defaultPalette();
    penWidths_.fill(1.0);
    usePenWidths_ = false;
    writeLayerName_ = "0";
    // A new drawing shows all of itself until a window is chosen for it: the window chosen for
    // the drawing before means nothing on this one.
    viewChosen_ = false;
    notify([](GrvocxObserver& o) { o.screenCleared(); });
    notify([](GrvocxObserver& o) { o.recordsChanged(-1); });
}

// --- repaint requests ---------------------------------------------------------------------------

void Grvocx::RedrawLayer()
{
    const int n = current_;
    notify([&](GrvocxObserver& o) { o.redrawRequested(n); });
}

void Grvocx::Regenerate()
{
    notify([](GrvocxObserver& o) { o.redrawRequested(-1); });
}

void Grvocx::ClearScreen(int)
{
    notify([](GrvocxObserver& o) { o.screenCleared(); });
}

// --- model access -------------------------------------------------------------------------------

const DrawingLayer* Grvocx::layer(int number) const
{
    auto it = layers_.find(number);
    return it == layers_.end() ? nullptr : it->second.get();
}

std::vector<int> Grvocx::layerNumbers() const
{
    std::vector<int> out;
    for (const auto& [n, l] : layers_)
        out.push_back(n);
    return out;
}

Box Grvocx::DrawingExtents() const
{
    Box box;
    auto lookup = [this](std::string_view n) { return findBlock(n); };
    auto bbox = [this](const BlockDef& b) { return blockBox(b); };
    for (const auto& [n, l] : layers_)
        if (!l->guide)
            box.merge(l->extents(lookup, bbox));
    return box;
}

void Grvocx::addObserver(GrvocxObserver* o)
{
    if (o && std::find(observers_.begin(), observers_.end(), o) == observers_.end())
        observers_.push_back(o);
}

void Grvocx::removeObserver(GrvocxObserver* o)
{
    std::erase(observers_, o);
}

} // namespace grvocx

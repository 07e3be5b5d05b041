/*
 * Puts the plan's pens on the bound plan layers and hides shown guide layers while output runs.
 * The constructor records each thing before changing it, so the destructor restores only those.
 */
#include "drawing/PlanOnPaper.h"

#include "grvocx/grvocx.h"

#include <cstdint>

namespace
{

// Pens of the plan layers (named layer "0"): layer, colour, style.
struct PlanPen {
    int16_t layer;
    int color;
    int style;
};
constexpr PlanPen kPlanPens[] = {{4, 1, 1},      {5, 31, 2},    {30, 20, 0},
                                 {18, 30, 1002}, {19, 6, 1002}, {20, 3, 1}};

bool planLayerBound(const grvocx::Grvocx& engine, int layer)
{
    const grvocx::DrawingLayer* l = engine.layer(layer);
    return l && l->bound();
}

} // namespace

void applyPlanPens(grvocx::Grvocx& engine)
{
    for (const auto& p : kPlanPens) {
        // An unbound layer is passed over rather than made current.
        if (!planLayerBound(engine, p.layer))
            continue;
        engine.SetCurrentLayer(p.layer);
        engine.SetLayerPen("0", p.color, p.style);
    }
}

PlanOnPaper::PlanOnPaper(grvocx::Grvocx& engine) : engine_(engine), current_(engine.CurrentLayer())
{
    for (const auto& p : kPlanPens)
        if (planLayerBound(engine_, p.layer))
            pens_.emplace_back(p.layer, engine_.layer(p.layer)->pens);
    for (int n : engine_.layerNumbers()) {
        const grvocx::DrawingLayer* l = engine_.layer(n);
        // Only guides shown now are hidden and listed, so a guide the user hid stays hidden
        // afterwards.
        if (l && l->bound() && l->guide && !l->displayName.empty() &&
            engine_.IsNamedLayerVisible(l->displayName)) {
            hiddenGuides_.push_back(l->displayName);
            engine_.ShowNamedLayer(l->displayName, 0);
        }
    }
    applyPlanPens(engine_);
    // applyPlanPens leaves another layer current, so the earlier one is set again when the engine
    // still has it.
    if (engine_.layer(current_))
        engine_.SetCurrentLayer(current_);
}

PlanOnPaper::~PlanOnPaper()
{
    try {
        for (const auto& [layer, pens] : pens_) {
            // SetLayerPen acts on the current layer, so each saved layer is made current first.
            engine_.SetCurrentLayer(layer);
            for (const auto& [name, pen] : pens)
                engine_.SetLayerPen(name, pen.color, pen.style);
        }
        for (const std::string& name : hiddenGuides_)
            engine_.ShowNamedLayer(name, 1);
        if (engine_.layer(current_))
            engine_.SetCurrentLayer(current_);
    } catch (...) {
        // The output's own error is the one the user must see.
    }
}

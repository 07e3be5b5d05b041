// What the room division needs of the polygon-split control hosted on the plan window: bind it
// to the drawing the user sees, set its layer names and tolerance, and let the user cut a
// polygon in two. The plan window hands its control to the current layer as the layer's AUX.
//
// The split (LLScomponiPadre) lets the user draw a cut line and, with flags 0, writes the part
// that remains under the parent id on the parent drawing layer and the part cut off under the
// child id on the child drawing layer.
#pragma once

#include <cstdint>
#include <string>

namespace grvocx
{
class Grvocx;
}

class RoomSplitter
{
  public:
    // Results of LLScomponiPadre.
    static constexpr int32_t kDone = 0;
    static constexpr int32_t kCancelled = -1;
    static constexpr int32_t kInvalidGeometry = -2;
    static constexpr int32_t kNoPiece = -5;

    virtual ~RoomSplitter() = default;

    // The engine of the drawing control the cut line is drawn on (the control's device and
    // owner window, which the split control needs for its drawing and its popup menu).
    virtual void bindDrawing(grvocx::Grvocx& engine) = 0;
    // Names the split control hands to the engine when it writes the two pieces.
    virtual void SetParentLayer(const std::string& name) = 0;
    virtual void SetChildLayer(const std::string& name) = 0;
    // Returns the previous tolerance.
    virtual double SetTolerance(double tolerance) = 0;
    // `reduced` becomes 1 when the cut line reaches outside the parent.
    virtual int32_t LLScomponiPadre(int16_t parentLayer, const std::string& parentId, int16_t childLayer,
                                    const std::string& childId, double x, double y, int32_t flags,
                                    int32_t& reduced, double snapStep) = 0;
};

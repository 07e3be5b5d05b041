// The room division's split control on the real polygon-split control (GRAVIKAUX): binds the
// control to the engine through a device handle and hands the split through unchanged.
#pragma once

#include "drawing/layer/RoomSplitter.h"

namespace gravikaux
{
class CMolvexCtrl;
}

class MolvexRoomSplitter : public RoomSplitter
{
  public:
    // The control stays the caller's (the plan window hosts it).
    explicit MolvexRoomSplitter(gravikaux::CMolvexCtrl& control);
    // Takes the engine's device handle back: the engine may go away after the splitter.
    ~MolvexRoomSplitter() override;
    MolvexRoomSplitter(const MolvexRoomSplitter&) = delete;
    MolvexRoomSplitter& operator=(const MolvexRoomSplitter&) = delete;

    void bindDrawing(grvocx::Grvocx& engine) override;
    void SetParentLayer(const std::string& name) override;
    void SetChildLayer(const std::string& name) override;
    double SetTolerance(double tolerance) override;
    int32_t LLScomponiPadre(int16_t parentLayer, const std::string& parentId, int16_t childLayer,
                            const std::string& childId, double x, double y, int32_t flags, int32_t& reduced,
                            double snapStep) override;

  private:
    gravikaux::CMolvexCtrl& control_;
    grvocx::Grvocx* engine_ = nullptr;
    int32_t handle_ = 0;
};

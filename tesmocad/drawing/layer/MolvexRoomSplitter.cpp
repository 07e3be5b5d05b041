/*
 * Adapts the GRAVIKAUX polygon-split control to the RoomSplitter interface. It keeps one device
 * handle attached to the last engine bound, and trades it for a new one only when a different
 * engine is bound. The handle is detached again when the splitter goes. The layer names, the
 * tolerance and the split pass to the control unchanged.
 */
#include "drawing/layer/MolvexRoomSplitter.h"

#include "gravikaux/device_table.h"
#include "gravikaux/molvex_ctrl.h"

MolvexRoomSplitter::MolvexRoomSplitter(gravikaux::CMolvexCtrl& control) : control_(control) {}

MolvexRoomSplitter::~MolvexRoomSplitter()
{
    // A zero handle means no engine was ever bound, so there is nothing to detach.
    if (handle_ != 0)
        gravikaux::DetachDevice(handle_);
}

void MolvexRoomSplitter::bindDrawing(grvocx::Grvocx& engine)
{
    // Binding the same engine again keeps its handle. A new engine first detaches the old handle,
    // so the splitter never holds more than one.
    if (engine_ != &engine) {
        if (handle_ != 0)
            gravikaux::DetachDevice(handle_);
        handle_ = gravikaux::AttachDevice(engine);
        engine_ = &engine;
    }
    // Set on every call, the same engine included, so the control always works on this splitter's
    // handle.
    control_.SetDevHandle(handle_);
    // The drawing has no native window of its own here: the control's menus have no owner.
    control_.SetMainHwnd(0);
}

void MolvexRoomSplitter::SetParentLayer(const std::string& name)
{
    control_.SetParentLayer(name);
}

void MolvexRoomSplitter::SetChildLayer(const std::string& name)
{
    control_.SetChildLayer(name);
}

double MolvexRoomSplitter::SetTolerance(double tolerance)
{
    return control_.SetTolerance(tolerance);
}

int32_t MolvexRoomSplitter::LLScomponiPadre(int16_t parentLayer, const std::string& parentId,
                                            int16_t childLayer, const std::string& childId, double x,
                                            double y, int32_t flags, int32_t& reduced, double snapStep)
{
    return control_.LLScomponiPadre(parentLayer, parentId, childLayer, childId, x, y, flags, reduced,
                                    snapStep);
}

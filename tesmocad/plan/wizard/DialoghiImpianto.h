// The dialogs of a plant creation on the real windows: the super-master dialog frmUE, the
// indoor-unit dialog frmUI (both write the unit-insertion buffer and say "Conferma" when the
// user confirmed) and the network-check report frmRepControllo.
#pragma once

#include "drawing/layer/PlantRun.h"

class DialoghiImpianto : public PlantDialogs
{
  public:
    bool superMaster(clsBuffer& buffer) override;
    bool unit(clsBuffer& buffer) override;
    void report(const clsLayer& layer) override;
};

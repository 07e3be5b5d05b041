// The layers dialog: switches the background drawing of the plan and the sheets of the
// building's drawing adapter on and off. Row 0 is the background drawing, rows 1 to 6 the
// sheets in use, in the order of the adapter's sheet table. The choices live in the sheet table
// and in the current layer's BackGroundVisible, not in the dialog. Its texts are not translated.
#pragma once

#include "forms/form.h"

#include <array>
#include <cstdint>

class frmShowLayer : public forms::Form
{
    Q_OBJECT
  public:
    static constexpr int kRows = 7;

    frmShowLayer();

    // Fills the rows from the current layer and the adapter's sheet table.
    void caricaLayer();

  protected:
    void OnLoad() override;

  private:
    void chkLayer_Click(int row);

    bool filled_ = false; // clicks are ignored while the rows are being filled
    // The sheet-table entry each row shows (0: none).
    std::array<int16_t, kRows> entries_{};
};

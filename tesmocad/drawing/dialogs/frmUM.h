// The units dialog ("Measures"): chooses the unit of measure of the building's current layer,
// millimetres, centimetres or metres, and tells the drawing control the size of ten metres in
// that unit. The option of the global umLayer is preselected; the window has no cancel button,
// and closing it with its close box changes nothing.
#pragma once

#include "forms/form.h"

#include <array>
#include <cstdint>

class frmUM : public forms::Form
{
    Q_OBJECT
  public:
    frmUM();

    // The unit limits the drawing control gets for unit 0 (mm), 1 (cm) or 2 (m): the fourth
    // and seventh values are ten metres in that unit.
    static std::array<double, 8> unitLimits(int16_t unit);

  protected:
    void OnLoad() override;

  private:
    void cmdConferma_Click();
};
